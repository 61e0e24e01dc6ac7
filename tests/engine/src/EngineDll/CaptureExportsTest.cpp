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
		{nullptr, 10, 1, 0, false, PAVO_RESULT_INVALID_ARGUMENTS, L"`image` argument is null."},
		{&grey.Record, -1, 1, 0, false, PAVO_RESULT_INVALID_ARGUMENTS, L"`percentile` argument is invalid."},
		{&grey.Record, 1001, 1, 0, false, PAVO_RESULT_INVALID_ARGUMENTS, L"`percentile` argument is invalid."},
		{&grey.Record, 10, 0, 0, false, PAVO_RESULT_INVALID_ARGUMENTS, L"`sparse` argument is invalid."},
		{&grey.Record, 10, 1, 101, false, PAVO_RESULT_INVALID_ARGUMENTS, L"`borderPercent` argument is invalid."},
		{&grey.Record, 10, 1, 0, true, PAVO_RESULT_INVALID_ARGUMENTS, L"`quality` argument is null."},
		{&colour.Record, 10, 1, 0, false, PAVO_RESULT_INTERNAL_ERROR, nullptr},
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
	const CNV21Image frame{120, 100, 150, frameBytes.data(), 0};
	const TPavoRect inside = {35, 25, 85, 75};
	const TPavoRect crossing = {10, 10, 110, 90};
	const TPavoRect bad = {10, 10, 10, 90};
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

namespace {

// A textured NV21 frame (grey chroma): random grey rectangles of a scene seen moved by (dx, dy).
std::vector<unsigned char> texturedFrame(int width, int height, int dx, int dy)
{
	std::vector<unsigned char> bytes(
		static_cast<size_t>(width) * height + static_cast<size_t>(width) * ((height + 1) / 2), 128);
	unsigned state = 12345;
	auto next = [&state] {
		state = state * 1103515245u + 12345u;
		return static_cast<int>(state >> 8);
	};
	std::vector<unsigned char> scene(static_cast<size_t>(width + 200) * (height + 200), 128);
	for (int i = 0; i < (width + 200) * (height + 200) / 600; i++) {
		const int left = next() % (width + 200);
		const int top = next() % (height + 200);
		const int w = 4 + next() % 30;
		const int h = 4 + next() % 30;
		const unsigned char level = static_cast<unsigned char>(next() % 256);
		for (int y = top; y < std::min(height + 200, top + h); y++) {
			for (int x = left; x < std::min(width + 200, left + w); x++) {
				scene[static_cast<size_t>(y) * (width + 200) + x] = level;
			}
		}
	}
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			bytes[static_cast<size_t>(y) * width + x] =
				scene[static_cast<size_t>(y - dy + 100) * (width + 200) + x - dx + 100];
		}
	}
	return bytes;
}

// One text area with one translation segment, in the caller's picture.
struct TArea {
	TPavoTranslationSegment Segment{};
	TPavoTextAreaOnPhoto Area{};
	TPavoTextAreaOnPhoto* Pointer = &Area;
	TPavoTextAreasOnPhoto Buffer{1, &Pointer};

	TArea(int left, int top, int right, int bottom)
	{
		const TPavoPoint corners[4] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
		std::copy(corners, corners + 4, Area.Quadrangle);
		// Segment corners: top-left, top-right, bottom-left, bottom-right.
		const TPavoPoint segment[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
		std::copy(segment, segment + 4, Segment.Quadrangle);
		Segment.BaselineStart = {left, bottom - 2};
		Segment.BaselineEnd = {right, bottom - 2};
		Segment.SmallLetterHeight = 9;
		Area.SegmentCount = 1;
		Area.Segments = &Segment;
	}
	void Offset(int dx, int dy)
	{
		for (TPavoPoint& p : Area.Quadrangle) {
			p = {p.X + dx, p.Y + dy};
		}
		for (TPavoPoint& p : Segment.Quadrangle) {
			p = {p.X + dx, p.Y + dy};
		}
	}
};

} // namespace

