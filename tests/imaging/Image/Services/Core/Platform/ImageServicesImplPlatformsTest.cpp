#include "../ImageModelTestTools.h"

#include <Image/ImageFileFormat.h>
#include <Image/ImageRegion.h>
#include <Image/ImageServices.h>
#include <Image/Libraries/ImageIO/StorageStreams.h>
#include <Image/Libraries/ImageStructs/RLEImageData.h>
#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/Services/Core/DocumentStore/DocumentParams.h>
#include <Image/Services/Core/Platform/HistogramRows.h>
#include <Image/Services/Core/src/ImageModule.h>
#include <Image/Services/Core/src/MemoryImage.h>
#include <Image/Services/Core/src/MemoryRLEImage.h>

#include <ZObj/Setup.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using ImageModelTest::Raised;
using ZObj::CPtr;

// Each test leaves the module stopped, as the other tests of the binary expect to find it.
class ImageServicesTest : public ::testing::Test {
protected:
	void TearDown() override { Image::ReleaseModuleSingletons(); }
};

CPtr<Image::IImageServices> services()
{
	return ZObj::CreateObject<Image::IImageServices>(Image::ImageServicesName);
}

void fillGray(Image::IImage* image, int seed)
{
	CPtr<Image::IImageInfo> info = image->GetImageInfo();
	CPtr<Image::IGrayImageWriter> writer = image->GetImageWriter<Image::IGrayImageWriter>();
	for (int y = 0; y < info->GetHeight(); y++) {
		Image::CGrayColor* row = writer->GetLine(y);
		for (int x = 0; x < info->GetWidth(); x++) {
			row[x] = static_cast<Image::CGrayColor>(x * 7 + y * 13 + seed);
		}
		writer->ReleaseLine(y);
	}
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

TEST_F(ImageServicesTest, OneInstanceForEveryCallerAndThread)
{
	std::vector<Image::IImageServices*> seen(8);
	std::vector<std::thread> threads;
	for (size_t i = 0; i < seen.size(); i++) {
		threads.emplace_back([&seen, i] { seen[i] = services().Ptr(); });
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	for (Image::IImageServices* each : seen) {
		EXPECT_EQ(services().Ptr(), each);
	}
	// The library keeps its reference when every caller has dropped theirs.
	EXPECT_GE(services()->RefCount(), 2);
	// The file formats are there once the services are.
	EXPECT_GT(services()->GetFileFormats()->GetCount(), 0);
}

TEST_F(ImageServicesTest, NotAvailableSlotsRaiseTheInternalError)
{
	CPtr<Image::IImageServices> s = services();
	const std::vector<std::function<void()>> calls = {
		[&] { s->ReservedSlot02(); }, [&] { s->ReservedSlot20(); }, [&] { s->ReservedSlot26(); },
		[&] { s->ReservedSlot45(); }, [&] { s->ReservedSlot56(); }, [&] { s->ReservedSlot59(); },
		[&] { s->ReservedSlot66(); }, [&] { s->ReservedSlot76(); }, [&] { s->EnableReservedFeature(true); }};
	for (const auto& call : calls) {
		EXPECT_EQ("internal", Raised(call));
	}
	EXPECT_EQ("none", Raised([&] { s->EnableReservedFeature(false); }));
	EXPECT_FALSE(s->IsReservedFeatureEnabled());
	s->EnableCuda(true);
	EXPECT_FALSE(s->IsCudaEnabled());
	const struct {
		int Resolution;
		bool Out;
	} ranges[] = {{50, false}, {3200, false}, {49, true}, {3201, true}, {0, true}, {-1, true}, {-2147483647 - 1, true}};
	for (const auto& entry : ranges) {
		EXPECT_EQ(entry.Out, s->IsResolutionOutOfRange(entry.Resolution)) << entry.Resolution;
	}
}

TEST_F(ImageServicesTest, CreationChecksSizesAndResolutions)
{
	CPtr<Image::IImageServices> s = services();
	const Image::CRGBColor blue = {255, 0, 0};
	const std::vector<std::pair<std::string, std::function<void()>>> calls = {
		{"none", [&] { s->CreateImageInfo(32512, 32512, 0, 0, nullptr, nullptr); }},
		{"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", [&] { s->CreateImageInfo(32513, 1, 0, 0, nullptr, nullptr); }},
		{"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", [&] { s->CreateImageInfo(1, 32513, 0, 0, nullptr, nullptr); }},
		{"internal", [&] { s->CreateImageInfo(1, 1, -1, 0, nullptr, nullptr); }},
		{"internal", [&] { s->CreateImageInfo(1, 1, 0, -1, nullptr, nullptr); }},
		{"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", [&] { s->CreateMemoryGrayImage(32513, 1, 300, 4); }},
		{"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", [&] { s->CreateMemoryRLEImage(1, 40000, 300); }},
		{"internal", [&] { s->CreateMemoryRGBImage(0, 1, 300, 4); }},
		{"none", [&] { s->CreateBlankImage(32512, 32512, 300, blue); }},
		{"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", [&] { s->CreateBlankImage(32513, 1, 300, Image::CGrayColor(3)); }},
		{"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", [&] { s->CreateBlankImage(1, 32513, 300, 1); }},
		{"internal", [&] { s->CreateFileOpener(L""); }},
		{"internal", [&] { s->CreateGrayBufferedImage(nullptr, 1, 1, 1, 300); }},
	};
	for (const auto& call : calls) {
		EXPECT_EQ(call.first, Raised(call.second));
	}
	// No size check on copies.
	const std::vector<Image::CGrayColor> buffer(80000, 9);
	CPtr<Image::IImage> wide = s->CreateGrayBufferedImage(buffer.data(), 40000, 2, 40000, 300);
	CPtr<Image::IImage> copy = s->CreateMemoryCopy(wide, 4);
	EXPECT_EQ(40000, copy->GetImageInfo()->GetWidth());
	EXPECT_EQ(std::vector<int>(80000, 9), grayPixels(copy));
}

TEST_F(ImageServicesTest, CopyImageCopiesEveryTypeAndRefusesMismatches)
{
	CPtr<Image::IImageServices> s = services();
	CPtr<Image::IImage> gray = s->CreateMemoryGrayImage(7, 5, 300, 4);
	fillGray(gray, 3);
	CPtr<Image::IImage> target = s->CreateMemoryGrayImage(7, 5, 300, 4);
	s->CopyImage(gray, target);
	EXPECT_EQ(grayPixels(gray), grayPixels(target));

	const Image::CRGBColor color = {1, 2, 3};
	CPtr<Image::IImage> rgb = s->CreateMemoryCopy(s->CreateBlankImage(3, 2, 300, color), 4);
	CPtr<Image::IRGBImageReader> reader = rgb->GetImageReader<Image::IRGBImageReader>();
	EXPECT_TRUE(reader->GetLine(1)[2] == color);
	reader->ReleaseLine(1);

	for (int white : {0, 1}) {
		CPtr<Image::IImage> bitonal = s->CreateMemoryCopy(s->CreateBlankImage(9, 3, 300, white), 4);
		CPtr<Image::IRLEImageReader> lines = bitonal->GetImageReader<Image::IRLEImageReader>();
		const auto expected = white ? std::vector<std::pair<int, int>>{} : std::vector<std::pair<int, int>>{{0, 9}};
		for (int y = 0; y < 3; y++) {
			EXPECT_EQ(expected, ImageModelTest::Runs(lines->GetLine(y)));
			lines->ReleaseLine(y);
		}
	}

	CPtr<Image::IImage> shorter = s->CreateMemoryGrayImage(7, 4, 300, 4);
	const std::vector<int> before = grayPixels(shorter);
	EXPECT_EQ("internal", Raised([&] { s->CopyImage(gray, shorter); }));
	EXPECT_EQ("internal", Raised([&] { s->CopyImage(gray, s->CreateMemoryRGBImage(7, 5, 300, 4)); }));
	EXPECT_EQ("internal", Raised([&] { s->CopyImage(nullptr, shorter); }));
	EXPECT_EQ(before, grayPixels(shorter));
}

// A bitonal image whose line 1 has no terminator within reach.
class CBrokenRLEImage : public Image::IImage, public Image::IImageInfo, public Image::IRLEImageReader {
public:
	CBrokenRLEImage()
	{
		good = ImageModelTest::Line({});
		bad.assign(8, Image::MakeRleStroke(0, 1));
	}
	CPtr<Image::IImageInfo> GetImageInfo() const override { return const_cast<CBrokenRLEImage*>(this); }
	Image::TColorType GetColorType() const override { return Image::CT_BW; }
	CPtr<Image::IImageReader> GetReader() const override { return const_cast<CBrokenRLEImage*>(this); }
	CPtr<Image::IImageWriter> GetWriter() override { return nullptr; }
	bool IsTruncated() const override { return false; }
	int GetWidth() const override { return 4; }
	int GetHeight() const override { return 3; }
	int GetHorizontalResolution() const override { return 300; }
	int GetVerticalResolution() const override { return 300; }
	CPtr<Image::IMetadata> GetMetadata() const override { return nullptr; }
	CPtr<::IPropertySet> GetProperties() const override { return nullptr; }
	const Image::CRleStroke* GetLine(int y) override { return y == 1 ? bad.data() : good.data(); }
	void ReleaseLine(int) override {}

private:
	std::vector<Image::CRleStroke> good;
	std::vector<Image::CRleStroke> bad;
};

TEST_F(ImageServicesTest, BitonalLineWithoutTerminatorStopsTheCopyAtThatLine)
{
	CPtr<Image::IImageServices> s = services();
	CPtr<CBrokenRLEImage> broken(new CBrokenRLEImage());
	CPtr<Image::IImage> target = s->CreateBlankImage(4, 3, 300, 0);
	target = s->CreateMemoryCopy(target, 4);
	EXPECT_EQ("internal", Raised([&] { s->CopyImage(broken, target); }));
	CPtr<Image::IRLEImageReader> lines = target->GetImageReader<Image::IRLEImageReader>();
	// Line 0 was copied (white), line 2 not (still black).
	EXPECT_TRUE(ImageModelTest::Runs(lines->GetLine(0)).empty());
	EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 4}}), ImageModelTest::Runs(lines->GetLine(2)));
}

