#include "DATestSupport.h"

#include <ZREmbed/DA/Core/HugeRLEImage.h>

using namespace DAEmbed_PAVO4;
using RleTest::TBitmap;
using Runs = std::vector<std::pair<int, int>>;

namespace {

CHugeRLEImage oneLine(const Runs& runs, int width)
{
	TBitmap bitmap(1, std::vector<bool>(width));
	for (const auto& run : runs) {
		for (int x = run.first; x < run.second; x++) {
			bitmap[0][x] = true;
		}
	}
	return DATest::PageImageOf(bitmap, width);
}

TEST(HugeRLEImageTest, FreshBodyAndEmptyLines)
{
	DATest::RunInAnalysis(300, [] {
		CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
		TRleRun* position = body->Init(2, 3, 10);
		EXPECT_TRUE(PAVO4::IsRleTerminator(body->Runs[0]));
		EXPECT_EQ(body->Runs + 1, position);
		for (int y = 0; y < 3; y++) {
			TRleRun* line = body->BeginLine();
			*line = PAVO4::RleTerminator();
			body->EndLine(line + 1);
		}
		CHugeRLEImage image;
		CHugeRLEImage::Attach(image, body);
		EXPECT_EQ(3, CHugeRLEImage::RunCount(image)) << "three empty lines: three end pairs after the sentinel";
		EXPECT_EQ(1, CHugeRLEImage::RunCountInLines(image, 1, 2));
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { CHugeRLEImage::RunCountInLines(image, 2, 1); }));
		CHugeRLEImage empty;
		EXPECT_EQ(0, CHugeRLEImage::RunCount(empty));
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { CHugeRLEImage::RunCountInLines(empty, 0, 1); }));
		// Growing past the initial capacity keeps the lines.
		CHugeRLEImageBuilder* grown = CHugeRLEImageBuilder::Create();
		grown->Init(0, 40, 100);
		for (int y = 0; y < 40; y++) {
			TRleRun* line = grown->BeginLine();
			line[0] = TRleRun{static_cast<int16_t>(y), static_cast<int16_t>(y + 2)};
			line[1] = PAVO4::RleTerminator();
			grown->EndLine(line + 2);
		}
		CHugeRLEImage big;
		CHugeRLEImage::Attach(big, grown);
		EXPECT_EQ((Runs{{39, 41}}), DATest::RunsOf(big, 39));
		EXPECT_EQ((Runs{{0, 2}}), DATest::RunsOf(big, 0));
	});
}

TEST(HugeRLEImageTest, AbsurdSizesAreRefused)
{
	DATest::RunInAnalysis(300, [] {
		CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
		const ModelTest::TCaught caught = ModelTest::Catch([&] { body->Init(10, 40000, 10); });
		EXPECT_EQ("ERR_BAD_ARGUMENT", caught.MessageName);
		const ModelTest::TCaught words = ModelTest::Catch([&] { body->Init(0x7FFFFFFF, 10, 10); });
		EXPECT_EQ("ERR_BAD_ARGUMENT", words.MessageName);
		CHugeRLEImageBuilder::Destroy(body);
	});
}

TEST(HugeRLEImageTest, HandlesShareAndCopyOnWrite)
{
	DATest::RunInAnalysis(300, [] {
		CHugeRLEImage first = oneLine({{0, 3}, {5, 6}}, 10);
		CHugeRLEImage second = first;
		EXPECT_EQ(first.Body(), second.Body());
		EXPECT_EQ(1, first.Body()->RefCount);
		CHugeRLEImage::Assign(second, second);
		EXPECT_EQ(1, first.Body()->RefCount) << "assigning a handle to itself changes nothing";
		CHugeRLEImage::RemoveRunsUpTo(second, 1);
		EXPECT_NE(first.Body(), second.Body());
		EXPECT_EQ((Runs{{0, 3}, {5, 6}}), DATest::RunsOf(first, 0)) << "the shared body stays unchanged";
		EXPECT_EQ((Runs{{0, 3}}), DATest::RunsOf(second, 0));
		EXPECT_EQ(0, first.Body()->RefCount);
		CHugeRLEImage empty;
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { CHugeRLEImage::MakeUnique(empty); }));
		const CHugeRLEImage third = first;
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { CHugeRLEImage::Attach(empty, first.Body()); }))
			<< "a shared body cannot be attached";
		EXPECT_TRUE(empty.IsEmpty());
	});
}

TEST(HugeRLEImageTest, LineEditsOnOneLine)
{
	struct TCase {
		const char* Name;
		Runs Input;
		int Distance;
		int Gap;
		Runs Expected;
	};
	const TCase cases[] = {
		{"extend joins", {{0, 3}, {5, 6}}, 2, 0, {{0, 8}}},
		{"shrink drops", {{0, 3}, {5, 6}}, -2, 0, {{0, 1}}},
		{"gap of one filled", {{0, 3}, {4, 6}}, 0, 1, {{0, 6}}},
		{"gap of two kept", {{0, 3}, {5, 6}}, 0, 1, {{0, 3}, {5, 6}}},
		{"clamped to width", {{2, 4}, {7, 9}}, 3, 0, {{2, 10}}},
	};
	DATest::RunInAnalysis(300, [&] {
		for (const TCase& c : cases) {
			CHugeRLEImage image = oneLine(c.Input, 10);
			CHugeRLEImage::ExtendRuns(image, c.Distance, c.Gap);
			EXPECT_EQ(c.Expected, DATest::RunsOf(image, 0)) << c.Name;
		}
		CHugeRLEImage image = oneLine({}, 10);
		CHugeRLEImage inverted;
		CHugeRLEImage::Invert(inverted, image);
		EXPECT_EQ((Runs{{0, 10}}), DATest::RunsOf(inverted, 0));
		CHugeRLEImage twice;
		CHugeRLEImage::Invert(twice, inverted);
		EXPECT_EQ(Runs{}, DATest::RunsOf(twice, 0));
	});
}

