#pragma once
// Packed data archives: data blocks (recognition patterns, dictionaries, translation dictionaries) may
// come packed in a small archive beginning with the bytes "MDA" and a zero byte. Layout, little-endian:
//
//	0  magic "MDA\0"      4  method (0 stored, 1 zlib stream)   5  reserved
//	6  header size H      8  packed size P                      12 unpacked size U
//	16 further header bytes up to H - 4, then at H - 4 the CRC-32 of bytes 0 to H - 5
//	H  P bytes of packed data, then a 4-byte trailer the reader does not interpret
//
// The reader checks every field against the bytes it has before it reads or allocates anything.

#include "MemoryBuffer.h"

#include <cstdint>

// The size value that stands for "the size of the blob is not known": the caller then guarantees that
// the whole blob (H + P + 4 bytes) is readable.
const int UnknownPackedDataSize = 0x7FFFFFFF;

class CPackedDataReader {
public:
	CPackedDataReader(const void* data, int size);

	// Reads and checks the header; false (and the header invalid) when any check fails.
	bool ReadHeader();
	// Unpacks the data into the buffer; false when the data does not match its header. Needs a valid
	// header. Raises the memory exception when memory runs out.
	bool Extract(CMemoryBuffer& buffer) const;

	bool IsValid() const { return valid; }
	int Method() const { return method; }
	int HeaderSize() const { return headerSize; }
	int PackedSize() const { return packedSize; }
	int UnpackedSize() const { return unpackedSize; }

private:
	const unsigned char* data;
	int size;
	int method;
	int headerSize;
	int packedSize;
	int unpackedSize;
	bool valid;

	bool isSizeKnown() const { return size != UnknownPackedDataSize; }
	bool extractStored(CMemoryBuffer& buffer) const;
	bool extractZlib(CMemoryBuffer& buffer) const;
};

// True when there are at least 4 bytes and they are the archive's magic.
bool IsPackedData(const void* data, int size);
// Reads the header and extracts the data into the buffer; false when either refuses. Data that is not
// an archive is an internal error: callers test IsPackedData first.
bool UnpackDataToBuffer(const void* data, int size, CMemoryBuffer& buffer);
// Unpacks into a new block of `manager` and gives it to `*output` (null first, null again on failure);
// the unpacked length is the archive's unpacked size. False when the archive is refused; the block taken
// is then back with the manager. A null `output` is an internal error.
bool UnpackData(ZObj::IMemoryManager* manager, const void* data, int size, void** output);
