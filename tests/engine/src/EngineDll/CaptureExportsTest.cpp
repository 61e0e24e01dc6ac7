#include "../../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace EngineTest;

namespace {

struct TPhoto {
	std::vector<unsigned char> Pixels;
	CZeltImage Record{};

	TPhoto(int width, int height, int bits)
	{
		Record.ImageWidth = width;
		Record.ImageHeight = height;
		Record.BitsPerPixel = bits;
		Record.ImageByteWidth = ((width * bits + 7) / 8 + 3) / 4 * 4;
		Record.Resolution = 150;
		Pixels.assign(static_cast<size_t>(Record.ImageByteWidth) * height, 60);
		Record.Image = Pixels.data();
	}

	// A bright upright sheet between the given columns and rows.
	void Sheet(int left, int top, int right, int bottom)
	{
		const int step = Record.BitsPerPixel / 8;
		for (int y = top; y < bottom; y++) {
			for (int x = left * step; x < right * step; x++) {
				Pixels[static_cast<size_t>(y) * Record.ImageByteWidth + x] = 225;
			}
		}
	}
};

class CaptureExportsTest : public ::testing::Test {
protected:
	void SetUp() override { ResetAllocator(); }
	void TearDown() override
	{
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees) << "every block taken from the caller goes back";
		EXPECT_EQ(0, Allocator().BadFrees);
	}
};

} // namespace

TEST_F(CaptureExportsTest, ArgumentChecks)
{
	CTestSession session;
	TPhoto grey(64, 48, 8);
	TPhoto bilevel(64, 48, 1);
	CZeltImage empty = grey.Record;
	empty.ImageHeight = 0;
	int quad[8] = {1, 1, 1, 1, 1, 1, 1, 1};
	const int swapped[8] = {50, 0, 0, 0, 0, 40, 50, 40};
	const int valid[8] = {0, 0, 50, 0, 0, 40, 50, 40};
	CZeltImage* out = reinterpret_cast<CZeltImage*>(&out);
	struct TCase {
		const CZeltImage* Image;
		int* Quad;
		const wchar_t* Text;
	} detect[] = {
		{nullptr, quad, L"`image` argument is null."},
		{&empty, quad, L"Image size must be greater the zero"},
		{&bilevel.Record, quad, L"B/W image is invalid for this function."},
		{&grey.Record, nullptr, L"`documentQuadrangle` argument is null."},
	};
	for (const TCase& c : detect) {
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoDetectDocumentEdges(session, c.Image, c.Quad, nullptr));
		EXPECT_EQ(std::wstring(c.Text), session.LastError());
	}
	struct TCropCase {
		const CZeltImage* Image;
		const int* Quad;
		bool NullOut;
		const wchar_t* Text;
	} crop[] = {
		{nullptr, valid, false, L"`image` argument is null."},
		{&bilevel.Record, valid, false, L"B/W image is invalid for this function."},
		{&grey.Record, nullptr, false, L"`documentQuadrangle` argument is null."},
		{&grey.Record, valid, true, L"`preprocessedImageBuff` argument is null."},
		{&grey.Record, swapped, false, L"`documentQuadrangle` invalid for operation."},
	};
	for (const TCropCase& c : crop) {
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoCropImage(session, c.Image, c.Quad, c.NullOut ? nullptr : &out));
		EXPECT_EQ(std::wstring(c.Text), session.LastError());
		EXPECT_EQ(reinterpret_cast<CZeltImage*>(&out), out) << "outputs stay untouched";
	}
}

TEST_F(CaptureExportsTest, CornersAndCrops)
{
	CTestSession session;
	struct TCase {
		int Width, Height, Bits;
		bool Sheet;
	} cases[] = {{400, 300, 8, true}, {300, 400, 24, true}, {400, 300, 24, false}, {30, 2, 8, false}};
	for (const TCase& c : cases) {
		TPhoto photo(c.Width, c.Height, c.Bits);
		if (c.Sheet) {
			photo.Sheet(c.Width / 5, c.Height / 5, c.Width * 4 / 5, c.Height * 4 / 5);
		}
		int quad[8] = {};
		unsigned char found = 7;
		ASSERT_EQ(PAVO_RESULT_OK, PavoDetectDocumentEdges(session, &photo.Record, quad, &found));
		EXPECT_EQ(c.Sheet ? 1 : 0, found) << c.Width << "x" << c.Height;
		if (c.Sheet) {
			const int expected[8] = {c.Width / 5, c.Height / 5,		c.Width * 4 / 5, c.Height / 5,
									 c.Width / 5, c.Height * 4 / 5, c.Width * 4 / 5, c.Height * 4 / 5};
			for (int i = 0; i < 8; i++) {
				EXPECT_NEAR(expected[i], quad[i], 0.02 * std::max(c.Width, c.Height)) << i;
			}
		} else {
			const int whole[8] = {0, 0, c.Width - 1, 0, 0, c.Height - 1, c.Width - 1, c.Height - 1};
			EXPECT_TRUE(std::equal(quad, quad + 8, whole));
		}
		// A null found flag still gives the quadrangle.
		int again[8] = {};
		ASSERT_EQ(PAVO_RESULT_OK, PavoDetectDocumentEdges(session, &photo.Record, again, nullptr));
		EXPECT_TRUE(std::equal(quad, quad + 8, again));

		if (c.Sheet) {
			CZeltImage* out = nullptr;
			ASSERT_EQ(PAVO_RESULT_OK, PavoCropImage(session, &photo.Record, quad, &out)) << session.LastError().c_str();
			ASSERT_NE(nullptr, out);
			EXPECT_EQ(8, out->BitsPerPixel);
			EXPECT_EQ(0, out->ImageByteWidth % 4);
			EXPECT_NEAR(c.Width * 3 / 5, out->ImageWidth, 0.03 * c.Width);
			EXPECT_NEAR(c.Height * 3 / 5, out->ImageHeight, 0.03 * c.Height);
			// The middle of the crop is the sheet.
			const unsigned char* middle = static_cast<const unsigned char*>(out->Image) +
										  static_cast<size_t>(out->ImageHeight / 2) * out->ImageByteWidth +
										  out->ImageWidth / 2;
			EXPECT_EQ(225, *middle);
			EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, out));
		}
	}
}

