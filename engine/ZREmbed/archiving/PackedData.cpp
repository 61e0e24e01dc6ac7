#include "PackedData.h"

#include <ZObj/Exceptions.h>

#include <cstring>
#include <zlib.h>

namespace {

// "M", "D", "A", 0 read as a little-endian 32-bit word.
const std::uint32_t PackedDataMagic = 0x0041444D;
const int MethodStored = 0;
const int MethodZlib = 1;
// The fixed fields take 16 bytes and the header checksum follows them, so no header is shorter.
const int FixedHeaderSize = 16;
const int MinHeaderSize = FixedHeaderSize + 4;
const int ChecksumSize = 4;
const int TrailerSize = 4;
// Deflate cannot expand one packed byte into more than 1032 bytes (a 258-byte match coded in two bits),
// so an archive claiming more is damaged; refusing it early avoids allocating what it claims.
const long long MaxDeflateRatio = 1032;

std::uint32_t readUint32(const unsigned char* bytes)
{
	return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
		   static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

int readInt32(const unsigned char* bytes)
{
	return static_cast<std::int32_t>(readUint32(bytes));
}

int readUint16(const unsigned char* bytes)
{
	return bytes[0] | bytes[1] << 8;
}

} // namespace

CPackedDataReader::CPackedDataReader(const void* data_, int size_)
	: data(static_cast<const unsigned char*>(data_)), size(size_), method(-1), headerSize(0), packedSize(0),
	  unpackedSize(0), valid(false)
{}

bool CPackedDataReader::ReadHeader()
{
	valid = false;
	// 1. Room for the fixed fields.
	if (data == nullptr || size < FixedHeaderSize) {
		return false;
	}
	// 2. The fixed fields. The header must also hold its checksum, whether the size is known or not, so
	// that the checksum is never read before the blob or over the fixed fields.
	const std::uint32_t magic = readUint32(data);
	method = data[4];
	headerSize = readUint16(data + 6);
	packedSize = readInt32(data + 8);
	unpackedSize = readInt32(data + 12);
	if (magic != PackedDataMagic || packedSize < 0 || unpackedSize < 0 || headerSize < MinHeaderSize) {
		return false;
	}
	if (isSizeKnown() && size < headerSize) {
		return false;
	}
	// 3. The header checksum.
	const std::uint32_t checksum = readUint32(data + headerSize - ChecksumSize);
	const uLong computed = crc32(0L, data, static_cast<uInt>(headerSize - ChecksumSize));
	if (computed != checksum) {
		return false;
	}
	// 4. A known size covers exactly the header, the packed data and the trailer. An unknown one is
	// trusted, but no blob is longer than the largest size a caller can give.
	const long long blobSize = static_cast<long long>(headerSize) + packedSize + TrailerSize;
	if (isSizeKnown() ? blobSize != size : blobSize > UnknownPackedDataSize) {
		return false;
	}
	valid = true;
	return true;
}

bool CPackedDataReader::Extract(CMemoryBuffer& buffer) const
{
	ZOBJ_ASSERT(valid);
	switch (method) {
	case MethodStored:
		return extractStored(buffer);
	case MethodZlib:
		return extractZlib(buffer);
	default:
		return false;
	}
}

bool CPackedDataReader::extractStored(CMemoryBuffer& buffer) const
{
	if (packedSize != unpackedSize) {
		return false;
	}
	buffer.SetCapacity(packedSize);
	if (packedSize > 0) {
		std::memcpy(buffer.Data(), data + headerSize, packedSize);
	}
	buffer.SetLength(packedSize);
	return true;
}

bool CPackedDataReader::extractZlib(CMemoryBuffer& buffer) const
{
	if (static_cast<long long>(unpackedSize) > static_cast<long long>(packedSize) * MaxDeflateRatio) {
		return false;
	}
	buffer.SetCapacity(unpackedSize);
	uLongf inflatedLength = static_cast<uLongf>(unpackedSize);
	const int result = uncompress(static_cast<Bytef*>(buffer.Data()), &inflatedLength, data + headerSize,
								  static_cast<uLong>(packedSize));
	if (result == Z_MEM_ERROR) {
		ZObj::ThrowMemoryException();
	}
	if (result != Z_OK || inflatedLength != static_cast<uLongf>(unpackedSize)) {
		return false;
	}
	buffer.SetLength(unpackedSize);
	return true;
}

bool IsPackedData(const void* data, int size)
{
	return data != nullptr && size >= 4 && readUint32(static_cast<const unsigned char*>(data)) == PackedDataMagic;
}

bool UnpackDataToBuffer(const void* data, int size, CMemoryBuffer& buffer)
{
	ZOBJ_ASSERT(IsPackedData(data, size));
	CPackedDataReader reader(data, size);
	return reader.ReadHeader() && reader.Extract(buffer);
}

bool UnpackData(ZObj::IMemoryManager* manager, const void* data, int size, void** output)
{
	ZOBJ_ASSERT(output != nullptr);
	*output = nullptr;
	CMemoryBuffer buffer(manager, 0, false);
	if (!UnpackDataToBuffer(data, size, buffer)) {
		return false;
	}
	*output = buffer.Detach();
	return true;
}
