#include "../../ModelTestSupport.h"
#include "../../../EngineTestSupport.h"

#include <Session/CallFrame.h>
#include <Session/OutputBufferHolder.h>
#include <ZREmbed/Image/Manager/ImageDataInput.h>
#include <ZREmbed/Image/Manager/ImageTransformationInfo.h>
#include <ZREmbed/Image/Manager/OutputImages.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace PAVO4;
using ZObj::CPoint;
using ZObj::CRect;

namespace {

CZeltImage recordOf(int width, int height, int byteWidth, int bits, int resolution, void* pixels)
{
	CZeltImage image{};
	image.ImageWidth = width;
	image.ImageHeight = height;
	image.ImageByteWidth = byteWidth;
	image.BitsPerPixel = bits;
	image.Resolution = resolution;
	image.Image = pixels;
	return image;
}

unsigned char pixels[64];

TEST(ImageDataInputTest, ValidationTexts)
{
	struct TCase {
		CZeltImage Image;
		const char* Identifier;
		const wchar_t* Text;
	};
	const TCase cases[] = {
		{recordOf(1, 10, 10, 8, 0, pixels), "ERR_BAD_ARGUMENT", L"CZeltImage::ImageWidth is invalid."},
		{recordOf(10, 1, 10, 8, 0, pixels), "ERR_BAD_ARGUMENT", L"CZeltImage::ImageHeight is invalid."},
		{recordOf(10, 10, 10, 16, 0, pixels), "ERR_BAD_ARGUMENT", L"CZeltImage::BitsPerPixel is invalid."},
		{recordOf(10, 10, 29, 24, 0, pixels), "ERR_BAD_ARGUMENT", L"CZeltImage::ImageByteWidth is invalid."},
		{recordOf(10, 10, 1, 1, 0, pixels), "ERR_BAD_ARGUMENT", L"CZeltImage::ImageByteWidth is invalid."},
		// The row length of a huge width must not wrap around into a small number.
		{recordOf(0x40000000, 10, 8, 32, 0, pixels), "ERR_BAD_ARGUMENT", L"CZeltImage::ImageByteWidth is invalid."},
		{recordOf(10, 10, 10, 8, -1, pixels), "ERR_BAD_ARGUMENT", L"CZeltImage::Resolution is invalid."},
		{recordOf(10, 10, 10, 8, 0, nullptr), "ERR_BAD_POINTER", L"CZeltImage::Image is null."},
	};
	for (const TCase& c : cases) {
		EXPECT_CHECK_ERROR(ValidateZeltImage(&c.Image), c.Identifier, c.Text);
	}
	EXPECT_CHECK_ERROR(ValidateZeltImage(nullptr), "ERR_BAD_POINTER", L"Pointer to image is null.");
	alignas(8) char storage[sizeof(CZeltImage) + 8] = {};
	EXPECT_CHECK_ERROR(ValidateZeltImage(reinterpret_cast<const CZeltImage*>(storage + 2)), "ERR_BAD_POINTER",
					   L"Image header is misaligned.");
	const CZeltImage fine[] = {recordOf(10, 10, 30, 24, 0, pixels), recordOf(10, 10, 2, 1, 0, pixels),
							   recordOf(10, 10, 40, 32, 0, pixels)};
	for (const CZeltImage& image : fine) {
		EXPECT_FALSE(ModelTest::Catch([&] { ValidateZeltImage(&image); }).Thrown);
	}
	const CZeltImage wide = recordOf(10, 10, 40, 32, 0, pixels);
	EXPECT_CHECK_ERROR(PrecheckZeltImage(&wide, true), "ERR_BAD_ARGUMENT", L"B/W image is invalid for this function.");
	const CZeltImage flat = recordOf(10, 0, 40, 32, 0, pixels);
	EXPECT_CHECK_ERROR(PrecheckZeltImage(&flat, false), "ERR_BAD_ARGUMENT", L"Image size must be greater the zero");
	EXPECT_CHECK_ERROR(PrecheckZeltImage(nullptr, false), "ERR_BAD_ARGUMENT", L"`image` argument is null.");
}

TEST(ImageDataInputTest, ResolutionAndRegion)
{
	struct TCase {
		int Width;
		int Resolution;
		int Source;
		int Expected;
		int ExpectedSource;
	};
	const TCase cases[] = {
		{1000, 0, RS_Page, 200, RS_Page}, {1005, 0, RS_Page, 210, RS_Page},		 {1000, 0, RS_Barcode, 340, RS_Barcode},
		{1000, 5, RS_Page, 10, RS_Given}, {1000, 3000, RS_Page, 1500, RS_Given}, {1000, 300, RS_Barcode, 300, RS_Given},
	};
	std::vector<unsigned char> page(1005 * 2);
	for (const TCase& c : cases) {
		const CZeltImage image = recordOf(c.Width, 2, c.Width, 8, c.Resolution, page.data());
		CImageDataInput input(&image, c.Source);
		EXPECT_EQ(input.Resolution(), c.Expected);
		EXPECT_EQ(input.ResolutionSource(), c.ExpectedSource);
		ASSERT_EQ(input.Region().Size(), 1);
		EXPECT_EQ(input.Region()[0], CRect(0, 0, c.Width, 2));
	}
	CImageResolution estimated;
	estimated.Set(200, RS_Page);
	estimated.UpdateForImageSize(500, 1000);
	EXPECT_EQ(estimated.Resolution(), 100);
	CImageResolution given;
	given.Set(300, RS_Given);
	given.UpdateForImageSize(500, 1000);
	EXPECT_EQ(given.Resolution(), 300);

	const CZeltImage image = recordOf(100, 50, 100, 8, 0, page.data());
	CImageDataInput input(&image, RS_Page);
	const CRect edge[] = {{0, 0, 100, 50}};
	input.SetRegion(1, edge);
	const CRect beyond[] = {{0, 0, 101, 50}};
	EXPECT_CHECK_ERROR(input.SetRegion(1, beyond), "ERR_BAD_ARGUMENT", L"Region rect is invalid.");
	EXPECT_CHECK_ERROR(input.SetRegion(-1, edge), "ERR_BAD_ARGUMENT", L"Region length is invalid.");
	EXPECT_CHECK_ERROR(input.SetRegion(1, nullptr), "ERR_BAD_POINTER", L"Pointer to region rects is null.");
	input.SetRegion(0, nullptr);
	EXPECT_TRUE(input.Region().IsEmpty());
	const CRect two[] = {{0, 0, 10, 10}, {5, 5, 20, 20}};
	input.SetRegion(2, two);
	EXPECT_EQ(input.Region().Size(), 3);
}

TEST(ImageDataInputTest, ProcessingFlags)
{
	CProcessingFlags flags;
	flags.Set(0x400);
	flags.AdjustForLanguages(false);
	EXPECT_EQ(flags.Value(), 0x400u);
	flags.Set(0x410);
	flags.AdjustForLanguages(false);
	EXPECT_EQ(flags.Value(), 0x10u);
	flags.Set(0x500);
	flags.AdjustForLanguages(true);
	EXPECT_EQ(flags.Value(), 0x110u);
	flags.Set(0x500);
	flags.AdjustForBusinessCard(true);
	EXPECT_EQ(flags.Value(), 0x50u);
}

TEST(ImageTransformationInfoTest, DeskewRoundTripAndRounding)
{
	CImageTransformationInfo info;
	CPoint unchanged(-5, 7000);
	info.DeskewPoint(unchanged);
	EXPECT_EQ(unchanged, CPoint(-5, 7000));

	info.PageWidth = info.DeskewedWidth = 1000;
	info.PageHeight = info.DeskewedHeight = 1000;
	info.SkewNumerator = 1;
	info.SkewDenominator = 10;
	CPoint p(100, 100);
	info.DeskewPoint(p);
	EXPECT_EQ(p, CPoint(109, 90));
	info.UndeskewPoint(p);
	EXPECT_EQ(p, CPoint(100, 100));

	EXPECT_EQ(RoundedDivide(-5, 2), -2);
	EXPECT_EQ(RoundedDivide(5, 2), 3);
	EXPECT_EQ(RoundedDivide(-7, 2), -3);
	EXPECT_EQ(RoundedDivide(7000000000LL, 7), 1000000000);
}

TEST(ImageTransformationInfoTest, RotationsAndRegions)
{
	CImageTransformationInfo info;
	info.SourceWidth = 400;
	info.SourceHeight = 300;
	for (int code = 0; code < 4; code++) {
		info.RotationCode = code;
		CRect r(10, 20, 50, 60);
		info.RotateRect(r);
		if (code == 1) {
			EXPECT_EQ(r, CRect(240, 10, 280, 50));
		}
		info.UnrotateRect(r);
		EXPECT_EQ(r, CRect(10, 20, 50, 60));
		CPoint p(17, 33);
		info.MapPoint(p);
		info.UnmapPoint(p);
		EXPECT_EQ(p, CPoint(17, 33));
	}
	info.RotationCode = 4;
	CPoint p(1, 1);
	EXPECT_INTERNAL_ERROR(info.RotatePoint(p));

	info.RotationCode = 0;
	CRectRegion region;
	region.Rects().Add(CRect(0, 0, 10, 10));
	region.Rects().Add(CRect(5, 5, 20, 20));
	info.UndeskewRegion(region);
	EXPECT_TRUE(region.IsNormalized());
	EXPECT_EQ(region.Size(), 3);
}

class COutputImageTest : public ::testing::Test {
protected:
	void SetUp() override { EngineTest::ResetAllocator(); }