TEST_F(ImageServicesTest, ModifiedInfoWrapsThePixels)
{
	CPtr<Image::IImageServices> s = services();
	CPtr<Image::IImage> gray = s->CreateMemoryGrayImage(4, 3, 300, 4);
	fillGray(gray, 1);
	CPtr<Image::IImage> wrapped =
		s->CreateImageWithModifiedInfo(gray, s->CreateImageInfo(4, 3, 150, 200, nullptr, nullptr));
	EXPECT_EQ(150, wrapped->GetImageInfo()->GetHorizontalResolution());
	EXPECT_EQ(200, wrapped->GetImageInfo()->GetVerticalResolution());
	EXPECT_EQ(grayPixels(gray), grayPixels(wrapped));
	EXPECT_EQ("internal", Raised([&] { s->CreateImageWithModifiedInfo(gray, nullptr); }));
}

TEST_F(ImageServicesTest, RleImageDataAndRegionOfABitonalImage)
{
	CPtr<Image::IImageServices> s = services();
	CPtr<Image::IImage> black = s->CreateBlankImage(6, 2, 300, 0);
	CPtr<CRLEImageData> data = s->CreateRleImageData(black);
	ASSERT_NE(nullptr, data.Ptr());
	EXPECT_NE(nullptr, s->CreateRegionFromImage(black).Ptr());
	EXPECT_EQ("internal",
			  Raised([&] { s->CreateRegionFromImage(s->CreateBlankImage(6, 2, 300, Image::CGrayColor(0))); }));
}

