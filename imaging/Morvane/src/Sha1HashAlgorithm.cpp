#include "Morvane/src/Sha1HashAlgorithm.h"

#include <cstring>

namespace Morvane {

namespace {

// The high half of the byte count may not exceed this: the message length in bits must fit in 64 bits.
const ZObj::uint32 MaxLengthHigh = 0x1FFFFFFF;
// Where the 64-bit bit length starts in the last block.
const int LengthOffset = 56;

inline ZObj::uint32 rotateLeft(ZObj::uint32 value, int bits)
{
	return (value << bits) | (value >> (32 - bits));
}

} // namespace

CSha1HashAlgorithm::CSha1HashAlgorithm()
{
	Reset();
}

void CSha1HashAlgorithm::Reset()
{
	state[0] = 0x67452301;
	state[1] = 0xEFCDAB89;
	state[2] = 0x98BADCFE;
	state[3] = 0x10325476;
	state[4] = 0xC3D2E1F0;
	std::memset(block, 0, sizeof(block));
	blockLength = 0;
	lengthLow = 0;
	lengthHigh = 0;
}

void CSha1HashAlgorithm::AddData(const void* data, int length)
{
	ZOBJ_ASSERT(length >= 0);
	ZOBJ_ASSERT(data != nullptr || length == 0);
	const ZObj::uint8* bytes = static_cast<const ZObj::uint8*>(data);
	int done = 0;
	while (done < length) {
		const int part = length - done < BlockSize - blockLength ? length - done : BlockSize - blockLength;
		std::memcpy(block + blockLength, bytes + done, part);
		blockLength += part;
		done += part;
		if (blockLength == BlockSize) {
			compress();
		}
	}
	const ZObj::uint32 oldLow = lengthLow;
	lengthLow += static_cast<ZObj::uint32>(length);
	if (lengthLow < oldLow) {
		lengthHigh++;
	}
	ZOBJ_ASSERT(lengthHigh <= MaxLengthHigh);
}

void CSha1HashAlgorithm::GetHash(ZObj::CArray<ZObj::uint8>& hash) const
{
	TSha1Hash digest;
	finish(digest);
	hash.SetSize(HashSize);
	for (int i = 0; i < HashSize; i++) {
		hash[i] = digest.Bytes[i];
	}
}

TSha1Hash CSha1HashAlgorithm::GetHashValue() const
{
	TSha1Hash digest;
	finish(digest);
	return digest;
}

void CSha1HashAlgorithm::finish(TSha1Hash& digest) const
{
	ZOBJ_ASSERT(lengthHigh <= MaxLengthHigh);
	CSha1HashAlgorithm copy(*this);
	// Bit length = byte count * 8, as 64 bits.
	const ZObj::uint32 bitsHigh = (lengthHigh << 3) | (lengthLow >> 29);
	const ZObj::uint32 bitsLow = lengthLow << 3;

	copy.block[copy.blockLength++] = 0x80;
	if (copy.blockLength == BlockSize) {
		copy.compress();
	}
	while (copy.blockLength != LengthOffset) {
		copy.block[copy.blockLength++] = 0;
		if (copy.blockLength == BlockSize) {
			copy.compress();
		}
	}
	for (int i = 0; i < 4; i++) {
		copy.block[LengthOffset + i] = static_cast<ZObj::uint8>(bitsHigh >> (24 - 8 * i));
		copy.block[LengthOffset + 4 + i] = static_cast<ZObj::uint8>(bitsLow >> (24 - 8 * i));
	}
	copy.blockLength = BlockSize;
	copy.compress();
	ZOBJ_ASSERT(copy.blockLength == 0);

	for (int i = 0; i < 5; i++) {
		for (int j = 0; j < 4; j++) {
			digest.Bytes[4 * i + j] = static_cast<ZObj::uint8>(copy.state[i] >> (24 - 8 * j));
		}
	}
}

void CSha1HashAlgorithm::compress()
{
	ZObj::uint32 w[80];
	for (int t = 0; t < 16; t++) {
		w[t] = (ZObj::uint32(block[4 * t]) << 24) | (ZObj::uint32(block[4 * t + 1]) << 16) |
			   (ZObj::uint32(block[4 * t + 2]) << 8) | ZObj::uint32(block[4 * t + 3]);
	}
	for (int t = 16; t < 80; t++) {
		w[t] = rotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
	}

	ZObj::uint32 a = state[0];
	ZObj::uint32 b = state[1];
	ZObj::uint32 c = state[2];
	ZObj::uint32 d = state[3];
	ZObj::uint32 e = state[4];

	// The four stages of twenty rounds, each with its own function and constant.
	for (int t = 0; t < 20; t++) {
		const ZObj::uint32 temp = rotateLeft(a, 5) + ((b & c) | (~b & d)) + e + w[t] + 0x5A827999;
		e = d;
		d = c;
		c = rotateLeft(b, 30);
		b = a;
		a = temp;
	}
	for (int t = 20; t < 40; t++) {
		const ZObj::uint32 temp = rotateLeft(a, 5) + (b ^ c ^ d) + e + w[t] + 0x6ED9EBA1;
		e = d;
		d = c;
		c = rotateLeft(b, 30);
		b = a;
		a = temp;
	}
	for (int t = 40; t < 60; t++) {
		const ZObj::uint32 temp = rotateLeft(a, 5) + ((b & c) | (b & d) | (c & d)) + e + w[t] + 0x8F1BBCDC;
		e = d;
		d = c;
		c = rotateLeft(b, 30);
		b = a;
		a = temp;
	}
	for (int t = 60; t < 80; t++) {
		const ZObj::uint32 temp = rotateLeft(a, 5) + (b ^ c ^ d) + e + w[t] + 0xCA62C1D6;
		e = d;
		d = c;
		c = rotateLeft(b, 30);
		b = a;
		a = temp;
	}

	state[0] += a;
	state[1] += b;
	state[2] += c;
	state[3] += d;
	state[4] += e;
	blockLength = 0;
}

} // namespace Morvane
