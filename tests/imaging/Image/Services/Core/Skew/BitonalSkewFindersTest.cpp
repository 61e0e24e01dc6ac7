// The black-square and separator skew finders on drawn bitonal pages with known slopes.

#include "../../Transforms/TransformsTestTools.h"
#include "../ImageModelTestTools.h"

#include <Image/Services/Core/Skew/BitonalSkewFinders.h>
#include <Image/Services/Core/src/ImageWrappers.h>

#include <ZObj/Exceptions.h>

#include <cmath>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;

namespace {

CPixels blankPage(int width, int height)
{
	return CPixels{width, height, 1, std::vector<unsigned char>(static_cast<std::size_t>(width) * height, 0)};
}

void fill(CPixels& page, int left, int top, int width, int height)
{
	for (int y = top; y < top + height; y++) {
		for (int x = left; x < left + width; x++) {
			page.Bytes[static_cast<std::size_t>(y) * page.Width + x] = 1;
		}
	}
}

CPtr<IImage> bitonal(const CPixels& page, int resolution)
{
	CPtr<CImageWithModifiedInfo> wrapper(new CImageWithModifiedInfo(MakeBitonal(page)));
	wrapper->SetResolution(resolution, resolution);
	return CPtr<IImage>(wrapper.Ptr());
}

// Four corner squares of `side` on a page turned by the slope 1/50: the right squares 14 rows lower over
// 700 columns, the bottom squares 20 columns further left over 1000 rows.
CPixels cornerSquares(int side, bool turned)
{
	const int across = turned ? 14 : 0;
	const int down = turned ? 20 : 0;
	CPixels page = blankPage(1000, 1400);
	fill(page, 100, 100, side, side);
	fill(page, 800, 100 + across, side, side);
	fill(page, 100 - down, 1100, side, side);
	fill(page, 800 - down, 1100 + across, side, side);
	return page;
}

} // namespace

TEST(BlackSquareSkewAngleFinderTest, CornerSquares)
{
	struct {
		int Side;
		bool Turned;
		int Directions;
		int Support;
		double Angle;
	} const cases[] = {
		// Two agreeing pairs in rows, in columns, and in both.
		{40, true, 1, 2, std::atan(0.02) * 180 / M_PI},
		{40, true, 2, 2, std::atan(0.02) * 180 / M_PI},
		{40, true, 3, 2, std::atan(0.02) * 180 / M_PI},
		{40, false, 3, 2, 0},
		// Squares below the minimal side of 300 dpi (38) are not squares.
		{37, true, 3, 0, 0},
	};
	for (const auto& c : cases) {
		CBlackSquareSkewAngleFinder finder(bitonal(cornerSquares(c.Side, c.Turned), 300), c.Directions);
		EXPECT_EQ(38, finder.MinimalSide());
		finder.FindSkewAngle();
		double angle = -1;
		EXPECT_EQ(c.Support, finder.GetSkewAngle(angle)) << c.Side << " " << c.Directions;
		EXPECT_NEAR(c.Angle, angle, 1e-4) << c.Side << " " << c.Directions;
	}
	// A single pair gives support 1; a frame is no square.
	CPixels pair = blankPage(1000, 400);
	fill(pair, 100, 100, 40, 40);
	fill(pair, 800, 114, 40, 40);
	// A frame: black border 4 pixels wide around white.
	fill(pair, 400, 200, 60, 4);
	fill(pair, 400, 256, 60, 4);
	fill(pair, 400, 200, 4, 60);
	fill(pair, 456, 200, 4, 60);
	CBlackSquareSkewAngleFinder single(bitonal(pair, 300), 1);
	single.FindSkewAngle();
	double angle = 0;
	EXPECT_EQ(1, single.GetSkewAngle(angle));
	ZObj::CArray<ZObj::CRect> squares;
	single.GetSquares(squares);
	EXPECT_EQ(2, squares.Size());

	EXPECT_NE(ImageModelTest::Raised([&] { (void)CBlackSquareSkewAngleFinder(MakeImage(blankPage(50, 50)), 1); }),
			  "none");
	EXPECT_NE(ImageModelTest::Raised([&] { (void)CBlackSquareSkewAngleFinder(bitonal(pair, 300), 0); }), "none");
}

TEST(BlackSquareSkewAngleFinderTest, PairTests)
{
	struct {
		ZObj::CRect P, Q;
		bool Formed, Passed;
		int Numerator, Denominator;
	} const cases[] = {
		{{0, 0, 20, 20}, {200, 1, 220, 21}, true, true, 1, 200},
		// A slope of 1/5 passes, a steeper one still gives its ratio.
		{{0, 0, 10, 10}, {100, 20, 110, 30}, true, true, 1, 5},
		{{0, 0, 10, 10}, {100, 21, 110, 31}, true, false, 21, 100},
		// Too close, or of too different sizes.
		{{0, 0, 20, 20}, {30, 0, 50, 20}, false, false, 0, 1},
		{{0, 0, 20, 20}, {300, 0, 331, 31}, false, false, 0, 1},
	};
	for (const auto& c : cases) {
		ZObj::rational ratio;
		bool passed = false;
		EXPECT_EQ(c.Formed, CBlackSquareSkewAngleFinder::TestPair(c.P, c.Q, true, ratio, passed)) << c.Q.left;
		EXPECT_EQ(c.Passed, passed) << c.Q.left;
		if (c.Formed) {
			EXPECT_EQ(ZObj::rational(c.Numerator, c.Denominator), ratio) << c.Q.left;
		}
	}
}

TEST(SeparatorsSkewAngleFinderTest, SlopedSeparators)
{
	CSeparatorsSkewAngleFinder at300(bitonal(blankPage(40, 40), 300), 1);
	EXPECT_EQ(30, at300.StrokeLength());
	EXPECT_EQ(480, at300.MinimumLength());
	EXPECT_EQ(60, at300.MaximumThickness());
	EXPECT_EQ(60, at300.Margin());
	CSeparatorsSkewAngleFinder at0(bitonal(blankPage(40, 40), 0), 1);
	EXPECT_EQ(10, at0.StrokeLength());
	EXPECT_EQ(160, at0.MinimumLength());

	// Three lines 3 pixels thick falling by 1 in 50 at 100 dpi.
	CPixels page = blankPage(600, 400);
	for (const int start : {60, 180, 300}) {
		for (int x = 50; x < 550; x++) {
			fill(page, x, start + (x - 50) / 50, 1, 3);
		}
	}
	CSeparatorsSkewAngleFinder finder(bitonal(page, 100), 1);
	finder.FindSkew();
	double angle = 0;
	EXPECT_EQ(2, finder.GetResult(angle));
	EXPECT_NEAR(std::atan(0.02) * 180 / M_PI, angle, 0.05);

	// Pass statuses: at least two separators agreeing within half a degree.
	double result = 0;
	EXPECT_EQ(0, CSeparatorsSkewAngleFinder::Estimate({1.0}, true, result));
	EXPECT_EQ(1, CSeparatorsSkewAngleFinder::Estimate({1.0, 1.8}, false, result));
	EXPECT_NEAR(1.4, result, 1e-12);
	EXPECT_EQ(0, CSeparatorsSkewAngleFinder::Estimate({1.0, 2.2}, true, result));
}