TEST_F(ImageServicesTest, CorrectResolution)
{
	CPtr<Image::IImageServices> s = services();
	struct CCase {
		int Width, Height, HorizontalResolution, VerticalResolution, Flags, PageWidth, PageHeight;
		int X, Y, ResultWidth;
		bool Changed, Doubled, Unreliable;
	};
	const CCase cases[] = {
		// Stored resolution kept.
		{2480, 3508, 300, 300, 0, 0, 0, 300, 300, 2480, false, false, false},
		// A4 page at 300 dpi estimated from the page size: 2480 / (210 / 25.4) = 299.96 -> 300.
		{2480, 3508, 72, 72, 4, 210, 297, 300, 72, 2480, false, false, false},
		{2480, 3508, 72, 72, 5, 210, 297, 300, 300, 2480, true, false, true},
		{2480, 3508, 0, 0, 4, 297, 210, 300, 300, 2480, true, false, true},
		{2480, 3508, 1300, 1300, 4, 210, 297, 1300, 1300, 2480, false, false, true},
		// Low resolutions doubled on request.
		{1000, 1400, 150, 150, 8, 0, 0, 300, 300, 2000, false, true, false},
		{1000, 1400, 300, 300, 8, 0, 0, 300, 300, 1000, false, false, false},
		{20000, 1400, 150, 150, 8, 0, 0, 150, 150, 20000, false, false, false},
	};
	for (const CCase& c : cases) {
		CPtr<Image::IImageInfo> info =
			s->CreateImageInfo(c.Width, c.Height, c.HorizontalResolution, c.VerticalResolution, nullptr, nullptr);
		const Image::CResolutionCorrection r = s->CorrectResolution(info, c.Flags, 0, 0, c.PageWidth, c.PageHeight);
		EXPECT_EQ(c.X, r.XResolution) << c.Flags << " " << c.HorizontalResolution;
		EXPECT_EQ(c.Y, r.YResolution) << c.Flags << " " << c.HorizontalResolution;
		EXPECT_EQ(c.ResultWidth, r.Width);
		EXPECT_EQ(c.Changed, r.IsChanged) << c.Flags << " " << c.HorizontalResolution;
		EXPECT_EQ(c.Doubled, r.IsDoubled);
		EXPECT_EQ(c.Unreliable, r.IsUnreliable) << c.Flags << " " << c.HorizontalResolution;
	}
	CPtr<Image::IImageInfo> uneven = s->CreateImageInfo(100, 100, 200, 300, nullptr, nullptr);
	EXPECT_EQ("internal", Raised([&] { s->CorrectResolution(uneven, 0, 0, 0, 0, 0); }));
	EXPECT_EQ("internal", Raised([&] { s->CorrectResolution(uneven, 4, 0, 0, 210, 297); }));
	EXPECT_EQ("internal", Raised([&] { s->CorrectResolution(uneven, 2, 0, 0, 210, 297); }));
}

