#include "../FileAccess.h"
#include "../ImageIOMessages.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Image {

namespace {

// Signatures up to this length are compared without a heap block.
const int InlineSignatureBytes = 16;

template <class T> T swapped(T value)
{
	uint8_t bytes[sizeof(T)];
	std::memcpy(bytes, &value, sizeof(T));
	std::reverse(bytes, bytes + sizeof(T));
	std::memcpy(&value, bytes, sizeof(T));
	return value;
}

template <class T> bool tryReadValue(ZObj::CBaseFile& file, bool swap, T& value)
{
	T read;
	if (file.Read(&read, sizeof(T)) != static_cast<int>(sizeof(T))) {
		return false;
	}
	value = swap ? swapped(read) : read;
	return true;
}

template <class T> T readValue(ZObj::CBaseFile& file, bool swap)
{
	T value = 0;
	if (!tryReadValue(file, swap, value)) {
		RaiseImageCheck(MsgInvalidImageFile(), file.GetFileName());
	}
	return value;
}

template <class T> void writeValue(ZObj::CBaseFile& file, bool swap, T value)
{
	const T stored = swap ? swapped(value) : value;
	const ZObj::int64 before = file.GetPosition();
	file.Write(&stored, sizeof(T));
	// A file that takes fewer bytes than given without raising would otherwise pass for a success.
	if (file.GetPosition() != before + static_cast<ZObj::int64>(sizeof(T))) {
		RaiseImageCheck(MsgInvalidImageFile(), file.GetFileName());
	}
}

} // namespace

bool IsSeekPositionValid(ZObj::CBaseFile& file, ZObj::int64 offset, int origin)
{
	return IsSeekTargetInside(file, offset, origin);
}

bool TrySkip(ZObj::CBaseFile& file, ZObj::int64 count)
{
	CheckFileResult(count >= 0, file.GetFileName());
	const ZObj::int64 target = file.GetPosition() + count;
	const bool valid = target >= 0 && target < file.GetLength();
	file.Seek(count, ZObj::CBaseFile::SP_Current);
	return valid;
}

void SkipExact(ZObj::CBaseFile& file, ZObj::int64 count)
{
	CheckFileResult(TrySkip(file, count), file.GetFileName());
}

bool TryRead(ZObj::CBaseFile& file, void* buffer, int size)
{
	return file.Read(buffer, size) == size;
}

void ReadExact(ZObj::CBaseFile& file, void* buffer, int size)
{
	CheckFileResult(TryRead(file, buffer, size), file.GetFileName());
}

bool TryReadInt8(ZObj::CBaseFile& file, ZObj::int8& value)
{
	return tryReadValue(file, false, value);
}
bool TryReadInt16(ZObj::CBaseFile& file, bool swap, ZObj::int16& value)
{
	return tryReadValue(file, swap, value);
}
bool TryReadInt32(ZObj::CBaseFile& file, bool swap, ZObj::int32& value)
{
	return tryReadValue(file, swap, value);
}
bool TryReadInt64(ZObj::CBaseFile& file, bool swap, ZObj::int64& value)
{
	return tryReadValue(file, swap, value);
}
bool TryReadUInt8(ZObj::CBaseFile& file, ZObj::uint8& value)
{
	return tryReadValue(file, false, value);
}
bool TryReadUInt16(ZObj::CBaseFile& file, bool swap, ZObj::uint16& value)
{
	return tryReadValue(file, swap, value);
}
bool TryReadUInt32(ZObj::CBaseFile& file, bool swap, ZObj::uint32& value)
{
	return tryReadValue(file, swap, value);
}

ZObj::int8 ReadInt8(ZObj::CBaseFile& file)
{
	return readValue<ZObj::int8>(file, false);
}
ZObj::int16 ReadInt16(ZObj::CBaseFile& file, bool swap)
{
	return readValue<ZObj::int16>(file, swap);
}
ZObj::int32 ReadInt32(ZObj::CBaseFile& file, bool swap)
{
	return readValue<ZObj::int32>(file, swap);
}
ZObj::int64 ReadInt64(ZObj::CBaseFile& file, bool swap)
{
	return readValue<ZObj::int64>(file, swap);
}
ZObj::uint8 ReadUInt8(ZObj::CBaseFile& file)
{
	return readValue<ZObj::uint8>(file, false);
}
ZObj::uint16 ReadUInt16(ZObj::CBaseFile& file, bool swap)
{
	return readValue<ZObj::uint16>(file, swap);
}
ZObj::uint32 ReadUInt32(ZObj::CBaseFile& file, bool swap)
{
	return readValue<ZObj::uint32>(file, swap);
}

void WriteInt8(ZObj::CBaseFile& file, ZObj::int8 value)
{
	writeValue(file, false, value);
}
void WriteInt16(ZObj::CBaseFile& file, bool swap, ZObj::int16 value)
{
	writeValue(file, swap, value);
}
void WriteInt32(ZObj::CBaseFile& file, bool swap, ZObj::int32 value)
{
	writeValue(file, swap, value);
}
void WriteInt64(ZObj::CBaseFile& file, bool swap, ZObj::int64 value)
{
	writeValue(file, swap, value);
}
void WriteUInt8(ZObj::CBaseFile& file, ZObj::uint8 value)
{
	writeValue(file, false, value);
}
void WriteUInt16(ZObj::CBaseFile& file, bool swap, ZObj::uint16 value)
{
	writeValue(file, swap, value);
}
void WriteUInt32(ZObj::CBaseFile& file, bool swap, ZObj::uint32 value)
{
	writeValue(file, swap, value);
}

bool FileStartsWith(ZObj::CBaseFile& file, const void* expected, int count)
{
	ZOBJ_ASSERT(count >= 0);
	file.Seek(0, ZObj::CBaseFile::SP_Begin);
	uint8_t inlineBytes[InlineSignatureBytes];
	std::vector<uint8_t> heapBytes;
	uint8_t* bytes = inlineBytes;
	if (count > InlineSignatureBytes) {
		heapBytes.resize(count);
		bytes = heapBytes.data();
	}
	const int read = count > 0 ? file.Read(bytes, count) : 0;
	return read >= count && std::memcmp(bytes, expected, count) == 0;
}

bool FileStartsWith(const ZObj::CUnicodeString& fileName, const void* expected, int count)
{
	ZObj::CFile file(fileName, ZObj::CFile::OpenForReading);
	const bool result = FileStartsWith(file, expected, count);
	file.Close();
	return result;
}

void ReadColorMap(ZObj::CBaseFile& file, int count, IRGBColorMap& map)
{
	ZOBJ_ASSERT(count >= 0 && count <= 0x7FFFFFFF / 3);
	map.SetColorCount(count);
	std::vector<uint8_t> bytes(static_cast<size_t>(count) * 3);
	if (count > 0) {
		ReadExact(file, bytes.data(), 3 * count);
	}
	for (int i = 0; i < count; i++) {
		const CRGBColor color = {bytes[3 * i + 2], bytes[3 * i + 1], bytes[3 * i]};
		map.SetColor(i, color);
	}
}

ZObj::CUnicodeString MakeTempFileName(const ZObj::CUnicodeString& folder, const ZObj::CUnicodeString& extension)
{
	ZObj::CUnicodeString name;
	MakeTempFileName(name, folder, extension);
	return name;
}

} // namespace Image
