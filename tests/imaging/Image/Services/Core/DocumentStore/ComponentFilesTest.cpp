#include "DocumentStoreTestTools.h"

#include <Image/Services/Core/DocumentStore/ComponentFiles.h>
#include <Image/Services/Core/src/ImageInfoImpl.h>
#include <Image/Services/Core/src/MemoryImage.h>
#include <Image/Services/Core/src/MemoryRLEImage.h>

using DocumentStoreTest::CScratchFolder;
using DocumentStoreTest::Pixels;
using DocumentStoreTest::ReadBytes;
using DocumentStoreTest::WriteBytes;
using ImageModelTest::CBytes;
using ZObj::CPtr;

namespace {

ZObj::uint32 u32(const std::vector<ZObj::uint8>& bytes, int at)
{
	return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<ZObj::uint32>(bytes[at + 3]) << 24);
}

CPtr<Image::IImage> singleColor(int width, int height, int red, int green, int blue)
{
	CPtr<Image::CMemoryRGBImage> image(new Image::CMemoryRGBImage(width, height, 0, 4));
	CPtr<Image::IRGBImageWriter> writer = image->GetImageWriter<Image::IRGBImageWriter>();
	for (int y = 0; y < height; y++) {
		Image::CRGBColor* row = writer->GetLine(y);
		for (int x = 0; x < width; x++) {
			row[x] = Image::CRGBColor{static_cast<unsigned char>(blue + x), static_cast<unsigned char>(green),
				static_cast<unsigned char>(red - 10 * y)};
		}
		writer->ReleaseLine(y);
	}
	return image.Ptr();
}

} // namespace

TEST(ComponentFiles, ResolutionsConvertToPixelsPerMetreAndBack)
{
	const int toMetre[][2] = {{300, 11811}, {200, 7874}, {96, 3780}, {0, 0}};
	for (const auto& test : toMetre) {
		EXPECT_EQ(test[1], Image::PixelsPerMetreFromResolution(test[0]));
	}
	const int toInch[][2] = {{3937, 100}, {1, 1}, {0, 0}, {11811, 300}};
	for (const auto& test : toInch) {
		EXPECT_EQ(test[1], Image::ResolutionFromPixelsPerMetre(test[0]));
	}
	EXPECT_EQ(150, Image::GetChromaResolution(300));
	EXPECT_EQ(151, Image::GetChromaResolution(301));
}

TEST(ComponentFiles, GrayComponentFileHasHeadersPaletteAndPaddedTopDownRows)
{
	CScratchFolder folder;
	const ZObj::CUnicodeString path = folder.File(L"grayComponent.zrdat");
	CPtr<Image::IImage> source = DocumentStoreTest::MakeGrayImage(3, 2, 300);
	{
		CPtr<Image::IImage> file = Image::CreateComponentFile(*source->GetImageInfo(), Image::CK_Gray, path);
		Image::CopyImagePixels(*source, *file);
	}
	const std::vector<ZObj::uint8> bytes = ReadBytes(path);
	ASSERT_EQ(1078u + 4 * 2, bytes.size());
	EXPECT_EQ('B', bytes[0]);
	EXPECT_EQ(1078u + 8, u32(bytes, 2));
	EXPECT_EQ(1078u, u32(bytes, 10));
	EXPECT_EQ(static_cast<ZObj::uint32>(-2), u32(bytes, 22));
	EXPECT_EQ(11811u, u32(bytes, 38));
	EXPECT_EQ(11811u, u32(bytes, 42));
	// Palette entry 0 shows white: gray bytes count darkness.
	EXPECT_EQ(255, bytes[54]);
	EXPECT_EQ(0, bytes[54 + 4 * 255]);
	CPtr<Image::IImage> back = Image::OpenBmpComponentImage(path);
	ASSERT_FALSE(back.IsNull());
	EXPECT_EQ(Pixels(*source), Pixels(*back));
	EXPECT_EQ(300, back->GetImageInfo()->GetHorizontalResolution());
}