TEST_F(ImageServicesTest, ModuleStopReleasesOnceAndStartsAgainOnDemand)
{
	services()->GetFileFormats();
	Image::ReleaseModuleSingletons();
	EXPECT_EQ("none", Raised([] { Image::ReleaseModuleSingletons(); }));
	EXPECT_GT(services()->GetFileFormats()->GetCount(), 0);
}

} // namespace

namespace {

// A bitonal page whose first `blackPixels` pixels, row by row, are black.
CPtr<Image::IImage> bitonalPage(int width, int height, int blackPixels, int resolution = 300)
{
	CPtr<Image::IImage> image(new Image::CMemoryRLEImage(width, height, resolution));
	CPtr<Image::IRLEImageWriter> writer = image->GetImageWriter<Image::IRLEImageWriter>();
	for (int y = 0; y < height; y++) {
		Image::CRleStroke* line = writer->GetLineBuffer(y);
		Image::CRleStroke* next = line;
		const int run = std::min(width, std::max(0, blackPixels - y * width));
		if (run > 0) {
			*next++ = Image::MakeRleStroke(0, run);
		}
		*next++ = Image::RleTerminator();
		writer->CommitLine(y, next);
		writer->ReleaseLine(y);
	}
	return image;
}

CPtr<Image::IImage> grayPage(int width, int height, int level)
{
	CPtr<Image::IImage> image(new Image::CMemoryGrayImage(width, height, 300, 4));
	CPtr<Image::IGrayImageWriter> writer = image->GetImageWriter<Image::IGrayImageWriter>();
	for (int y = 0; y < height; y++) {
		Image::CGrayColor* row = writer->GetLine(y);
		for (int x = 0; x < width; x++) {
			// Paper with a little noise and a dark stroke every 10 columns.
			row[x] = static_cast<Image::CGrayColor>(x % 10 == 0 ? 230 : level + (x * 7 + y * 3) % 5);
		}
		writer->ReleaseLine(y);
	}
	return image;
}

} // namespace

