#include "../ImageModelTestTools.h"

#include <Image/ImageServices.h>
#include <Image/Libraries/ImageStructs/RleLine.h>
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
		{envelope(2, 1, 2, 0, 2).Int(0x0101), "ERR_BAD_ARCHIVE"},	 // colour type 2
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

std::vector<std::vector<std::pair<int, int>>> bitonalRuns(const Image::IImage* image)
{
	CPtr<Image::IRLEImageReader> reader = image->GetImageReader<Image::IRLEImageReader>();
	std::vector<std::vector<std::pair<int, int>>> rows;
	for (int y = 0; y < image->GetImageInfo()->GetHeight(); y++) {
		rows.push_back(ImageModelTest::Runs(reader->GetLine(y)));
		reader->ReleaseLine(y);
	}
	return rows;
}

TEST_F(ImageArchiveServicesTest, BitonalImageRoundTripsThroughGroup4)
{
	// Strokes touching both edges, single pixels, an empty row and a full row; then a page-sized text-like
	// pattern, which must come out far smaller than its plain rows.
	struct CCase {
		int Width;
		int Height;
	};
	for (const CCase& size : {CCase{13, 5}, CCase{1, 3}, CCase{1700, 220}}) {
		SCOPED_TRACE(size.Width);
		CPtr<Image::IImage> image = services->CreateMemoryRLEImage(size.Width, size.Height, 300);
		CPtr<Image::IRLEImageWriter> writer = image->GetImageWriter<Image::IRLEImageWriter>();
		for (int y = 0; y < size.Height; y++) {
			Image::CRleStroke* line = writer->GetLineBuffer(y, (size.Width + 3) / 2);
			Image::CRleStroke* end = line;
			if (y % 5 == 1) {
				*end++ = Image::CRleStroke{0, static_cast<Image::int16>(size.Width)};
			} else if (y % 5 != 2) {
				// Bands of eight equal rows, as strokes of text have.
				const int band = y / 8;
				for (int x = band % 3; x < size.Width; x += 7 + band % 4) {
					const int stop = std::min(size.Width, x + 1 + (x * 7 + band) % 5);
					*end++ = Image::CRleStroke{static_cast<Image::int16>(x), static_cast<Image::int16>(stop)};
					x = stop;
				}
			}
			*end++ = Image::RleTerminator();
			writer->CommitLine(y, end);
			writer->ReleaseLine(y);
		}
		writer.Release();
		const std::vector<ZObj::uint8> compressed = save(image, 1);
		EXPECT_EQ(bitonalRuns(image), bitonalRuns(load(compressed)));
		const std::vector<ZObj::uint8> plain = save(image, 0);
		if (size.Width > 1000) {
			EXPECT_LT(compressed.size() * 3, plain.size());
		}
	}
}

TEST_F(ImageArchiveServicesTest, Group4PayloadCodedByHandLoads)
{
	// Rows of width 8 coded by the T.6 tables: a white row (V0); pixels 1 to 4 black (horizontal mode 001,
	// white run 1 000111, black run 4 011, then V0); a white row under it (pass mode 0001, then V0).
	// Bits 1001000111011100011 padded: 0x91 0xDC 0x60.
	CBytes record = envelope(8, 3, 0, 1, 3);
	record.Data.insert(record.Data.end(), {0x91, 0xDC, 0x60});
	const auto rows = bitonalRuns(load(record.Data));
	const std::vector<std::vector<std::pair<int, int>>> expected = {{}, {{1, 5}}, {}};
	EXPECT_EQ(expected, rows);
}

TEST_F(ImageArchiveServicesTest, DamagedGroup4PayloadsAreRefused)
{
	CPtr<Image::IImage> image = services->CreateMemoryRLEImage(40, 30, 300);
	CPtr<Image::IRLEImageWriter> writer = image->GetImageWriter<Image::IRLEImageWriter>();
	for (int y = 0; y < 30; y++) {
		Image::CRleStroke* line = writer->GetLineBuffer(y, 4);
		line[0] = Image::CRleStroke{static_cast<Image::int16>(y), static_cast<Image::int16>(y + 9)};
		line[1] = Image::RleTerminator();
		writer->CommitLine(y, line + 2);
		writer->ReleaseLine(y);
	}
	writer.Release();
	const std::vector<ZObj::uint8> good = save(image, 1);
	const size_t payloadAt = envelope(40, 30, 0, 1, 0).Data.size();
	ASSERT_GT(good.size(), payloadAt + 4);
	const ZObj::int64 length = static_cast<ZObj::int64>(good.size() - payloadAt);
	// Cut short with its length field agreeing; the payload claiming more rows than its bits can hold;
	// bytes that are no Group 4 code.
	std::vector<ZObj::uint8> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(payloadAt + 3));
	const ZObj::int64 cutLength = 3;
	std::memcpy(cut.data() + payloadAt - 8, &cutLength, 8);
	CBytes tall = envelope(40, 30000, 0, 1, 2);
	tall.Data.push_back(0x80);
	tall.Data.push_back(0x80);
	CBytes noise = envelope(40, 30, 0, 1, length);
	for (ZObj::int64 i = 0; i < length; i++) {
		noise.Data.push_back(0);
	}
	for (const auto& bytes : {cut, tall.Data, noise.Data}) {
		const std::string raised = loadRaised(bytes);
		EXPECT_TRUE(raised == "ERR_BAD_ARCHIVE" || raised == "ERR_IMAGE_CCITT_CODEC_ERROR") << raised;
	}
	EXPECT_EQ("none", loadRaised(good));
}

} // namespace