TEST_F(CaptureExportsTest, MotionArgumentChecks)
{
	CTestSession session;
	TPhoto grey(64, 64, 8);
	TPhoto colour(64, 64, 24);
	CZeltImage flat = grey.Record;
	flat.ImageHeight = 0;
	TPavoQuadrangleList list = {0, nullptr};
	int corrected = 5;
	struct TCase {
		const CZeltImage* Image;
		const CZeltImage* Reference;
		TPavoQuadrangleList* List;
		int* Corrected;
		const wchar_t* Text;
	} cases[] = {
		{nullptr, &grey.Record, &list, &corrected, L"`image` argument is null."},
		{&flat, &grey.Record, &list, &corrected, L"Image size must be greater the zero"},
		{&grey.Record, nullptr, &list, &corrected, L"`reference` argument is null."},
		{&colour.Record, nullptr, &list, &corrected, L"`reference` argument is null."},
		{&grey.Record, &flat, &list, &corrected, L"Image size must be greater the zero"},
		{&grey.Record, &colour.Record, &list, &corrected, L"Only gray images are supported."},
		{&grey.Record, &grey.Record, nullptr, &corrected, L"`quadrangles` argument is null."},
		{&grey.Record, &grey.Record, &list, nullptr, L"`corrected` argument is null."},
	};
	for (const TCase& c : cases) {
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
				  PavoMotionCorrection(session, c.Image, c.Reference, c.List, c.Corrected));
		EXPECT_EQ(std::wstring(c.Text), session.LastError());
	}
	EXPECT_EQ(5, corrected);
	// An empty list is corrected without looking further.
	ASSERT_EQ(PAVO_RESULT_OK, PavoMotionCorrection(session, &grey.Record, &grey.Record, &list, &corrected));
	EXPECT_EQ(1, corrected);

	std::vector<unsigned char> bytes = texturedFrame(64, 64, 0, 0);
	const CNV21Image frame{64, 64, 150, bytes.data(), 0};
	TArea area(10, 10, 50, 20);
	TPavoMotionCorrectionContext* context = nullptr;
	int shift = 3;
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
			  PavoMotionCorrectionNv21(session, &frame, nullptr, &area.Buffer, &corrected));
	EXPECT_EQ(std::wstring(L"`reference` argument is null."), session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoMotionCorrectionNv21(session, &frame, &frame, nullptr, &corrected));
	EXPECT_EQ(std::wstring(L"`zeltTextAreas` argument is null."), session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
			  PavoMotionCorrectionWithContextNv21(session, &frame, nullptr, &area.Buffer, &context, 0, &corrected));
	EXPECT_EQ(std::wstring(L"`reference` argument is null while context is not defined."), session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
			  PavoMotionCorrectionWithContextNv21(session, &frame, &frame, &area.Buffer, nullptr, 0, &corrected));
	EXPECT_EQ(std::wstring(L"`context` argument is null."), session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoMotionCorrectionSetCurrentImageAsNewReference(session, nullptr));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoMotionCorrectionFreeContext(session, nullptr));
	EXPECT_EQ(std::wstring(L"`context` argument is null."), session.LastError());
	// A null handle has nothing to re-base: internal error; nothing to free: success.
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, PavoMotionCorrectionSetCurrentImageAsNewReference(session, &context));
	EXPECT_EQ(PAVO_RESULT_OK, PavoMotionCorrectionFreeContext(session, &context));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoFastMotionEstimation(session, &grey.Record, nullptr, &shift, &shift));
	EXPECT_EQ(std::wstring(L"`reference` argument is null."), session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
			  PavoFastMotionEstimation(session, &grey.Record, &grey.Record, nullptr, &shift));
	EXPECT_EQ(std::wstring(L"`horizontalShift` argument is null."), session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoFastMotionEstimationNv21(session, &frame, &frame, &shift, nullptr));
	EXPECT_EQ(std::wstring(L"`verticalShift` argument is null."), session.LastError());
	EXPECT_EQ(3, shift);
	// Frames of different sizes reach the estimate: internal error.
	std::vector<unsigned char> other = texturedFrame(80, 64, 0, 0);
	const CNV21Image wide{80, 64, 150, other.data(), 0};
	EXPECT_EQ(PAVO_RESULT_INTERNAL_ERROR, PavoFastMotionEstimationNv21(session, &frame, &wide, &shift, &shift));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltFastMotionEstimationNv21(&frame, &frame, &shift, &shift));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltMotionCorrectionFreeContext(&context));
}

