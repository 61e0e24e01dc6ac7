#pragma once
// Exact access to foundation files: reads, skips and seeks that turn every shortfall into
// "ERR_IMAGE_INVALID_IMAGE_FILE" naming the file, integers of 1 to 8 bytes in either byte order, signature
// tests, colour maps and temporary file names.
//
// The swap flag reverses the bytes of a 2, 4 or 8 byte value as a whole; without it values are taken and
// written as the machine stores them (little-endian).

#include <Image/ColorMap.h>
#include <Image/ImageFiles.h>

#include <ZObj/File.h>
#include <ZObj/Types.h>
#include <ZObj/UnicodeString.h>

namespace Image {

// Whether the target (offset plus the current position for origin 1, plus the length for origin 2) lies in
// 0 .. length - 1. Another origin is an internal error.
// CheckedSeek comes with the image model's file services.
bool IsSeekPositionValid(ZObj::CBaseFile& file, ZObj::int64 offset, int origin);
// Moves forward by count whatever the result; tells whether the target lay inside the file. A negative
// count is "ERR_IMAGE_INVALID_IMAGE_FILE".
bool TrySkip(ZObj::CBaseFile& file, ZObj::int64 count);
void SkipExact(ZObj::CBaseFile& file, ZObj::int64 count);

bool TryRead(ZObj::CBaseFile& file, void* buffer, int size);
void ReadExact(ZObj::CBaseFile& file, void* buffer, int size);

// Try-reads leave the value untouched on a short file; reads raise. Signed and unsigned forms behave alike.
bool TryReadInt8(ZObj::CBaseFile& file, ZObj::int8& value);
bool TryReadInt16(ZObj::CBaseFile& file, bool swap, ZObj::int16& value);
bool TryReadInt32(ZObj::CBaseFile& file, bool swap, ZObj::int32& value);
bool TryReadInt64(ZObj::CBaseFile& file, bool swap, ZObj::int64& value);
bool TryReadUInt8(ZObj::CBaseFile& file, ZObj::uint8& value);
bool TryReadUInt16(ZObj::CBaseFile& file, bool swap, ZObj::uint16& value);
bool TryReadUInt32(ZObj::CBaseFile& file, bool swap, ZObj::uint32& value);

ZObj::int8 ReadInt8(ZObj::CBaseFile& file);
ZObj::int16 ReadInt16(ZObj::CBaseFile& file, bool swap);
ZObj::int32 ReadInt32(ZObj::CBaseFile& file, bool swap);
ZObj::int64 ReadInt64(ZObj::CBaseFile& file, bool swap);
ZObj::uint8 ReadUInt8(ZObj::CBaseFile& file);
ZObj::uint16 ReadUInt16(ZObj::CBaseFile& file, bool swap);
ZObj::uint32 ReadUInt32(ZObj::CBaseFile& file, bool swap);

// A write the file does not complete is "ERR_IMAGE_INVALID_IMAGE_FILE" naming the file: the file's own
// errors pass through, and a file whose position did not advance by the value's size fails too.
void WriteInt8(ZObj::CBaseFile& file, ZObj::int8 value);
void WriteInt16(ZObj::CBaseFile& file, bool swap, ZObj::int16 value);
void WriteInt32(ZObj::CBaseFile& file, bool swap, ZObj::int32 value);
void WriteInt64(ZObj::CBaseFile& file, bool swap, ZObj::int64 value);
void WriteUInt8(ZObj::CBaseFile& file, ZObj::uint8 value);
void WriteUInt16(ZObj::CBaseFile& file, bool swap, ZObj::uint16 value);
void WriteUInt32(ZObj::CBaseFile& file, bool swap, ZObj::uint32 value);

// True when the file begins with the `count` expected bytes (count 0 gives true); a negative count is an
// internal error. The name form opens the file for reading and closes it again.
bool FileStartsWith(ZObj::CBaseFile& file, const void* expected, int count);
bool FileStartsWith(const ZObj::CUnicodeString& fileName, const void* expected, int count);

// Sets the map's colour count to `count` and fills it from 3 x count bytes stored red, green, blue. A short
// file is "ERR_IMAGE_INVALID_IMAGE_FILE"; the map then keeps its new count and no entry is set.
void ReadColorMap(ZObj::CBaseFile& file, int count, IRGBColorMap& map);

// A GUID text with the extension (when not empty), inside the folder (when not empty); the value form of
// the image model's MakeTempFileName.
ZObj::CUnicodeString MakeTempFileName(const ZObj::CUnicodeString& folder, const ZObj::CUnicodeString& extension);

} // namespace Image