	// Runs the writer in a call frame and gives a copy of the buffer it left.
	template <class TWrite> std::vector<unsigned char> written(TWrite write, int* result = nullptr)
	{
		EngineTest::CTestSession session;
		void* buffer = nullptr;
		int size = 0;
		const int code = RunInCallFrame(session.Get(), "Test", [&] {
			COutputBufferHolder holder;
			write(holder);
			size = holder.Size();
			buffer = holder.Detach();
		});
		if (result != nullptr) {
			*result = code;
		}
		std::vector<unsigned char> copy;
		if (buffer != nullptr) {
			const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
			copy.assign(bytes, bytes + size);
			// The record's pointer must point behind itself in the same buffer.
			const CZeltImage* record = static_cast<const CZeltImage*>(buffer);
			EXPECT_EQ(static_cast<const unsigned char*>(record->Image), bytes + sizeof(CZeltImage));
			PavoFreeMemory(session.Get(), buffer);
		}
		return copy;
	}
};

TEST_F(COutputImageTest, PaddedRows)
{
	EXPECT_EQ(PaddedOutputRowLength(33, 1), 8);
	EXPECT_EQ(PaddedOutputRowLength(32, 1), 4);
	EXPECT_EQ(PaddedOutputRowLength(5, 8), 8);
	EXPECT_EQ(PaddedOutputRowLength(5, 24), 16);
	EXPECT_INTERNAL_ERROR(PaddedOutputRowLength(5, 32));

	unsigned char source[2 * 6];
	for (int i = 0; i < 12; i++) {
		source[i] = static_cast<unsigned char>(i + 1);
	}
	const CZeltImage record = recordOf(5, 2, 6, 8, 72, source);
	const std::vector<unsigned char> out = written([&](COutputBufferHolder& h) { COutputZeltImage(record).Export(h); });
	ASSERT_EQ(out.size(), sizeof(CZeltImage) + 16);
	const CZeltImage* header = reinterpret_cast<const CZeltImage*>(out.data());
	EXPECT_EQ(header->ImageByteWidth, 8);
	EXPECT_EQ(header->Resolution, 72);
	const unsigned char expected[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
	EXPECT_EQ(0, std::memcmp(out.data() + sizeof(CZeltImage), expected, 16));

	const CZeltImage deep = recordOf(5, 2, 20, 32, 0, source);
	int code = 0;
	EXPECT_TRUE(written([&](COutputBufferHolder& h) { COutputZeltImage(deep).Export(h); }, &code).empty());
	EXPECT_EQ(code, 6);
	EXPECT_EQ(EngineTest::Allocator().Live.size(), 0u);
}

TEST_F(COutputImageTest, BinaryImageBitsAreWhiteForPaper)
{
	const TRleRun rows[] = {{1, 3}, RleTerminator(), RleTerminator()};
	const CRleImage image = CRleImage::FromRows(rows, 2, 33);
	const std::vector<unsigned char> out =
		written([&](COutputBufferHolder& h) { WriteBinaryImageToBuffer(image, 0, h); });
	ASSERT_EQ(out.size(), sizeof(CZeltImage) + 16);
	const CZeltImage* header = reinterpret_cast<const CZeltImage*>(out.data());
	EXPECT_EQ(header->BitsPerPixel, 1);
	EXPECT_EQ(header->Resolution, 0);
	const unsigned char expected[16] = {0x9F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
										0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
	EXPECT_EQ(0, std::memcmp(out.data() + sizeof(CZeltImage), expected, 16));
}

TEST_F(COutputImageTest, TransformationRecord)
{
	CImageTransformationInfo info;
	EngineTest::CTestSession session;
	int record[2] = {-1, -1};
	RunInCallFrame(session.Get(), "Test", [&] {
		COutputBufferHolder holder;
		info.WriteToBuffer(holder);
		std::memcpy(record, holder.Buffer(), sizeof(record));
	});
	EXPECT_EQ(record[0], 0);
	EXPECT_EQ(record[1], 1);
}

} // namespace
