# Installation of the kit: the libraries with versioned file names, the public headers, the `lectra` tool,
# the CMake package (find_package(Lectra) with Lectra::lectra, Lectra::pixolo, Lectra::scenra,
# Lectra::kitora and the platform layers they link) and the pkg-config files.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The libraries a user links, the platform layers they need at run time, and the Java bridges when built.
set(lectra_installed_libraries Corvin ZeltObj VelmoraZLib Dravon ZML pixolo scenra kitora lectra)
set(lectra_java_libraries)
if(LECTRA_JAVA)
	foreach(bridge vedosdk pixolosdk)
		if(TARGET ${bridge})
			list(APPEND lectra_java_libraries ${bridge})
		endif()
	endforeach()
endif()

# Every library carries the kit's version in its file name and its SONAME (liblectra.so.1 ->
# liblectra.so.1.0.12). The Java bridges keep plain names: System.loadLibrary asks for libvedosdk.so.
# Installed, a library finds its siblings beside itself and nothing in the build tree.
foreach(target IN LISTS lectra_installed_libraries)
	set_target_properties(${target} PROPERTIES
		VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}
		SOVERSION ${PROJECT_VERSION_MAJOR})
endforeach()
foreach(target IN LISTS lectra_installed_libraries lectra_java_libraries)
	set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
	# Include folders given by source path are for the build only; installed, every header is below
	# <prefix>/include.
	get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
	if(dirs)
		set(wrapped)
		foreach(dir IN LISTS dirs)
			if(dir MATCHES "^\\$<")
				list(APPEND wrapped "${dir}")
			else()
				list(APPEND wrapped "$<BUILD_INTERFACE:${dir}>")
			endif()
		endforeach()
		set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${wrapped}")
	endif()
endforeach()

install(TARGETS ${lectra_installed_libraries} EXPORT LectraTargets
	LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
	INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(lectra_java_libraries)
	install(TARGETS ${lectra_java_libraries} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime)
endif()

# The command-line tool, once it is part of the build.
if(TARGET lectra_tool)
	set_target_properties(lectra_tool PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
	install(TARGETS lectra_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
endif()

# Public headers: the engine's and the SDK's C interfaces and the interfaces shared between libraries
# (include/), and the platform layers' headers that they include.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
	FILES_MATCHING PATTERN "*.h")
foreach(dir platform/corvin/include platform/zeltobj/include platform/velmorazlib/include platform/dravon/include
		platform/zml/include)
	install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
		COMPONENT Development FILES_MATCHING PATTERN "*.h")
endforeach()

# The CMake package.
set(lectra_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Lectra)
install(EXPORT LectraTargets NAMESPACE Lectra:: DESTINATION ${lectra_cmake_dir} COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/LectraConfig.cmake.in
	${CMAKE_CURRENT_BINARY_DIR}/LectraConfig.cmake INSTALL_DESTINATION ${lectra_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/LectraConfigVersion.cmake
	COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LectraConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/LectraConfigVersion.cmake
	DESTINATION ${lectra_cmake_dir} COMPONENT Development)

# pkg-config files, with paths relative to the file so that the installed tree can be moved.
set(lectra_pc_version ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
file(RELATIVE_PATH lectra_pc_prefix_from_pcdir /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" lectra_pc_prefix_from_pcdir "${lectra_pc_prefix_from_pcdir}")
foreach(pc lectra pixolo kitora)
	configure_file(${CMAKE_CURRENT_LIST_DIR}/pkgconfig/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
	install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
		COMPONENT Development)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
	DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