TEST(ComponentFiles, UnsuitableOrForgedRasterFilesOpenAsNothing)
{
	CScratchFolder folder;
	const ZObj::CUnicodeString path = folder.File(L"preview.zrdat");
	{
		CPtr<Image::IImage> source = DocumentStoreTest::MakeColorImage(3, 4, 0);
		CPtr<Image::IImage> file = Image::CreateComponentFile(*source->GetImageInfo(), Image::CK_Color, path);
		Image::CopyImagePixels(*source, *file);
	}
	const std::vector<ZObj::uint8> good = ReadBytes(path);
	ASSERT_EQ(54u + 12 * 4, good.size());
	ASSERT_FALSE(Image::OpenBmpComponentImage(path).IsNull());
	struct CForgery {
		int offset;
		std::vector<ZObj::uint8> value;
	};
	const CForgery forgeries[] = {
		{22, {4, 0, 0, 0}},          // bottom-up rows
		{18, {0xFF, 0xFF, 0, 0}},    // wider than the file holds
		{22, {0, 0, 0xFF, 0xFF}},    // taller than the file holds
		{10, {0xF0, 0xFF, 0, 0}},    // pixels past the end
		{28, {32, 0, 0, 0}},         // 32 bits per pixel
		{30, {1, 0, 0, 0}},          // compressed
		{38, {1, 0, 0, 0}},          // unequal pixels per metre
		{0, {'M', 'B'}},             // not a bitmap
	};
	for (const CForgery& forgery : forgeries) {
		std::vector<ZObj::uint8> bytes = good;
		std::copy(forgery.value.begin(), forgery.value.end(), bytes.begin() + forgery.offset);
		WriteBytes(path, bytes);
		EXPECT_TRUE(Image::OpenBmpComponentImage(path).IsNull()) << forgery.offset;
	}
	std::vector<ZObj::uint8> truncated(good.begin(), good.end() - 1);
	WriteBytes(path, truncated);
	EXPECT_TRUE(Image::OpenBmpComponentImage(path).IsNull());
	EXPECT_TRUE(Image::OpenBmpComponentImage(folder.File(L"missing")).IsNull());
}

TEST(ComponentFiles, ColourSplitsIntoInvertedLuminanceAndChroma)
{
	struct CCase {
		int red, green, blue;
		int y, cb, cr;
	};
	// White, black, and a colour judged by the JFIF formulas in floating point (Y 90.29, Cb 82.69, Cr 206.25).
	const CCase cases[] = {{255, 255, 255, 0, 128, 128}, {0, 0, 0, 255, 128, 128}, {200, 50, 10, 255 - 90, 83, 206}};
	for (const CCase& test : cases) {
		CPtr<Image::CMemoryRGBImage> image(new Image::CMemoryRGBImage(1, 1, 0, 4));
		{
			CPtr<Image::IRGBImageWriter> writer = image->GetImageWriter<Image::IRGBImageWriter>();
			*writer->GetLine(0) = Image::CRGBColor{static_cast<unsigned char>(test.blue),
				static_cast<unsigned char>(test.green), static_cast<unsigned char>(test.red)};
		}
		CPtr<Image::IImage> planes[3];
		for (CPtr<Image::IImage>& plane : planes) {
			plane = new Image::CMemoryGrayImage(1, 1, 0, 4);
		}
		Image::SplitColorComponents(*image, *planes[0], *planes[1], *planes[2]);
		EXPECT_EQ((std::vector<int>{1, 1, 1, test.y}), Pixels(*planes[0]));
		EXPECT_EQ((std::vector<int>{1, 1, 1, test.cb}), Pixels(*planes[1]));
		EXPECT_EQ((std::vector<int>{1, 1, 1, test.cr}), Pixels(*planes[2]));
	}
}