TEST_F(ImageServicesTest, BackgroundAndBlobColours)
{
	CPtr<Image::IImageServices> s = services();
	const struct {
		int Black;
		ZObj::uint32 Packed;
	} bitonal[] = {{0, 0xFFFFFF}, {50, 0xFFFFFF}, {51, 0}};
	for (const auto& c : bitonal) {
		const Image::CImageColor color = s->FindBackgroundColor(bitonalPage(10, 10, c.Black), false, nullptr);
		EXPECT_EQ(c.Packed, color.Packed) << c.Black;
		EXPECT_EQ(c.Packed != 0, color.IsLight != 0);
	}
	// Light paper (darkness about 25) and dark paper (200), with strokes that the paper outnumbers.
	const Image::CImageColor light = s->FindBackgroundColor(grayPage(200, 150, 23), false, nullptr);
	EXPECT_NEAR(230, light.Red, 1);
	EXPECT_EQ(1, light.IsLight);
	const Image::CImageColor dark = s->FindBackgroundColor(grayPage(200, 150, 198), true, nullptr);
	EXPECT_NEAR(55, dark.Red, 1);
	EXPECT_EQ(0, dark.IsLight);

	ZObj::CArray<CPtr<Image::IRegion>> regions;
	CPtr<Image::IRegion> top = ZObj::CreateObject<Image::IRegion>("Image.Region");
	top->SetRect(ZObj::CRect(0, 0, 10, 3));
	CPtr<Image::IRegion> bottom = ZObj::CreateObject<Image::IRegion>("Image.Region");
	bottom->SetRect(ZObj::CRect(0, 6, 10, 10));
	regions.Add(top);
	regions.Add(bottom);
	ZObj::CArray<Image::CImageColor> colors;
	s->FindBlobColors(nullptr, bitonalPage(10, 10, 40), regions, colors);
	ASSERT_EQ(2, colors.Size());
	EXPECT_EQ(0u, colors[0].Packed);
	EXPECT_EQ(0xFFFFFFu, colors[1].Packed);
}