TEST_F(CaptureExportsTest, FastEstimatesOfShiftedFrames)
{
	CTestSession session;
	std::vector<unsigned char> reference = texturedFrame(320, 240, 0, 0);
	std::vector<unsigned char> current = texturedFrame(320, 240, 7, -3);
	const CNV21Image referenceFrame{320, 240, 150, reference.data(), 1};
	const CNV21Image currentFrame{320, 240, 150, current.data(), 3};
	int dx = 0;
	int dy = 0;
	ASSERT_EQ(PAVO_RESULT_OK, PavoFastMotionEstimationNv21(session, &currentFrame, &referenceFrame, &dx, &dy));
	EXPECT_EQ(7, dx) << "in the sensor's axes, whatever the rotation codes";
	EXPECT_EQ(-3, dy);
	const CZeltImage image{320, 240, 320, 8, 150, current.data()};
	const CZeltImage referenceImage{320, 240, 320, 8, 150, reference.data()};
	ASSERT_EQ(PAVO_RESULT_OK, PavoFastMotionEstimation(session, &image, &referenceImage, &dx, &dy));
	EXPECT_EQ(7, dx);
	EXPECT_EQ(-3, dy);
	// Too low to compare: both outputs are the smallest integer and the call succeeds.
	const CZeltImage low{320, 40, 320, 8, 150, current.data()};
	ASSERT_EQ(PAVO_RESULT_OK, PavoFastMotionEstimation(session, &low, &low, &dx, &dy));
	EXPECT_EQ(PAVO_MOTION_NOT_MEASURED, dx);
	EXPECT_EQ(PAVO_MOTION_NOT_MEASURED, dy);
}