TEST_F(CaptureExportsTest, RefusedResultBufferFreesEverything)
{
	CTestSession session;
	TPhoto photo(200, 150, 24);
	const int quad[8] = {20, 20, 180, 20, 20, 130, 180, 130};
	CZeltImage* out = nullptr;
	Allocator().FailAt = static_cast<int>(Allocator().Sizes.size()) + 1;
	Allocator().FailFrom = Allocator().FailAt;
	EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, PavoCropImage(session, &photo.Record, quad, &out));
	EXPECT_EQ(nullptr, out);
	Allocator().FailAt = 0;
	Allocator().FailFrom = 0;
	// A quadrangle in order but too thin for a crop.
	const int thin[8] = {10, 10, 11, 10, 10, 11, 11, 11};
	EXPECT_EQ(PAVO_RESULT_OK, PavoCropImage(session, &photo.Record, thin, &out));
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, out));
}

TEST_F(CaptureExportsTest, FrameQualityCodesAndTexts)
{
	CTestSession session;
	TPhoto grey(120, 100, 8);
	grey.Sheet(30, 20, 90, 80);
	TPhoto colour(120, 100, 24);
	int quality = 77;
	struct TCase {
		const CZeltImage* Image;
		int Percentile, Sparse, Border;
		bool NullQuality;
		int Code;
		const wchar_t* Text;
	} cases[] = {
		{ nullptr, 10, 1, 0, false, PAVO_RESULT_INVALID_ARGUMENTS, L"`image` argument is null." },
		{ &grey.Record, -1, 1, 0, false, PAVO_RESULT_INVALID_ARGUMENTS, L"`percentile` argument is invalid." },
		{ &grey.Record, 1001, 1, 0, false, PAVO_RESULT_INVALID_ARGUMENTS, L"`percentile` argument is invalid." },
		{ &grey.Record, 10, 0, 0, false, PAVO_RESULT_INVALID_ARGUMENTS, L"`sparse` argument is invalid." },
		{ &grey.Record, 10, 1, 101, false, PAVO_RESULT_INVALID_ARGUMENTS, L"`borderPercent` argument is invalid." },
		{ &grey.Record, 10, 1, 0, true, PAVO_RESULT_INVALID_ARGUMENTS, L"`quality` argument is null." },
		{ &colour.Record, 10, 1, 0, false, PAVO_RESULT_INTERNAL_ERROR, nullptr },
	};
	for (const TCase& c : cases) {
		EXPECT_EQ(c.Code, PavoFrameQuality(session, c.Image, c.Percentile, c.Sparse, c.Border,
							  c.NullQuality ? nullptr : &quality));
		if (c.Text != nullptr) {
			EXPECT_EQ(std::wstring(c.Text), session.LastError());
		}
		EXPECT_EQ(77, quality) << "written only on success";
	}
	ASSERT_EQ(PAVO_RESULT_OK, PavoFrameQuality(session, &grey.Record, 10, 1, 0, &quality));
	EXPECT_GT(quality, 100);
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltFrameQuality(&grey.Record, 10, 1, 0, &quality));

	// The NV21 frame is measured on its luma plane, over the rectangle only.
	std::vector<unsigned char> frameBytes(120 * 100 + 120 * 50, 128);
	for (int y = 0; y < 100; y++) {
		for (int x = 0; x < 120; x++) {
			frameBytes[y * 120 + x] = grey.Pixels[static_cast<size_t>(y) * grey.Record.ImageByteWidth + x];
		}
	}
	const CNV21Image frame{ 120, 100, 150, frameBytes.data(), 0 };
	const TPavoRect inside = { 35, 25, 85, 75 };
	const TPavoRect crossing = { 10, 10, 110, 90 };
	const TPavoRect bad = { 10, 10, 10, 90 };
	int nv21Quality = 0;
	ASSERT_EQ(PAVO_RESULT_OK, PavoFrameQualityNv21(session, &frame, 10, 1, &inside, &nv21Quality));
	EXPECT_EQ(-1, nv21Quality) << "the inside of the sheet is flat";
	ASSERT_EQ(PAVO_RESULT_OK, PavoFrameQualityNv21(session, &frame, 10, 1, &crossing, &nv21Quality));
	EXPECT_GT(nv21Quality, 100);
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoFrameQualityNv21(session, &frame, 10, 1, &bad, &nv21Quality));
	EXPECT_EQ(std::wstring(L"`textRect` argument is invalid."), session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoFrameQualityNv21(session, &frame, 10, 1, nullptr, &nv21Quality));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoFrameQualityNv21(session, &frame, 10, 1, &inside, nullptr));
	EXPECT_EQ(std::wstring(L"`quality` argument is null."), session.LastError());
}
