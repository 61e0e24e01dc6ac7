#include "../ImageModelTestTools.h"

#include <Image/ImageServices.h>
#include <Image/Services/Core/src/ImageModule.h>

#include <zlib.h>

namespace {

using ImageModelTest::CBytes;
using ImageModelTest::Raised;
using ZObj::CPtr;

class ImageArchiveServicesTest : public ::testing::Test {
protected:
	void TearDown() override { Image::ReleaseModuleSingletons(); }
	CPtr<Image::IImageServices> services = ZObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);

	std::vector<ZObj::uint8> save(const Image::IImage* image, int flag)
	{
		return ImageModelTest::Store([&](ZObj::CArchive& archive) { services->SaveImage(archive, image, flag); });
	}
	CPtr<Image::IImage> load(const std::vector<ZObj::uint8>& bytes)
	{
		CPtr<Image::IImage> image;
		ImageModelTest::Load(bytes, [&](ZObj::CArchive& archive) { image = services->LoadImage(archive); });
		return image;
	}
	std::string loadRaised(const std::vector<ZObj::uint8>& bytes)
	{
		return Raised([&] { load(bytes); });
	}
};

// The envelope: version 0, image information (version 4, sizes, resolutions, no metadata), colour type,
// flag and length.
CBytes envelope(int width, int height, int colorType, int flag, ZObj::int64 length)
{
	CBytes bytes;
	bytes.Data.push_back(0);
	bytes.Data.push_back(4);
	bytes.Int(width).Int(height).Int(300).Int(300).Int(0).Int(colorType).Int(flag);
	for (int i = 0; i < 8; i++) {
		bytes.Data.push_back(static_cast<ZObj::uint8>((static_cast<ZObj::uint64>(length) >> (8 * i)) & 0xFF));
	}
	return bytes;
}

std::vector<int> grayPixels(const Image::IImage* image)
{
	CPtr<Image::IImageInfo> info = image->GetImageInfo();
	CPtr<Image::IGrayImageReader> reader = image->GetImageReader<Image::IGrayImageReader>();
	std::vector<int> pixels;
	for (int y = 0; y < info->GetHeight(); y++) {
		const Image::CGrayColor* row = reader->GetLine(y);
		pixels.insert(pixels.end(), row, row + info->GetWidth());
		reader->ReleaseLine(y);
	}
	return pixels;
}

TEST_F(ImageArchiveServicesTest, GrayImageRoundTripsWithEitherFlag)
{
	CPtr<Image::IImage> gray = services->CreateMemoryGrayImage(37, 11, 200, 4);
	CPtr<Image::IGrayImageWriter> writer = gray->GetImageWriter<Image::IGrayImageWriter>();
	for (int y = 0; y < 11; y++) {
		Image::CGrayColor* row = writer->GetLine(y);
		for (int x = 0; x < 37; x++) {
			row[x] = static_cast<Image::CGrayColor>(x * x + y * 31);
		}
		writer->ReleaseLine(y);
	}
	writer.Release();
	for (int flag : {0, 1}) {
		const std::vector<ZObj::uint8> bytes = save(gray, flag);
		// The length field counts the payload bytes that follow it.
		const size_t lengthAt = envelope(37, 11, 1, flag, 0).Data.size() - 8;
		ZObj::int64 length = 0;
		std::memcpy(&length, bytes.data() + lengthAt, 8);
		EXPECT_EQ(static_cast<ZObj::int64>(bytes.size() - lengthAt - 8), length) << flag;
		CPtr<Image::IImage> back = load(bytes);
		EXPECT_EQ(200, back->GetImageInfo()->GetVerticalResolution());
		EXPECT_EQ(grayPixels(gray), grayPixels(back)) << flag;
	}
	EXPECT_EQ("internal", Raised([&] { save(services->CreateMemoryRGBImage(2, 2, 300, 4), 0); }));
	EXPECT_EQ("internal", Raised([&] { save(gray, 2); }));
}

TEST_F(ImageArchiveServicesTest, WhiteBitonalImageStoresOneTerminatorPerRow)
{
	CPtr<Image::IImage> white = services->CreateBlankImage(9, 3, 300, 1);
	const std::vector<ZObj::uint8> bytes = save(white, 0);
	CBytes expected = envelope(9, 3, 0, 0, 24);
	for (int y = 0; y < 3; y++) {
		expected.Int(1).Int(static_cast<ZObj::int32>(0xFFFF7FFF));
	}
	EXPECT_EQ(expected.Data, bytes);
	CPtr<Image::IImage> back = load(bytes);
	CPtr<Image::IRLEImageReader> reader = back->GetImageReader<Image::IRLEImageReader>();
	EXPECT_TRUE(ImageModelTest::Runs(reader->GetLine(2)).empty());
}