TEST_F(CaptureExportsTest, TextAreasFollowTheCamera)
{
	CTestSession session;
	std::vector<unsigned char> reference = texturedFrame(320, 240, 0, 0);
	std::vector<unsigned char> current = texturedFrame(320, 240, 6, -4);
	// Orientation 1: the picture is the sensor image turned a quarter clockwise (240 x 320); a sensor move
	// of (6, -4) moves the picture by (4, 6).
	const CNV21Image referenceFrame{320, 240, 150, reference.data(), 1};
	const CNV21Image currentFrame{320, 240, 150, current.data(), 1};
	TArea area(40, 60, 200, 120);
	int corrected = 0;
	ASSERT_EQ(PAVO_RESULT_OK,
			  PavoMotionCorrectionNv21(session, &currentFrame, &referenceFrame, &area.Buffer, &corrected));
	EXPECT_EQ(1, corrected);
	const TPavoPoint expected[4] = {{44, 126}, {44, 66}, {204, 66}, {204, 126}};
	for (int k = 0; k < 4; k++) {
		EXPECT_NEAR(expected[k].X, area.Area.Quadrangle[k].X, 1) << k;
		EXPECT_NEAR(expected[k].Y, area.Area.Quadrangle[k].Y, 1) << k;
	}
	EXPECT_NEAR(44, area.Segment.Quadrangle[0].X, 1);
	EXPECT_NEAR(66, area.Segment.Quadrangle[0].Y, 1);
	EXPECT_NEAR(124, area.Segment.BaselineStart.Y, 1);
	EXPECT_EQ(9, area.Segment.SmallLetterHeight) << "the height sides keep their length";

	// With a context: the first call stores the areas, later calls start from the stored geometry.
	TPavoMotionCorrectionContext* context = nullptr;
	TArea tracked(40, 60, 200, 120);
	ASSERT_EQ(PAVO_RESULT_OK, PavoMotionCorrectionWithContextNv21(session, &currentFrame, &referenceFrame,
																  &tracked.Buffer, &context, 0, &corrected));
	ASSERT_NE(nullptr, context);
	EXPECT_EQ(1, corrected);
	EXPECT_NEAR(44, tracked.Area.Quadrangle[1].X, 1);
	// The caller moves the areas; the next call without a reference gives the same answer.
	tracked.Offset(50, 50);
	ASSERT_EQ(PAVO_RESULT_OK, PavoMotionCorrectionWithContextNv21(session, &currentFrame, nullptr, &tracked.Buffer,
																  &context, 0, &corrected));
	EXPECT_NEAR(44, tracked.Area.Quadrangle[1].X, 1);
	EXPECT_NEAR(66, tracked.Area.Quadrangle[1].Y, 1);
	// More areas than stored: internal error, the areas untouched.
	TPavoTranslationSegment extra[2] = {tracked.Segment, tracked.Segment};
	tracked.Area.Segments = extra;
	tracked.Area.SegmentCount = 2;
	const TPavoPoint before = tracked.Area.Quadrangle[1];
	EXPECT_EQ(
		PAVO_RESULT_INTERNAL_ERROR,
		PavoMotionCorrectionWithContextNv21(session, &currentFrame, nullptr, &tracked.Buffer, &context, 0, &corrected));
	EXPECT_EQ(before.X, tracked.Area.Quadrangle[1].X);
	EXPECT_EQ(0, corrected);
	// After a re-base on the current frame, the next call stores what it gets and finds no motion.
	ASSERT_EQ(PAVO_RESULT_OK, PavoMotionCorrectionSetCurrentImageAsNewReference(session, &context));
	TArea fresh(30, 50, 190, 110);
	ASSERT_EQ(PAVO_RESULT_OK, PavoMotionCorrectionWithContextNv21(session, &currentFrame, nullptr, &fresh.Buffer,
																  &context, 0, &corrected));
	EXPECT_EQ(1, corrected);
	EXPECT_EQ(30, fresh.Area.Quadrangle[1].X);
	EXPECT_EQ(50, fresh.Area.Quadrangle[1].Y);
	ASSERT_EQ(PAVO_RESULT_OK, PavoMotionCorrectionFreeContext(session, &context));
	EXPECT_EQ(nullptr, context);

	// No areas: nothing is created.
	TPavoTextAreasOnPhoto none = {0, nullptr};
	ASSERT_EQ(PAVO_RESULT_OK, PavoMotionCorrectionWithContextNv21(session, &currentFrame, &referenceFrame, &none,
																  &context, 0, &corrected));
	EXPECT_EQ(1, corrected);
	EXPECT_EQ(nullptr, context);
}

