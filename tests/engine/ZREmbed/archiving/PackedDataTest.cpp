#include "../../EngineTestSupport.h"

#include <ZREmbed/archiving/PackedData.h>

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace EngineTest;

namespace {

// Archives made with Python's zlib and struct modules.
// Method 0, H 20, P 0, U 0, with a 4-byte trailer.
const unsigned char EmptyStored[24] = {
	0x4D, 0x44, 0x41, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00,
	0x00, 0x00, 0x00, 0x00, 0xFD, 0xD6, 0xFB, 0x79, 0x11, 0x22, 0x33, 0x44,
};

// Method 1, H 24 (four further header bytes): bytes 0 to 255 four times.
const unsigned char ZlibWithExtraHeader[314] = {
	0x4D, 0x44, 0x41, 0x00, 0x01, 0x00, 0x18, 0x00, 0x1E, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01, 0x02, 0x03,
	0x04, 0x56, 0x48, 0xD0, 0xC1, 0x78, 0xDA, 0x63, 0x60, 0x64, 0x62, 0x66, 0x61, 0x65, 0x63, 0xE7, 0xE0, 0xE4, 0xE2,
	0xE6, 0xE1, 0xE5, 0xE3, 0x17, 0x10, 0x14, 0x12, 0x16, 0x11, 0x15, 0x13, 0x97, 0x90, 0x94, 0x92, 0x96, 0x91, 0x95,
	0x93, 0x57, 0x50, 0x54, 0x52, 0x56, 0x51, 0x55, 0x53, 0xD7, 0xD0, 0xD4, 0xD2, 0xD6, 0xD1, 0xD5, 0xD3, 0x37, 0x30,
	0x34, 0x32, 0x36, 0x31, 0x35, 0x33, 0xB7, 0xB0, 0xB4, 0xB2, 0xB6, 0xB1, 0xB5, 0xB3, 0x77, 0x70, 0x74, 0x72, 0x76,
	0x71, 0x75, 0x73, 0xF7, 0xF0, 0xF4, 0xF2, 0xF6, 0xF1, 0xF5, 0xF3, 0x0F, 0x08, 0x0C, 0x0A, 0x0E, 0x09, 0x0D, 0x0B,
	0x8F, 0x88, 0x8C, 0x8A, 0x8E, 0x89, 0x8D, 0x8B, 0x4F, 0x48, 0x4C, 0x4A, 0x4E, 0x49, 0x4D, 0x4B, 0xCF, 0xC8, 0xCC,
	0xCA, 0xCE, 0xC9, 0xCD, 0xCB, 0x2F, 0x28, 0x2C, 0x2A, 0x2E, 0x29, 0x2D, 0x2B, 0xAF, 0xA8, 0xAC, 0xAA, 0xAE, 0xA9,
	0xAD, 0xAB, 0x6F, 0x68, 0x6C, 0x6A, 0x6E, 0x69, 0x6D, 0x6B, 0xEF, 0xE8, 0xEC, 0xEA, 0xEE, 0xE9, 0xED, 0xEB, 0x9F,
	0x30, 0x71, 0xD2, 0xE4, 0x29, 0x53, 0xA7, 0x4D, 0x9F, 0x31, 0x73, 0xD6, 0xEC, 0x39, 0x73, 0xE7, 0xCD, 0x5F, 0xB0,
	0x70, 0xD1, 0xE2, 0x25, 0x4B, 0x97, 0x2D, 0x5F, 0xB1, 0x72, 0xD5, 0xEA, 0x35, 0x6B, 0xD7, 0xAD, 0xDF, 0xB0, 0x71,
	0xD3, 0xE6, 0x2D, 0x5B, 0xB7, 0x6D, 0xDF, 0xB1, 0x73, 0xD7, 0xEE, 0x3D, 0x7B, 0xF7, 0xED, 0x3F, 0x70, 0xF0, 0xD0,
	0xE1, 0x23, 0x47, 0x8F, 0x1D, 0x3F, 0x71, 0xF2, 0xD4, 0xE9, 0x33, 0x67, 0xCF, 0x9D, 0xBF, 0x70, 0xF1, 0xD2, 0xE5,
	0x2B, 0x57, 0xAF, 0x5D, 0xBF, 0x71, 0xF3, 0xD6, 0xED, 0x3B, 0x77, 0xEF, 0xDD, 0x7F, 0xF0, 0xF0, 0xD1, 0xE3, 0x27,
	0x4F, 0x9F, 0x3D, 0x7F, 0xF1, 0xF2, 0xD5, 0xEB, 0x37, 0x6F, 0xDF, 0xBD, 0xFF, 0xF0, 0xF1, 0xD3, 0xE7, 0x2F, 0x5F,
	0xBF, 0x7D, 0xFF, 0xF1, 0xF3, 0xD7, 0xEF, 0x3F, 0x7F, 0xFF, 0xFD, 0x67, 0x18, 0xF5, 0xFF, 0xA8, 0xFF, 0x47, 0xB0,
	0xFF, 0x01, 0xE4, 0xC9, 0xFE, 0x10, 0x00, 0x00, 0x00, 0x00,
};

// Method 1 whose stream inflates to 150 bytes while U says 151.
const unsigned char ZlibShortByOne[38] = {
	0x4D, 0x44, 0x41, 0x00, 0x01, 0x00, 0x14, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x97, 0x00, 0x00, 0x00, 0xBD, 0x51, 0x43,
	0xD7, 0x78, 0xDA, 0x4B, 0x4C, 0x4A, 0x4E, 0x1C, 0x7C, 0x08, 0x00, 0xF0, 0x7C, 0x39, 0x6D, 0x00, 0x00, 0x00, 0x00,
};

// Method 2 (unknown) with a correct header checksum, 3 bytes of data.
const unsigned char StoredMethod2[27] = {
	0x4D, 0x44, 0x41, 0x00, 0x02, 0x00, 0x14, 0x00, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00,
	0x00, 0x00, 0x6F, 0xE0, 0xFA, 0x09, 0x78, 0x79, 0x7A, 0x00, 0x00, 0x00, 0x00,
};

// H 16: the checksum of bytes 0 to 11 lies on U (2040140668), P 1, method 0.
const unsigned char HeaderSize16[21] = {
	0x4D, 0x44, 0x41, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x00,
	0x00, 0x7C, 0x13, 0x9A, 0x79, 0x00, 0x00, 0x00, 0x00, 0x00,
};

typedef std::vector<unsigned char> TBytes;

TBytes bytesOf(const unsigned char* data, std::size_t size)
{
	return TBytes(data, data + size);
}

template <std::size_t N> TBytes bytesOf(const unsigned char (&data)[N])
{
	return bytesOf(data, N);
}

void putInt32(TBytes& blob, int offset, std::uint32_t value)
{
	for (int i = 0; i < 4; i++) {
		blob[offset + i] = static_cast<unsigned char>(value >> (8 * i));
	}
}

// Rewrites the header checksum after a header field was changed on purpose.
void resealHeader(TBytes& blob)
{
	const int headerSize = blob[6] | blob[7] << 8;
	putInt32(blob, headerSize - 4, static_cast<std::uint32_t>(crc32(0, blob.data(), headerSize - 4)));
}

bool readsHeader(const TBytes& blob, int size)
{
	CPackedDataReader reader(blob.data(), size);
	const bool result = reader.ReadHeader();
	EXPECT_EQ(result, reader.IsValid());
	return result;
}

bool readsHeader(const TBytes& blob)
{
	return readsHeader(blob, static_cast<int>(blob.size()));
}

// Unpacks through a counting manager; the manager must hold nothing afterwards but the result.
bool unpack(const TBytes& blob, int size, TBytes& result)
{
	CFailingManager manager;
	void* output = reinterpret_cast<void*>(&output);
	const bool unpacked = UnpackData(&manager, blob.data(), size, &output);
	if (!unpacked) {
		EXPECT_EQ(nullptr, output);
		EXPECT_EQ(0, manager.Live()) << "a refused archive keeps no block";
		return false;
	}
	CPackedDataReader reader(blob.data(), size);
	EXPECT_TRUE(reader.ReadHeader());
	result.assign(static_cast<unsigned char*>(output), static_cast<unsigned char*>(output) + reader.UnpackedSize());
	manager.Free(output);
	EXPECT_EQ(0, manager.Live());
	return true;
}

bool unpack(const TBytes& blob, TBytes& result)
{
	return unpack(blob, static_cast<int>(blob.size()), result);
}

TEST(PackedDataTest, RecognisesTheMagic)
{
	const unsigned char magic[] = {0x4D, 0x44, 0x41, 0x00, 0x01};
	EXPECT_TRUE(IsPackedData(magic, 4));
	EXPECT_TRUE(IsPackedData(magic, 5));
	EXPECT_FALSE(IsPackedData(magic, 3));
	EXPECT_FALSE(IsPackedData(magic + 1, 4));
	EXPECT_FALSE(IsPackedData(nullptr, 4));
}

TEST(PackedDataTest, EmptyStoredArchive)
{
	TBytes result(1, 0xFF);
	ASSERT_TRUE(unpack(bytesOf(EmptyStored), result));
	EXPECT_TRUE(result.empty());

	TBytes withoutTrailer = bytesOf(EmptyStored, sizeof(EmptyStored) - 4);
	EXPECT_FALSE(readsHeader(withoutTrailer));
	EXPECT_FALSE(readsHeader(bytesOf(EmptyStored), 15));
}

TEST(PackedDataTest, ZlibArchiveWithFurtherHeaderBytes)
{
	TBytes result;
	ASSERT_TRUE(unpack(bytesOf(ZlibWithExtraHeader), result));
	ASSERT_EQ(1024u, result.size());
	for (int i = 0; i < 1024; i++) {
		ASSERT_EQ(i % 256, result[i]) << i;
	}
}

TEST(PackedDataTest, EveryHeaderByteIsCheckedAndTheTrailerIsNot)
{
	const TBytes original = bytesOf(ZlibWithExtraHeader);
	const int headerSize = 24;
	for (int i = 0; i < headerSize; i++) {
		TBytes changed = original;
		changed[i] ^= 0x40;
		EXPECT_FALSE(readsHeader(changed)) << "header byte " << i;
	}
	TBytes changedTrailer = original;
	changedTrailer.back() ^= 0xFF;
	TBytes result;
	EXPECT_TRUE(unpack(changedTrailer, result));
}

TEST(PackedDataTest, HeaderFieldsAreCheckedAgainstTheBlob)
{
	const TBytes original = bytesOf(ZlibWithExtraHeader);
	const struct {
		const char* what;
		int offset;
		std::uint32_t value;
	} cases[] = {
		{"negative packed size", 8, 0xFFFFFFF0u},
		{"negative unpacked size", 12, 0x80000000u},
		{"packed size beyond the blob", 8, 0x1000},
		{"header beyond the blob", 6, 0},
	};
	for (const auto& c : cases) {
		TBytes changed = original;
		if (c.offset == 6) {
			changed[6] = 0xF0;
			changed[7] = 0x0F;
			EXPECT_FALSE(readsHeader(changed)) << c.what;
			continue;
		}
		putInt32(changed, c.offset, c.value);
		resealHeader(changed);
		EXPECT_FALSE(readsHeader(changed)) << c.what;
	}
	TBytes longer = original;
	longer.push_back(0);
	EXPECT_FALSE(readsHeader(longer)) << "a known size must be exactly H + P + 4";
	EXPECT_TRUE(readsHeader(longer, UnknownPackedDataSize)) << "an unknown size skips that test";
	TBytes result;
	EXPECT_TRUE(unpack(longer, UnknownPackedDataSize, result));
	EXPECT_EQ(1024u, result.size());
}

TEST(PackedDataTest, HeaderTooShortForItsChecksumIsRefused)
{
	// The checksum of this archive's first 12 bytes does lie at offset 12: a reader that trusted H would
	// take its unpacked-size field for a valid checksum.
	EXPECT_FALSE(readsHeader(bytesOf(HeaderSize16)));
	EXPECT_FALSE(readsHeader(bytesOf(HeaderSize16), UnknownPackedDataSize));
	for (int headerSize : {0, 2, 4, 19}) {
		TBytes blob = bytesOf(EmptyStored);
		blob[6] = static_cast<unsigned char>(headerSize);
		EXPECT_FALSE(readsHeader(blob, UnknownPackedDataSize)) << headerSize;
		EXPECT_FALSE(readsHeader(blob)) << headerSize;
	}
}

TEST(PackedDataTest, UnknownSizeStillBoundsTheBlob)
{
	// H 20 and the trailer: the largest packed size whose blob a signed 32-bit size can still cover.
	const std::uint32_t largest = 0x7FFFFFFFu - 24;
	const struct {
		std::uint32_t packedSize;
		bool accepted;
	} cases[] = {{largest, true}, {largest + 1, false}, {0x7FFFFFFFu, false}};
	for (const auto& c : cases) {
		TBytes blob = bytesOf(EmptyStored);
		putInt32(blob, 8, c.packedSize);
		resealHeader(blob);
		EXPECT_EQ(c.accepted, readsHeader(blob, UnknownPackedDataSize)) << c.packedSize;
	}
}

TEST(PackedDataTest, DataThatDoesNotMatchItsHeaderIsRefused)
{
	TBytes result;
	EXPECT_FALSE(unpack(bytesOf(ZlibShortByOne), result)) << "inflates to U - 1 bytes";
	EXPECT_FALSE(unpack(bytesOf(StoredMethod2), result)) << "unknown method";

	TBytes storedMismatch = bytesOf(StoredMethod2);
	storedMismatch[4] = 0;
	putInt32(storedMismatch, 12, 2);
	resealHeader(storedMismatch);
	EXPECT_FALSE(unpack(storedMismatch, result)) << "method 0 with P != U";

	TBytes corrupt = bytesOf(ZlibWithExtraHeader);
	corrupt[24 + 5] ^= 0xFF;
	EXPECT_FALSE(unpack(corrupt, result)) << "damaged stream";
}

TEST(PackedDataTest, ImpossibleUnpackedSizeIsRefusedBeforeAllocating)
{
	TBytes claims = bytesOf(ZlibShortByOne);
	putInt32(claims, 12, 0x7FFFFFF0);
	resealHeader(claims);
	CFailingManager manager;
	void* output = nullptr;
	EXPECT_FALSE(UnpackData(&manager, claims.data(), static_cast<int>(claims.size()), &output));
	EXPECT_EQ(0, manager.Allocs());
}

TEST(PackedDataTest, OutOfMemoryIsTheMemoryException)
{
	CFailingManager manager(1);
	void* output = nullptr;
	try {
		UnpackData(&manager, ZlibWithExtraHeader, sizeof(ZlibWithExtraHeader), &output);
		ADD_FAILURE() << "the manager had no memory";
	} catch (ZObj::CException* exception) {
		EXPECT_EQ(ZObj::EK_Memory, exception->Kind());
		exception->Delete();
	}
	EXPECT_EQ(nullptr, output);
}

TEST(PackedDataTest, MisuseIsAnInternalError)
{
	const unsigned char notPacked[] = "plain data, no archive";
	CFailingManager manager;
	CMemoryBuffer buffer(&manager, 0, false);
	void* output = nullptr;
	const std::function<void()> misuses[] = {
		[&] { UnpackDataToBuffer(notPacked, sizeof(notPacked), buffer); },
		[&] { UnpackData(&manager, EmptyStored, sizeof(EmptyStored), nullptr); },
		[&] { UnpackData(nullptr, EmptyStored, sizeof(EmptyStored), &output); },
	};
	for (const auto& misuse : misuses) {
		try {
			misuse();
			ADD_FAILURE() << "misuse went through";
		} catch (ZObj::CException* exception) {
			EXPECT_EQ(ZObj::EK_Internal, exception->Kind());
			exception->Delete();
		}
	}
}

TEST(MemoryBufferTest, CapacityLengthAndDetach)
{
	CFailingManager manager;
	{
		CMemoryBuffer buffer(&manager, 100, true);
		EXPECT_EQ(4096, buffer.Capacity());
		buffer.SetLength(4096);
		buffer.SetCapacity(4000);
		EXPECT_EQ(1, manager.Allocs()) << "the rounded capacity is already there";
		EXPECT_EQ(0, buffer.Length());
		buffer.SetCapacity(5000);
		EXPECT_EQ(8192, buffer.Capacity());
		EXPECT_EQ(1, manager.Live());
		try {
			buffer.SetLength(8193);
			ADD_FAILURE() << "length beyond the capacity";
		} catch (ZObj::CException* exception) {
			EXPECT_EQ(ZObj::EK_Internal, exception->Kind());
			exception->Delete();
		}
		void* block = buffer.Detach();
		EXPECT_EQ(0, buffer.Capacity());
		EXPECT_EQ(nullptr, buffer.Data());
		manager.Free(block);
		CMemoryBuffer plain(&manager, 10, false);
		EXPECT_EQ(10, plain.Capacity());
	}
	EXPECT_EQ(0, manager.Live());
}

} // namespace