TEST_F(ImageArchiveServicesTest, DamagedRecordsAreRefused)
{
	const ZObj::int32 terminator = static_cast<ZObj::int32>(0xFFFF7FFF);
	const ZObj::int32 stroke = (4 << 16) | 1;  // start 1, end 4
	const ZObj::int32 beyond = (12 << 16) | 1; // ends beyond a width of 9
	const struct {
		CBytes Record;
		const char* Expected;
	} cases[] = {
		{envelope(2, 1, 1, 0, 2).Int(0x0101), "none"},
		{envelope(2, 1, 1, 2, 2).Int(0x0101), "ERR_BAD_ARCHIVE"},	 // flag 2
		{envelope(2, 1, 1, 0, 0).Int(0x0101), "ERR_BAD_ARCHIVE"},	 // length 0
		{envelope(2, 1, 1, 0, 3).Int(0x0101), "ERR_BAD_ARCHIVE"},	 // payload longer than its rows
		{envelope(4, 1, 1, 0, 2).Int(0x0101), "ERR_BAD_ARCHIVE"},	 // payload shorter than its rows
		{envelope(2, 1, 7, 0, 2).Int(0x0101), "ERR_BAD_ARCHIVE"},	 // colour type 7
		{envelope(2, 1, 2, 0, 2).Int(0x0101), "internal"},			 // colour type 2
		{envelope(2, 1, 1, 0, 1LL << 40).Int(1), "ERR_BAD_ARCHIVE"}, // length beyond the archive
		{envelope(9, 1, 0, 0, 12).Int(2).Int(stroke).Int(terminator), "none"},
		{envelope(9, 1, 0, 0, 8).Int(0).Int(terminator), "ERR_BAD_ARCHIVE"},			  // count 0
		{envelope(9, 1, 0, 0, 8).Int(-1).Int(terminator), "ERR_BAD_ARCHIVE"},			  // negative count
		{envelope(9, 1, 0, 0, 12).Int(2).Int(beyond).Int(terminator), "ERR_BAD_ARCHIVE"}, // stroke beyond
		{envelope(9, 1, 0, 0, 12).Int(2).Int(terminator).Int(stroke), "ERR_BAD_ARCHIVE"}, // not closed
		{envelope(9, 1, 0, 0, 8).Int(1000000).Int(terminator), "ERR_BAD_ARCHIVE"},		  // huge count
		{envelope(32512, 32512, 1, 0, 4).Int(0), "ERR_BAD_ARCHIVE"},					  // huge size
		{envelope(32513, 1, 1, 0, 32513).Int(0), "ERR_BAD_ARCHIVE"},					  // short payload
	};
	for (const auto& entry : cases) {
		EXPECT_EQ(entry.Expected, loadRaised(entry.Record.Data)) << &entry - cases;
	}
	// A size beyond the limit with the payload it claims is the size error.
	CBytes wide = envelope(32513, 1, 1, 0, 32513);
	wide.Data.resize(wide.Data.size() + 32513, 0);
	EXPECT_EQ("ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", loadRaised(wide.Data));
}

TEST_F(ImageArchiveServicesTest, CompressedPayloadCutShortIsRefused)
{
	// Rows 1, 2 / 3, 4 as differences: 1, 1 / 3, 1.
	const unsigned char rows[] = {1, 1, 3, 1};
	unsigned char packed[64];
	uLongf packedSize = sizeof(packed);
	ASSERT_EQ(Z_OK, compress(packed, &packedSize, rows, sizeof(rows)));
	CBytes good = envelope(2, 2, 1, 1, static_cast<ZObj::int64>(packedSize));
	good.Data.insert(good.Data.end(), packed, packed + packedSize);
	EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), grayPixels(load(good.Data)));
	// Only the zlib header and the first bytes of the data are left.
	CBytes cut = envelope(2, 2, 1, 1, 3);
	cut.Data.insert(cut.Data.end(), packed, packed + 3);
	EXPECT_EQ("ERR_BAD_ARCHIVE", loadRaised(cut.Data));
}

} // namespace