TEST(ComponentFiles, SubsampledChromaAveragesGroupsByPhase)
{
	EXPECT_EQ(ZObj::CSize(1, 1), Image::GetChromaSize(ZObj::CSize(1, 1), true, true));
	EXPECT_EQ(ZObj::CSize(2, 3), Image::GetChromaSize(ZObj::CSize(4, 4), false, true));
	EXPECT_EQ(ZObj::CSize(3, 3), Image::GetChromaSize(ZObj::CSize(5, 5), false, false));
	// A 4 x 4 image, vertical phase: chroma row 0 is source row 0, row 1 rows 1-2, row 2 row 3.
	CPtr<Image::IImage> image = singleColor(4, 4, 250, 40, 10);
	CPtr<Image::IImage> y(new Image::CMemoryGrayImage(4, 4, 0, 4));
	CPtr<Image::IImage> cb(new Image::CMemoryGrayImage(2, 3, 0, 4));
	CPtr<Image::IImage> cr(new Image::CMemoryGrayImage(2, 3, 0, 4));
	Image::SplitSubsampledColorComponents(*image, *y, *cb, *cr, false, true);
	// The reference: each chroma value from its pixels' own 8-bit chroma, averaged with rounding.
	auto crOf = [](int red, int green, int blue) { return (16384 * red - 13720 * green - 2664 * blue + 4210687) >> 15; };
	const std::vector<int> rows[] = {{0}, {1, 2}, {3}};
	std::vector<int> expected{2, 3, 1};
	for (const auto& group : rows) {
		for (int column = 0; column < 2; column++) {
			int sum = 0;
			for (int row : group) {
				for (int x = 2 * column; x < 2 * column + 2; x++) {
					sum += crOf(250 - 10 * row, 40, 10 + x);
				}
			}
			const int count = static_cast<int>(group.size()) * 2;
			expected.push_back(count == 4 ? (sum + 2) >> 2 : (sum + 1) >> 1);
		}
	}
	EXPECT_EQ(expected, Pixels(*cr));
	// Merged back, the colour stays close to the source.
	CPtr<Image::IImage> merged = Image::MergeColorComponents(*y, *cb, *cr, true, false, true);
	const std::vector<int> original = Pixels(*image);
	const std::vector<int> back = Pixels(*merged);
	ASSERT_EQ(original.size(), back.size());
	for (std::size_t i = 3; i < original.size(); i++) {
		EXPECT_NEAR(original[i], back[i], 12) << i;
	}
}

TEST(ComponentFiles, BitonalPageRecordRoundTripsAndRefusesDamage)
{
	CPtr<Image::IImage> page = DocumentStoreTest::MakeBitonalImage(20, 7, 300);
	const std::vector<ZObj::uint8> bytes =
		ImageModelTest::Store([&](ZObj::CArchive& archive) { Image::WriteBitonalPageRecord(*page, archive); });
	CPtr<Image::IImage> back;
	ImageModelTest::Load(bytes, [&](ZObj::CArchive& archive) { back = Image::ReadBitonalPageRecord(archive); });
	EXPECT_EQ(Pixels(*page), Pixels(*back));
	// Row 0 is empty: the count 1 and the terminator alone, at the end of the record's head.
	const std::vector<ZObj::uint8> emptyRow{1, 0, 0, 0, 0xFF, 0x7F, 0xFF, 0xFF};
	EXPECT_NE(bytes.end(), std::search(bytes.begin(), bytes.end(), emptyRow.begin(), emptyRow.end()));

	std::vector<std::vector<ZObj::uint8>> damaged;
	damaged.emplace_back(bytes.begin(), bytes.end() - 2);
	const auto rowStart = std::search(bytes.begin(), bytes.end(), emptyRow.begin(), emptyRow.end()) - bytes.begin();
	for (ZObj::uint8 count : {0, 0xFF}) {
		std::vector<ZObj::uint8> forged = bytes;
		forged[rowStart] = count;
		damaged.push_back(forged);
	}
	std::vector<ZObj::uint8> noTerminator = bytes;
	noTerminator[rowStart + 5] = 0;
	damaged.push_back(noTerminator);
	for (const auto& forged : damaged) {
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE",
			ImageModelTest::Load(forged, [&](ZObj::CArchive& archive) { Image::ReadBitonalPageRecord(archive); }));
	}
}
