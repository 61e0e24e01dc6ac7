#pragma once
// Export marker of the zip and zlib-stream wrapper.

#define VELMORAZLIB_API __attribute__((visibility("default")))