TEST(HugeRLEImageTest, ZeroAreaExtractIsEmptyAndBadRectsRaise)
{
	DATest::RunInAnalysis(300, [] {
		const CHugeRLEImage image = oneLine({{1, 4}}, 10);
		CHugeRLEImage part = image;
		CHugeRLEImage::ExtractArea(part, image, ZObj::CRect(3, 0, 3, 1));
		EXPECT_TRUE(part.IsEmpty());
		EXPECT_TRUE(
			ModelTest::RaisesInternalError([&] { CHugeRLEImage::ExtractArea(part, image, ZObj::CRect(0, 0, 11, 1)); }));
		CHugeRLEImage clipped = image;
		CHugeRLEImage::ClipToRect(clipped, ZObj::CRect(-20, 0, -10, 1));
		EXPECT_EQ(Runs{}, DATest::RunsOf(clipped, 0)) << "a rectangle left of the image clears every line";
	});
}

// Every whole-image operation against a pixel reference on random bitmaps (fixed seed, bounded count).
TEST(HugeRLEImageTest, OperationsMatchPixelReference)
{
	std::mt19937 random(22);
	DATest::RunInAnalysis(300, [&] {
		for (int round = 0; round < 40; round++) {
			const int width = 1 + round % 23;
			const int height = 2 + round % 7;
			const TBitmap bitmap = RleTest::RandomBitmap(random, width, height, 20 + round);
			const TBitmap other = RleTest::RandomBitmap(random, width, height, 50);
			const CHugeRLEImage image = DATest::PageImageOf(bitmap, width);
			const CHugeRLEImage otherImage = DATest::PageImageOf(other, width);
			const int left = std::min(round % 3, width);
			const ZObj::CRect rect(left, round % 2, std::max(left, width - round % 4), height - round % 2);
			auto at = [](const TBitmap& b, int x, int y) {
				return y >= 0 && y < static_cast<int>(b.size()) && x >= 0 && x < static_cast<int>(b[0].size()) &&
					   b[y][x];
			};
			auto inRect = [&](int x, int y) {
				return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
			};

			CHugeRLEImage result;
			CHugeRLEImage::ExtractArea(result, image, rect);
			if (rect.Width() > 0 && rect.Height() > 0) {
				TBitmap expected(rect.Height(), std::vector<bool>(rect.Width()));
				for (int y = 0; y < rect.Height(); y++) {
					for (int x = 0; x < rect.Width(); x++) {
						expected[y][x] = bitmap[y + rect.top][x + rect.left];
					}
				}
				EXPECT_EQ(expected, DATest::BitmapOf(result)) << "extract, round " << round;
			}

			TBitmap clipped = bitmap;
			TBitmap spliced = other;
			TBitmap inverted = bitmap;
			TBitmap connected = bitmap;
			TBitmap eroded = bitmap;
			TBitmap dilated = bitmap;
			const int n = round % 3;
			for (int y = 0; y < height; y++) {
				for (int x = 0; x < width; x++) {
					clipped[y][x] = bitmap[y][x] && inRect(x, y);
					spliced[y][x] = inRect(x, y) ? bitmap[y][x] : other[y][x];
					inverted[y][x] = !bitmap[y][x];
					connected[y][x] = bitmap[y][x] && (at(bitmap, x, y - 1) || at(bitmap, x, y + 1));
					bool all = true;
					bool any = false;
					for (int k = 0; k <= n && y + k < height; k++) {
						all = all && bitmap[y + k][x];
						any = any || bitmap[y + k][x];
					}
					eroded[y][x] = all;
					dilated[y][x] = any;
				}
			}
			CHugeRLEImage edited = image;
			CHugeRLEImage::ClipToRect(edited, rect);
			EXPECT_EQ(clipped, DATest::BitmapOf(edited)) << "clip, round " << round;
			EXPECT_EQ(bitmap, DATest::BitmapOf(image)) << "the shared source stays unchanged";
			CHugeRLEImage::BuildClipped(result, image, otherImage, rect);
			EXPECT_EQ(spliced, DATest::BitmapOf(result)) << "build clipped, round " << round;
			CHugeRLEImage::Invert(result, image);
			EXPECT_EQ(inverted, DATest::BitmapOf(result)) << "invert, round " << round;
			CHugeRLEImage::KeepVerticallyConnected(result, image);
			EXPECT_EQ(connected, DATest::BitmapOf(result)) << "vertically connected, round " << round;
			CHugeRLEImage::ErodeDown(result, image, n);
			EXPECT_EQ(eroded, DATest::BitmapOf(result)) << "erode, round " << round;
			CHugeRLEImage::DilateDown(result, image, n);
			EXPECT_EQ(dilated, DATest::BitmapOf(result)) << "dilate, round " << round;

			PAVO4::CRleImage engineImage;
			CHugeRLEImage::ToRleImage(engineImage, image);
			EXPECT_EQ(bitmap, RleTest::BitmapOf(engineImage)) << "engine image, round " << round;

			CImageObject object(rect);
			int pieces = 0;
			int pixels = 0;
			CHugeRLEImage::CountInRect(image, object, pieces, pixels);
			int expectedPixels = 0;
			for (int y = 0; y < height; y++) {
				for (int x = 0; x < width; x++) {
					expectedPixels += clipped[y][x] ? 1 : 0;
				}
			}
			EXPECT_EQ(expectedPixels, pixels) << "count, round " << round;
		}
	});
}

} // namespace
