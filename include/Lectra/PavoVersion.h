/*
 * The version of the kit: the numbers PavoGetVersionInfo reports at run time. The build reads them from
 * here, so the libraries' file versions and the installed packages carry the same numbers.
 *
 * PAVO_VERSION_MAJOR changes when the C interface changes incompatibly (it is the libraries' SONAME
 * number); PAVO_VERSION_MINOR when functions are added; PAVO_VERSION_RELEASE for fixes;
 * PAVO_VERSION_BUILD counts builds.
 */
#ifndef LECTRA_PAVO_VERSION_H
#define LECTRA_PAVO_VERSION_H

#define PAVO_VERSION_MAJOR 1
#define PAVO_VERSION_MINOR 0
#define PAVO_VERSION_RELEASE 12
#define PAVO_VERSION_BUILD 168760

/* "major.minor.release.build" as text. */
#define PAVO_VERSION_STRING "1.0.12.168760"

/* One number that grows with every release, for compile-time checks: 1.0.12 is 1000012. */
#define PAVO_VERSION_NUMBER (PAVO_VERSION_MAJOR * 1000000 + PAVO_VERSION_MINOR * 1000 + PAVO_VERSION_RELEASE)

#endif
