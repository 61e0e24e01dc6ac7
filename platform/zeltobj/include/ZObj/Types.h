#pragma once
// Basic types and the export marker of the foundation object library.
//
// Project-wide decision on address sizes: records that other code reads as a flat layout keep the field
// order and widths of a 32-bit process, except that every address (and every handle cell) is
// pointer-sized. A 32-bit build therefore has the exact sizes and offsets of the 32-bit layout, a 64-bit
// build the natural ones.

#include <cstddef>
#include <cstdint>

#define ZOBJ_API __attribute__((visibility("default")))

namespace ZObj {

typedef std::int8_t int8;
typedef std::uint8_t uint8;
typedef std::int16_t int16;
typedef std::uint16_t uint16;
typedef std::int32_t int32;
typedef std::uint32_t uint32;
typedef std::int64_t int64;
typedef std::uint64_t uint64;

// Text is held as 32-bit characters; on this platform that is wchar_t.
static_assert(sizeof(wchar_t) == 4, "wide characters must be 32 bits");

} // namespace ZObj
