#pragma once
// SHA-1 of FIPS 180-4.

#include "Morvane/src/HashAlgorithm.h"

namespace Morvane {

// The 20-byte SHA-1 digest.
struct TSha1Hash {
	ZObj::uint8 Bytes[20];
};

class MORVANE_API CSha1HashAlgorithm : public CHashAlgorithm {
public:
	static constexpr int HashSize = 20;

	CSha1HashAlgorithm();

	void AddData(const void* data, int length) override;
	void GetHash(ZObj::CArray<ZObj::uint8>& hash) const override;
	void Reset() override;

	// The digest of the message so far, by value.
	TSha1Hash GetHashValue() const;

private:
	static const int BlockSize = 64;

	ZObj::uint32 state[5];
	ZObj::uint8 block[BlockSize];
	int blockLength;
	ZObj::uint32 lengthLow;	 // message bytes added, low half
	ZObj::uint32 lengthHigh; // message bytes added, high half

	void compress();
	void finish(TSha1Hash& digest) const;
};

} // namespace Morvane