TEST_F(ImageServicesTest, BackgroundSampleRows)
{
	// Eleven bands of sample / 11 rows, `gap` rows apart, the last one reaching the end of the range.
	auto bands = [](int top, int bottom, int band, int gap) {
		std::vector<int> rows;
		for (int k = 0; k <= 10; k++) {
			rows.insert(rows.end(), {top + k * gap, top + k * gap + band});
		}
		rows.back() = bottom;
		return rows;
	};
	const struct {
		int Height;
		int Resolution;
		ZObj::CRect Region; // empty: none
		bool FullScan;
		std::vector<int> Rows;
	} cases[] = {
		// 300 rows at 0 dpi: 11 bands of 27.
		{2000, 0, ZObj::CRect(), false, bands(0, 2000, 27, 197)},
		{2000, 0, ZObj::CRect(), true, {0, 2000}},
		// Shorter than the sample: read whole.
		{250, 0, ZObj::CRect(), false, {0, 250}},
		// Three inches at 300 dpi: 900 rows.
		{3508, 300, ZObj::CRect(), false, bands(0, 3508, 81, 342)},
		// A tenth of the range when that is more.
		{5000, 0, ZObj::CRect(), false, bands(0, 5000, 45, 495)},
		// A region low on the page: the last band ends at its bottom row.
		{2000, 0, ZObj::CRect(3, 1500, 40, 2000), false, bands(1500, 2000, 27, 47)},
		{2000, 0, ZObj::CRect(3, 1500, 40, 1990), false, bands(1500, 1990, 27, 46)},
	};
	for (const auto& c : cases) {
		const CPtr<Image::IImageInfo> info =
			services()->CreateImageInfo(50, c.Height, c.Resolution, c.Resolution, nullptr, nullptr);
		CPtr<Image::IRegion> region;
		if (c.Region.Height() > 0) {
			region = ZObj::CreateObject<Image::IRegion>("Image.Region");
			region->SetRect(c.Region);
		}
		EXPECT_EQ(c.Rows, Image::SelectHistogramRows(*info, region, c.FullScan)) << c.Height << " " << c.Region.top;
	}
	// Only the sampled rows count: paper of darkness 40 in the bands, 200 (most of the page) between them.
	const std::vector<int> sampled = bands(0, 2000, 27, 197);
	CPtr<Image::IImage> page(new Image::CMemoryGrayImage(30, 2000, 0, 4));
	{
		CPtr<Image::IGrayImageWriter> writer = page->GetImageWriter<Image::IGrayImageWriter>();
		for (int y = 0; y < 2000; y++) {
			bool inBand = false;
			for (std::size_t b = 0; b < sampled.size(); b += 2) {
				inBand = inBand || (y >= sampled[b] && y < sampled[b + 1]);
			}
			std::memset(writer->GetLine(y), inBand ? 40 : 200, 30);
			writer->ReleaseLine(y);
		}
	}
	EXPECT_EQ(255 - 40, services()->FindBackgroundColor(page, false, nullptr).Red);
	EXPECT_EQ(255 - 200, services()->FindBackgroundColor(page, true, nullptr).Red);
}

TEST_F(ImageServicesTest, SkewAnglesThroughTheFinders)
{
	CPtr<Image::IImageServices> s = services();
	// No finder asked: no angle, main 0/1, no attribute.
	CPtr<Image::ISkewAngles> none = s->FindSkewAngles(bitonalPage(100, 100, 0), nullptr, 0);
	ZObj::CArray<ZObj::rational> values;
	none->GetAngles(values);
	EXPECT_EQ(0, values.Size());
	EXPECT_EQ(ZObj::rational(0), none->GetMainAngle());
	EXPECT_EQ(0u, none->GetAllAttributes());

	// Four corner squares turned by 1 in 50 (14 rows over 700 columns, 20 columns over 1000 rows): the
	// black-square finder answers at once.
	CPtr<Image::IImage> page(new Image::CMemoryRLEImage(1000, 1400, 300));
	{
		CPtr<Image::IRLEImageWriter> writer = page->GetImageWriter<Image::IRLEImageWriter>();
		for (int y = 0; y < 1400; y++) {
			Image::CRleStroke* line = writer->GetLineBuffer(y);
			Image::CRleStroke* next = line;
			const int left = y < 700 ? 100 : 80;
			const int right = y < 700 ? 800 : 780;
			const int leftTop = y < 700 ? 100 : 1100;
			if (y >= leftTop && y < leftTop + 40) {
				*next++ = Image::MakeRleStroke(left, left + 40);
			}
			if (y >= leftTop + 14 && y < leftTop + 54) {
				*next++ = Image::MakeRleStroke(right, right + 40);
			}
			*next++ = Image::RleTerminator();
			writer->CommitLine(y, next);
			writer->ReleaseLine(y);
		}
	}
	CPtr<Image::ISkewAngles> squares = s->FindSkewAngles(page, nullptr, 0x31);
	squares->GetAngles(values);
	ASSERT_EQ(1, values.Size());
	EXPECT_NEAR(std::atan(0.02) * 180 / M_PI, values[0].ToDouble(), 1e-4);
	EXPECT_EQ(values[0], squares->GetMainAngle());
	EXPECT_GT(values[0].Denominator(), 999);
	EXPECT_EQ(0x31u, squares->GetAllAttributes());
}