TEST_F(CaptureExportsTest, ColoursOfTextAreas)
{
	CTestSession session;
	// Dark blue text strokes on a light yellow label, on a grey photo.
	TPhoto photo(200, 100, 24);
	const unsigned char label[3] = {120, 230, 240};
	const unsigned char ink[3] = {140, 20, 10};
	for (int y = 20; y < 60; y++) {
		for (int x = 20; x < 180; x++) {
			const bool stroke = (x / 6) % 3 == 0 && y >= 30 && y < 50;
			std::copy(stroke ? ink : label, (stroke ? ink : label) + 3,
					  photo.Pixels.begin() + static_cast<size_t>(y) * photo.Record.ImageByteWidth + 3 * x);
		}
	}
	TArea area(20, 20, 180, 60);
	TPavoChar chars[2] = {};
	TPavoTextLine line{};
	line.Chars = chars;
	line.CharCount = 2;
	area.Area.Line = &line;
	area.Area.LineCount = 1;
	ASSERT_EQ(PAVO_RESULT_OK, PavoDetectColorInTextAreas(session, &photo.Record, &area.Buffer))
		<< session.LastError().c_str();
	// The colours come in 5-bit steps: compare each byte within one step.
	auto near = [](int colour, const unsigned char* bgr) {
		return std::abs((colour >> 16 & 255) - bgr[0]) <= 9 && std::abs((colour >> 8 & 255) - bgr[1]) <= 9 &&
			   std::abs((colour & 255) - bgr[2]) <= 9;
	};
	EXPECT_TRUE(near(chars[0].TextColor, ink)) << std::hex << chars[0].TextColor;
	EXPECT_TRUE(near(chars[1].BackgroundColor, label)) << std::hex << chars[1].BackgroundColor;
	EXPECT_TRUE(near(area.Segment.TextColor, ink)) << std::hex << area.Segment.TextColor;
	EXPECT_TRUE(near(area.Segment.BackgroundColor, label));
	// Light text on dark: the complements.
	area.Area.Inverted = 1;
	ASSERT_EQ(PAVO_RESULT_OK, PavoDetectColorInTextAreas(session, &photo.Record, &area.Buffer));
	EXPECT_EQ(~area.Segment.TextColor & 0xFFFFFF, ~chars[0].TextColor & 0xFFFFFF);
	const unsigned char complement[3] = {115, 235, 245};
	EXPECT_TRUE(near(chars[0].TextColor, complement)) << std::hex << chars[0].TextColor;
	// An area moved off the photo has no pixels: -1 (complemented: 0), and the call succeeds.
	area.Area.Inverted = 0;
	area.Offset(500, 0);
	ASSERT_EQ(PAVO_RESULT_OK, PavoDetectColorInTextAreas(session, &photo.Record, &area.Buffer));
	EXPECT_EQ(-1, area.Segment.TextColor);
	EXPECT_EQ(-1, chars[0].BackgroundColor);

	TPhoto bilevel(64, 64, 1);
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoDetectColorInTextAreas(session, &bilevel.Record, &area.Buffer));
	EXPECT_EQ(std::wstring(L"Only gray or color images are supported."), session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoDetectColorInTextAreas(session, &photo.Record, nullptr));
	EXPECT_EQ(std::wstring(L"`textAreas` argument is null."), session.LastError());
}

TEST_F(CaptureExportsTest, DegenerateCropQuadranglesFailInOrder)
{
	CTestSession session;
	TPhoto photo(200, 150, 8);
	// Corners in order but with no room for a crop, or with a perspective that admits no sheet.
	const int quadrangles[][8] = {
		{10, 10, 10, 10, 10, 10, 10, 10},
		{10, 10, 11, 10, 10, 10, 11, 10},
		{10, 10, 190, 10, 100, 11, 101, 11},
		{0, 0, 199, 0, 0, 149, 199, 149},
		{-100000, -100000, 100000, -100000, -100000, 100000, 100000, 100000},
	};
	for (const auto& quadrangle : quadrangles) {
		CZeltImage* out = nullptr;
		const int code = PavoCropImage(session, &photo.Record, quadrangle, &out);
		EXPECT_TRUE(code == PAVO_RESULT_OK || code == PAVO_RESULT_INVALID_ARGUMENTS ||
					code == PAVO_RESULT_INTERNAL_ERROR)
			<< code;
		if (code == PAVO_RESULT_OK) {
			ASSERT_NE(nullptr, out);
			EXPECT_GT(out->ImageWidth, 0);
			EXPECT_GT(out->ImageHeight, 0);
			EXPECT_LE(static_cast<long long>(out->ImageWidth) * out->ImageHeight, 200LL * 150 * 4);
			EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, out));
		} else {
			EXPECT_EQ(nullptr, out);
			EXPECT_FALSE(session.LastError().empty());
		}
	}
}
