#include "ConvertersTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/Services/Core/Converters/CoordinatesConverters.h>
#include <Image/Services/Core/Converters/ProjectiveTransformationCoordinatesConverter.h>
#include <Image/Services/Core/Converters/RegionRotator.h>
#include <Image/Services/Core/Converters/RotateCoordinatesConverter.h>

#include <cmath>
#include <functional>
#include <random>
#include <thread>

using namespace ConvertersTest;
using namespace Image;
using namespace ImageModelTest;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

namespace {

CPtr<ICoordinatesConverter> converter(ICoordinatesConverter* object)
{
	return CPtr<ICoordinatesConverter>(object);
}

CPoint forward(const ICoordinatesConverter& c, CPoint p, bool clip = false)
{
	c.MapPointForward(p, clip);
	return p;
}

CPoint backward(const ICoordinatesConverter& c, CPoint p, bool clip = false)
{
	c.MapPointBackward(p, clip);
	return p;
}

CRect forwardRect(const ICoordinatesConverter& c, CRect r, bool clip = false)
{
	c.MapRectForward(r, clip);
	return r;
}

CRect backwardRect(const ICoordinatesConverter& c, CRect r, bool clip = false)
{
	c.MapRectBackward(r, clip);
	return r;
}

Math::CMatrix3x3 matrixOf(std::initializer_list<double> values)
{
	double m[9];
	int i = 0;
	for (double v : values) {
		m[i++] = v;
	}
	return MatrixFromArray(m);
}

} // namespace

// Points, rectangles and their clipping, case by case, for every converter of simple arithmetic.
TEST(CoordinatesConvertersTest, MapsPointsAndRectanglesAsSpecified)
{
	const CPtr<ICoordinatesConverter> identity = converter(new CIdenticalCoordinatesConverter(CSize(640, 480)));
	const CPtr<ICoordinatesConverter> mirrorX = converter(new CMirrorCoordinatesConverter(CSize(10, 4), true));
	const CPtr<ICoordinatesConverter> mirrorY = converter(new CMirrorCoordinatesConverter(CSize(10, 4), false));
	const CPtr<ICoordinatesConverter> shift =
		converter(new CShiftCoordinatesConverter(CSize(100, 100), CSize(20, 20), CPoint(30, 40)));
	const CPtr<ICoordinatesConverter> stretch =
		converter(new CStretchCoordinatesConverter(CSize(100, 10), CSize(50, 10)));
	const CPtr<ICoordinatesConverter> transpose =
		converter(new CTransposeCoordinatesConverter(CSize(30, 20), CSize(20, 30)));
	const CPtr<ICoordinatesConverter> skewRows =
		converter(new CSkewCoordinatesConverter(CSize(10, 5), true, ZObj::rational(1, 2)));
	const CPtr<ICoordinatesConverter> skewNegative =
		converter(new CSkewCoordinatesConverter(CSize(10, 5), true, ZObj::rational(-1, 2)));
	const CPtr<ICoordinatesConverter> skewColumns =
		converter(new CSkewCoordinatesConverter(CSize(7, 4), false, ZObj::rational(1, 3)));
	struct CCase {
		const char* Name;
		const ICoordinatesConverter* Converter;
		bool Forward;
		bool Clip;
		CPoint Point;
		CPoint Expected;
	};
	const CCase cases[] = {
		{"identity clamps", identity, true, true, CPoint(700, -3), CPoint(639, 0)},
		{"identity keeps", identity, true, false, CPoint(700, -3), CPoint(700, -3)},
		{"mirror x", mirrorX, true, false, CPoint(0, 3), CPoint(9, 3)},
		{"mirror x back", mirrorX, false, false, CPoint(0, 3), CPoint(9, 3)},
		{"mirror x clamps first", mirrorX, true, true, CPoint(-5, 2), CPoint(9, 2)},
		{"mirror y", mirrorY, true, false, CPoint(3, 0), CPoint(3, 3)},
		{"shift", shift, true, false, CPoint(35, 45), CPoint(5, 5)},
		{"shift clamps to the window", shift, true, true, CPoint(10, 45), CPoint(0, 5)},
		{"shift back", shift, false, false, CPoint(5, 5), CPoint(35, 45)},
		{"stretch last pixel", stretch, true, false, CPoint(99, 0), CPoint(49, 0)},
		{"stretch rounds down", stretch, true, false, CPoint(1, 0), CPoint(0, 0)},
		{"stretch rounds up", stretch, true, false, CPoint(2, 0), CPoint(1, 0)},
		{"stretch outside", stretch, true, false, CPoint(-3, 0), CPoint(-1, 0)},
		{"transpose", transpose, true, false, CPoint(5, 7), CPoint(7, 5)},
		{"skew 1/2 halves toward zero", skewRows, true, false, CPoint(3, 3), CPoint(4, 3)},
		{"skew 1/2 last row", skewRows, true, false, CPoint(3, 4), CPoint(5, 4)},
		{"skew 1/2 back", skewRows, false, false, CPoint(5, 4), CPoint(3, 4)},
		{"skew -1/2 first row moves most", skewNegative, true, false, CPoint(0, 0), CPoint(2, 0)},
		{"skew -1/2 last row stays", skewNegative, true, false, CPoint(0, 4), CPoint(0, 4)},
		{"skew columns", skewColumns, true, false, CPoint(6, 0), CPoint(6, 2)},
	};
	for (const CCase& c : cases) {
		const CPoint result =
			c.Forward ? forward(*c.Converter, c.Point, c.Clip) : backward(*c.Converter, c.Point, c.Clip);
		EXPECT_EQ(c.Expected, result) << c.Name;
	}
	EXPECT_EQ(CSize(12, 5), skewRows->GetTargetSize());
	EXPECT_EQ(CSize(12, 5), skewNegative->GetTargetSize());
	EXPECT_EQ(CSize(7, 6), skewColumns->GetTargetSize());

	struct CRectCase {
		const char* Name;
		const ICoordinatesConverter* Converter;
		bool Clip;
		CRect Rect;
		CRect Expected;
	};
	const CRectCase rects[] = {
		{"identity clip", identity, true, CRect(-10, -10, 50, 50), CRect(0, 0, 50, 50)},
		{"identity no clip", identity, false, CRect(-10, -10, 50, 50), CRect(-10, -10, 50, 50)},
		{"mirror x", mirrorX, false, CRect(2, 0, 5, 4), CRect(5, 0, 8, 4)},
		{"mirror y", mirrorY, false, CRect(0, 1, 10, 2), CRect(0, 2, 10, 3)},
		{"mirror empty", mirrorX, false, CRect(5, 0, 5, 4), CRect(5, 0, 5, 4)},
		{"shift empty stays unclipped", shift, true, CRect(500, 0, 500, 4), CRect(500, 0, 500, 4)},
		{"shift outside becomes empty", shift, true, CRect(200, 200, 300, 300), CRect()},
		{"stretch edges", stretch, false, CRect(1, 0, 3, 10), CRect(1, 0, 2, 10)},
		{"transpose", transpose, false, CRect(1, 2, 4, 9), CRect(2, 1, 9, 4)},
		{"skew corners", skewRows, false, CRect(0, 0, 10, 5), CRect(0, 0, 12, 5)},
	};
	for (const CRectCase& c : rects) {
		EXPECT_EQ(c.Expected, forwardRect(*c.Converter, c.Rect, c.Clip)) << c.Name;
	}

	// Double points: the clamp stays a hair inside the last pixel for small sizes.
	CFPoint point(-1.0, 480.0);
	identity->MapFPointBackward(point, true);
	EXPECT_EQ(-0.5, point.x);
	EXPECT_EQ(479.5, point.y);
	CFPoint edge(100.0, 0.0);
	CIdenticalCoordinatesConverter(CSize(100, 100)).MapFPointForward(edge, true);
	EXPECT_EQ(99.49999999999999, edge.x);
	CFPoint quarter(0.25, 1.0);
	mirrorX->MapFPointForward(quarter, false);
	EXPECT_EQ(8.75, quarter.x);
	// An identity made by name has no size: clamping gives (-1, -1).
	CPtr<ICoordinatesConverter> unloaded =
		ZObj::CreateObject<ICoordinatesConverter>("Image.IdenticalCoordinatesConverter");
	EXPECT_EQ(CPoint(-1, -1), forward(*unloaded, CPoint(5, 5), true));
}

// Every converter maps points and regions back to where they came from: exactly for the exact kinds,
// within the rounding of the rotation for free angles.
TEST(CoordinatesConvertersTest, ForwardThenBackwardReturns)
{
	struct CCase {
		const char* Name;
		CPtr<ICoordinatesConverter> Converter;
		int Tolerance;
	};
	const double scale[9] = {2, 0, 0, 0, 2, 0, 0, 0, 1};
	CCoordinatesConvertersCreator creator;
	const CCase cases[] = {
		{"mirror", creator.CreateMirrorConverter(CSize(37, 23), true), 0},
		{"shift", creator.CreateShiftConverter(CSize(37, 23), CSize(20, 10), CPoint(-3, 4)), 0},
		{"transpose", creator.CreateTransposeConverter(CSize(37, 23), CSize(23, 37)), 0},
		{"skew", creator.CreateSkewConverter(CSize(37, 23), false, ZObj::rational(-3, 7)), 0},
		{"rotate 90", creator.CreateRotateConverter(CSize(37, 23), CSize(23, 37), ZObj::rational(90, 1)), 0},
		{"rotate 180", creator.CreateRotateConverter(CSize(37, 23), CSize(37, 23), ZObj::rational(-180, 1)), 0},
		{"rotate 270", creator.CreateRotateConverter(CSize(37, 23), CSize(23, 37), ZObj::rational(-90, 1)), 0},
		{"rotate 7.5",
		 creator.CreateRotateConverter(CSize(37, 23), GetRotatedImageSize(CSize(37, 23), ZObj::rational(15, 2)),
									   ZObj::rational(15, 2)),
		 1},
		{"projective scale", creator.CreateProjectiveTransformationConverter(CSize(37, 23), CSize(74, 46), scale), 0},
		{"inverse of transpose",
		 creator.CreateInverseConverter(creator.CreateTransposeConverter(CSize(23, 37), CSize(37, 23))), 0},
	};
	std::mt19937 random(19);
	for (const CCase& c : cases) {
		const CSize size = c.Converter->GetSourceSize();
		for (int i = 0; i < 200; i++) {
			const CPoint p(static_cast<int>(random() % size.cx), static_cast<int>(random() % size.cy));
			const CPoint back = backward(*c.Converter, forward(*c.Converter, p));
			EXPECT_LE(std::abs(back.x - p.x), c.Tolerance) << c.Name << " " << p.x << "," << p.y;
			EXPECT_LE(std::abs(back.y - p.y), c.Tolerance) << c.Name << " " << p.x << "," << p.y;
			CFPoint f(p.x + 0.25, p.y - 0.125);
			c.Converter->MapFPointForward(f, false);
			c.Converter->MapFPointBackward(f, false);
			EXPECT_NEAR(p.x + 0.25, f.x, 1e-9) << c.Name;
			EXPECT_NEAR(p.y - 0.125, f.y, 1e-9) << c.Name;
		}
		if (c.Tolerance == 0) {
			const CPtr<IRegion> original = RegionOf({CRect(1, 2, 9, 5), CRect(3, 5, 4, 12)});
			CPtr<IRegion> region = original->Clone();
			c.Converter->MapRegionForward(region, false);
			c.Converter->MapRegionBackward(region, false);
			if (std::string(c.Name) != "projective scale") {
				EXPECT_EQ(PixelsOf(original), PixelsOf(region)) << c.Name;
			}
		}
	}
}

// Quarter turns by index arithmetic, normalisation of the angle, the consistency of sizes.
TEST(CoordinatesConvertersTest, RotateConverterQuarterTurnsAndAngles)
{
	const CRotateCoordinatesConverter turn(CSize(4, 3), CSize(3, 4), 90, 1);
	EXPECT_EQ(CPoint(2, 0), forward(turn, CPoint(0, 0)));
	EXPECT_EQ(CPoint(0, 3), forward(turn, CPoint(3, 2)));
	EXPECT_EQ(CPoint(0, 0), backward(turn, CPoint(2, 0)));
	EXPECT_EQ(CRect(2, 0, 3, 4), forwardRect(turn, CRect(0, 0, 4, 1)));
	EXPECT_EQ(CRect(0, 0, 4, 1), backwardRect(turn, CRect(2, 0, 3, 4)));
	const CRotateCoordinatesConverter half(CSize(5, 5), CSize(5, 5), 180, 1);
	EXPECT_EQ(CPoint(3, 0), forward(half, CPoint(1, 4)));
	EXPECT_EQ(CPoint(3, 0), backward(half, CPoint(1, 4)));
	// The double mapping agrees with the integer one at pixel centres.
	for (int y = 0; y < 3; y++) {
		for (int x = 0; x < 4; x++) {
			CFPoint f(x, y);
			turn.MapFPointForward(f, false);
			const CPoint p = forward(turn, CPoint(x, y));
			EXPECT_NEAR(p.x, f.x, 1e-9);
			EXPECT_NEAR(p.y, f.y, 1e-9);
		}
	}
	struct CAngle {
		int Numerator;
		int Denominator;
		int ExpectedNumerator;
		int ExpectedDenominator;
	};
	const CAngle angles[] = {{450, 1, 90, 1},  {-270, 1, 90, 1}, {-90, 1, 270, 1},
							 {900, 2, 180, 2}, {720, 1, 0, 1},	 {-1, 3, 1079, 3}};
	for (const CAngle& a : angles) {
		const ZObj::rational r = CRotateCoordinatesConverter::NormalizeAngle(a.Numerator, a.Denominator);
		EXPECT_EQ(a.ExpectedNumerator, r.Numerator()) << a.Numerator << "/" << a.Denominator;
		EXPECT_EQ(a.ExpectedDenominator, r.Denominator()) << a.Numerator << "/" << a.Denominator;
	}
	EXPECT_EQ(90, CRotateCoordinatesConverter::QuarterTurn(ZObj::rational(180, 2)));
	EXPECT_INTERNAL_ERROR(CRotateCoordinatesConverter(CSize(10, 10), CSize(10, 11), 0, 1));
	EXPECT_INTERNAL_ERROR(CRotateCoordinatesConverter(CSize(4, 3), CSize(4, 3), 180, 2));
	EXPECT_EQ("none", Raised([] { CRotateCoordinatesConverter(CSize(10, 10), CSize(10, 10), 90, 1); }));
	EXPECT_EQ("none", Raised([] { CRotateCoordinatesConverter(CSize(10, 10), CSize(3, 70), 30, 1); }));
	EXPECT_CHECK_ERROR("ERR_DIVIDE_ZERO", CRotateCoordinatesConverter::NormalizeAngle(1, 0));
	// The creator's -90 of a transposition maps (x, y) to (y, height - 1 - x).
	CCoordinatesConvertersCreator creator;
	EXPECT_EQ(
		CPoint(0, 99),
		forward(*creator.CreateRotateConverter(CSize(100, 50), CSize(50, 100), ZObj::rational(-90, 1)), CPoint(0, 0)));
	EXPECT_EQ(
		CPoint(49, 0),
		forward(*creator.CreateRotateConverter(CSize(100, 50), CSize(50, 100), ZObj::rational(90, 1)), CPoint(0, 0)));
	EXPECT_INTERNAL_ERROR(creator.CreateRotateConverter(CSize(100, 50), CSize(100, 50), ZObj::rational(90, 1)));
}

// Free angles: the fixed-point rotator against a rotation in doubles about the image centres.
TEST(CoordinatesConvertersTest, RotateConverterFreeAngleAgreesWithDoubleRotation)
{
	for (int degrees : {7, 30, -45, 123, 200}) {
		const CSize source(61, 37);
		const CSize target = GetRotatedImageSize(source, ZObj::rational(degrees, 1));
		const CRotateCoordinatesConverter rotate(source, target, degrees, 1);
		const double theta = degrees * 3.141592653589793 / 180;
		for (int y = 0; y < source.cy; y += 3) {
			for (int x = 0; x < source.cx; x += 5) {
				const double cx = x - (source.cx - 1) / 2.0;
				const double cy = y - (source.cy - 1) / 2.0;
				const double ex = std::cos(theta) * cx - std::sin(theta) * cy + (target.cx - 1) / 2.0;
				const double ey = std::sin(theta) * cx + std::cos(theta) * cy + (target.cy - 1) / 2.0;
				const CPoint p = forward(rotate, CPoint(x, y));
				EXPECT_LE(std::fabs(p.x - ex), 0.5 + 1e-3) << degrees;
				EXPECT_LE(std::fabs(p.y - ey), 0.5 + 1e-3) << degrees;
				CFPoint f(x, y);
				rotate.MapFPointForward(f, false);
				EXPECT_NEAR(ex, f.x, 1e-9);
				EXPECT_NEAR(ey, f.y, 1e-9);
			}
		}
		// A rectangle maps onto the pixels whose centres lie in the rotated box; a single pixel survives.
		CRect rect(10, 5, 30, 20);
		rotate.MapRectForward(rect, false);
		EXPECT_FALSE(rect.IsEmpty());
		CPtr<IRegion> pixel = RegionOf({CRect(20, 10, 21, 11)});
		rotate.MapRegionForward(pixel, false);
		const CPoint centre = forward(rotate, CPoint(20, 10));
		EXPECT_EQ(1u, PixelsOf(pixel).count(std::make_pair(centre.x, centre.y))) << degrees;
	}
	EXPECT_EQ(CSize(106, 106), GetRotatedImageSize(CSize(100, 50), ZObj::rational(45, 1)));
	EXPECT_EQ(CSize(111, 93), GetRotatedImageSize(CSize(100, 50), ZObj::rational(30, 1)));
	EXPECT_EQ(CSize(111, 93), GetRotatedImageSize(CSize(100, 50), ZObj::rational(-30, 1)));
	EXPECT_EQ(CSize(107, 66), GetRotatedImageSize(CSize(100, 50), ZObj::rational(10, 1)));
}

// A thick block keeps its area under a free rotation of its region, up to its outline.
TEST(CoordinatesConvertersTest, RegionRotationKeepsThickShapes)
{
	const CSize source(80, 60);
	const ZObj::rational angle(25, 1);
	const CRotateCoordinatesConverter rotate(source, GetRotatedImageSize(source, angle), 25, 1);
	CPtr<IRegion> block = RegionOf({CRect(20, 15, 50, 45)});
	rotate.MapRegionForward(block, false);
	const int area = static_cast<int>(PixelsOf(block).size());
	EXPECT_NEAR(900, area, 60);
	// Every mapped pixel's centre lies inside the rotated block (checked by mapping it back).
	for (const auto& pixel : PixelsOf(block)) {
		CFPoint back(pixel.first, pixel.second);
		rotate.MapFPointBackward(back, false);
		EXPECT_TRUE(back.x > 18.5 && back.x < 50.5 && back.y > 13.5 && back.y < 45.5) << back.x << "," << back.y;
	}
	// A one-pixel-wide line keeps a pixel for every source pixel's rotated centre.
	CPtr<IRegion> line = RegionOf({CRect(10, 30, 70, 31)});
	rotate.MapRegionForward(line, false);
	const TPixels pixels = PixelsOf(line);
	for (int x = 10; x < 70; x++) {
		const CPoint p = forward(rotate, CPoint(x, 30));
		EXPECT_EQ(1u, pixels.count(std::make_pair(p.x, p.y))) << x;
	}
}

// Shapes with holes, notches and strokes at least two pixels thick: sampling only near the rotated outline
// and filling between gives exactly what sampling every target pixel with bilinear weights gives.
TEST(CoordinatesConvertersTest, RegionRotationSamplesOnlyTheOutline)
{
	std::mt19937 random(17);
	for (int degrees : {3, -17, 25, 60, -135}) {
		const ZObj::rational angle(degrees, 1);
		const CSize source(90, 70);
		const CSize target = GetRotatedImageSize(source, angle);
		const CRegionRotator rotator(source, target, angle);
		std::vector<CRect> rects;
		std::vector<std::vector<bool>> inside(70, std::vector<bool>(90, false));
		for (int k = 0; k < 12; k++) {
			const int x = static_cast<int>(random() % 80);
			const int y = static_cast<int>(random() % 60);
			const CRect r(x, y, std::min(90, x + 2 + static_cast<int>(random() % 25)),
						  std::min(70, y + 2 + static_cast<int>(random() % 20)));
			rects.push_back(r);
		}
		CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
		for (const CRect& r : rects) {
			region->AddRect(r);
		}
		// A hole in the middle of the first rectangle when it is big enough.
		region->SubtractRect(CRect(rects[0].left + 3, rects[0].top + 3, rects[0].right - 3, rects[0].bottom - 3));
		for (const auto& pixel : PixelsOf(region)) {
			inside[static_cast<std::size_t>(pixel.second)][static_cast<std::size_t>(pixel.first)] = true;
		}
		auto at = [&](ZObj::int64 x, ZObj::int64 y) {
			return x >= 0 && y >= 0 && x < 90 && y < 70 &&
				   inside[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
		};
		TPixels expected;
		for (int y = -5; y < target.cy + 5; y++) {
			for (int x = -5; x < target.cx + 5; x++) {
				const ZObj::int64 xs = rotator.BackX(x, y);
				const ZObj::int64 ys = rotator.BackY(x, y);
				const ZObj::int64 x0 = xs >> 15;
				const ZObj::int64 y0 = ys >> 15;
				const ZObj::int64 fx = xs - x0 * 32768;
				const ZObj::int64 fy = ys - y0 * 32768;
				const ZObj::int64 coverage = (at(x0, y0) ? ((32768 - fx) * (32768 - fy)) >> 15 : 0) +
											 (at(x0 + 1, y0) ? (fx * (32768 - fy)) >> 15 : 0) +
											 (at(x0, y0 + 1) ? ((32768 - fx) * fy) >> 15 : 0) +
											 (at(x0 + 1, y0 + 1) ? (fx * fy) >> 15 : 0);
				if (NearestQ15(255 * coverage) > 126) {
					expected.insert(std::make_pair(x, y));
				}
			}
		}
		// Pixels of one-pixel-thin parts are drawn forward besides.
		for (int y = 0; y < 70; y++) {
			for (int x = 0; x < 90; x++) {
				if (at(x, y) && ((!at(x - 1, y) && !at(x + 1, y)) || (!at(x, y - 1) && !at(x, y + 1)))) {
					expected.insert(std::make_pair(static_cast<int>(NearestQ15(rotator.ForwardX(x, y))),
												   static_cast<int>(NearestQ15(rotator.ForwardY(x, y)))));
				}
			}
		}
		rotator.MapRegion(region);
		EXPECT_EQ(PixelsOf(region), expected) << degrees;
	}
}

TEST(CoordinatesConvertersTest, ProjectiveConverter)
{
	const CProjectiveTransformationCoordinatesConverter scale(CSize(100, 50), CSize(200, 100),
															  matrixOf({2, 0, 0, 0, 2, 0, 0, 0, 1}));
	EXPECT_EQ(CPoint(20, 14), forward(scale, CPoint(10, 7)));
	EXPECT_EQ(CPoint(11, 8), backward(scale, CPoint(21, 15)));
	EXPECT_EQ(CRect(20, 20, 40, 40), forwardRect(scale, CRect(10, 10, 20, 20)));
	EXPECT_EQ(CPoint(0, 0), forward(scale, CPoint(-3, 0), true));
	EXPECT_EQ(CPoint(-6, 0), forward(scale, CPoint(-3, 0), false));
	EXPECT_INTERNAL_ERROR(
		CProjectiveTransformationCoordinatesConverter(CSize(1, 1), CSize(1, 1), matrixOf({0, 0, 0, 0, 0, 0, 0, 0, 0})));
	// A vanishing denominator gives the limited values, not undefined behaviour.
	const CProjectiveTransformationCoordinatesConverter vanishing(CSize(10, 10), CSize(10, 10),
																  matrixOf({1, 0, 0, 0, 1, 0, 1, 0, -2}));
	EXPECT_EQ(CPoint(2147483647, 2147483647), forward(vanishing, CPoint(2, 0)));

	// Regions go through the transformer as rasters.
	const CProjectiveTransformationCoordinatesConverter identity(CSize(100, 100), CSize(100, 100),
																 matrixOf({1, 0, 0, 0, 1, 0, 0, 0, 1}));
	CPtr<IRegion> shape = RegionOf({CRect(10, 10, 30, 20), CRect(40, 50, 41, 90)});
	const TPixels before = PixelsOf(shape);
	identity.MapRegionForward(shape, false);
	EXPECT_EQ(before, PixelsOf(shape));
	struct CShift {
		double Dx;
		CRect Region;
		int ExpectedLeft;
		int ExpectedRight;
	};
	const CShift shifts[] = {{-30, CRect(0, 10, 10, 20), -30, -20},
							 {-30, CRect(95, 10, 100, 20), 65, 70},
							 {30, CRect(80, 10, 100, 20), 0, 0}};
	for (const CShift& s : shifts) {
		const CProjectiveTransformationCoordinatesConverter translate(CSize(100, 100), CSize(100, 100),
																	  matrixOf({1, 0, s.Dx, 0, 1, 0, 0, 0, 1}));
		CPtr<IRegion> region = RegionOf({s.Region});
		translate.MapRegionForward(region, false);
		const CRect box = region->GetBoundingRect();
		EXPECT_EQ(s.ExpectedLeft, box.left) << s.Dx << " " << s.Region.left;
		EXPECT_EQ(s.ExpectedRight, box.right) << s.Dx << " " << s.Region.left;
	}
}

// Chains: sizes must meet, identities and nested chains simplify away, members are walked in order.
TEST(CoordinatesConvertersTest, CompoundConverter)
{
	CCoordinatesConvertersCreator creator;
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter(CSize(100, 80)));
	EXPECT_EQ(1, chain->GetConverterCount());
	EXPECT_EQ(CSize(100, 80), chain->GetTargetSize());
	EXPECT_INTERNAL_ERROR(chain->AppendConverter(creator.CreateMirrorConverter(CSize(10, 10), true)));
	EXPECT_INTERNAL_ERROR(chain->AppendConverter(nullptr));
	EXPECT_EQ(1, chain->GetConverterCount());
	const CPtr<ICoordinatesConverter> identity = chain->GetConverter(0);
	EXPECT_EQ(identity.Ptr(), chain->Simplify().Ptr());

	const CPtr<ICoordinatesConverter> mirror = creator.CreateMirrorConverter(CSize(100, 80), true);
	const CPtr<ICoordinatesConverter> rotate =
		creator.CreateRotateConverter(CSize(100, 80), CSize(80, 100), ZObj::rational(90, 1));
	const CPtr<ICoordinatesConverter> shift = creator.CreateShiftConverter(CSize(80, 100), CSize(10, 10), CPoint(5, 5));
	CPtr<CCompoundCoordinatesConverter> three(new CCompoundCoordinatesConverter());
	three->AppendConverter(mirror);
	three->AppendConverter(creator.CreateIdenticalConverter(CSize(100, 80)));
	three->AppendConverter(rotate);
	EXPECT_EQ(three.Ptr(), three->Simplify().Ptr());
	ASSERT_EQ(2, three->GetConverterCount());
	EXPECT_EQ(mirror.Ptr(), three->GetConverter(0).Ptr());
	EXPECT_EQ(rotate.Ptr(), three->GetConverter(1).Ptr());
	// A chain maps as its members in turn, backward in reverse.
	const CPoint p(13, 17);
	EXPECT_EQ(forward(*rotate, forward(*mirror, p)), forward(*three, p));
	EXPECT_EQ(backward(*mirror, backward(*rotate, p)), backward(*three, p));

	// [rotate, [shift, identity]] flattens into [rotate, shift]; [[identity]] alone gives the identity.
	CPtr<CCompoundCoordinatesConverter> nested(new CCompoundCoordinatesConverter());
	nested->AppendConverter(shift);
	nested->AppendConverter(creator.CreateIdenticalConverter(CSize(10, 10)));
	CPtr<CCompoundCoordinatesConverter> outer(new CCompoundCoordinatesConverter());
	outer->AppendConverter(rotate);
	outer->AppendConverter(nested);
	outer->Simplify();
	ASSERT_EQ(2, outer->GetConverterCount());
	EXPECT_EQ(shift.Ptr(), outer->GetConverter(1).Ptr());
	CPtr<CCompoundCoordinatesConverter> lone(new CCompoundCoordinatesConverter());
	lone->AppendConverter(CPtr<ICoordinatesConverter>(new CCompoundCoordinatesConverter(CSize(50, 50))));
	EXPECT_NE(nullptr, dynamic_cast<CIdenticalCoordinatesConverter*>(lone->Simplify().Ptr()));

	// Stored and loaded back member by member, through the factory names.
	CPtr<CCompoundCoordinatesConverter> stored(new CCompoundCoordinatesConverter());
	stored->AppendConverter(creator.CreateRotateConverter(CSize(30, 20), CSize(20, 30), ZObj::rational(90, 1)));
	stored->AppendConverter(creator.CreateMirrorConverter(CSize(20, 30), false));
	const double m[9] = {1, 0.1, 2, 0, 1, 3, 0.001, 0, 1};
	stored->AppendConverter(creator.CreateProjectiveTransformationConverter(CSize(20, 30), CSize(40, 40), m));
	const CPtr<CCompoundCoordinatesConverter> loaded = RoundTrip<CCompoundCoordinatesConverter>(stored);
	ASSERT_FALSE(loaded.IsNull());
	ASSERT_EQ(3, loaded->GetConverterCount());
	EXPECT_NE(nullptr, dynamic_cast<CRotateCoordinatesConverter*>(loaded->GetConverter(0).Ptr()));
	EXPECT_NE(nullptr, dynamic_cast<CMirrorCoordinatesConverter*>(loaded->GetConverter(1).Ptr()));
	EXPECT_NE(nullptr, dynamic_cast<CProjectiveTransformationCoordinatesConverter*>(loaded->GetConverter(2).Ptr()));
	for (int i = 0; i < 20; i++) {
		const CPoint q(i, 19 - i / 2);
		EXPECT_EQ(forward(*stored, q), forward(*loaded, q));
	}
	// A stored count of 0 is refused before the members change.
	CPtr<CCompoundCoordinatesConverter> keeps(new CCompoundCoordinatesConverter(CSize(3, 3)));
	const std::vector<ZObj::uint8> zero = CBytes().Small(0).Int(0).Data;
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION", Load(zero, [&](ZObj::CArchive& a) { keeps->Serialize(a); }));
	EXPECT_EQ(1, keeps->GetConverterCount());
	EXPECT_INTERNAL_ERROR(CCompoundCoordinatesConverter().GetSourceSize());
}

TEST(CoordinatesConvertersTest, InverseConverter)
{
	CCoordinatesConvertersCreator creator;
	const double m[9] = {2, 0, 0, 0, 1.6, 0, 0, 0, 1};
	const CPtr<ICoordinatesConverter> projective =
		creator.CreateProjectiveTransformationConverter(CSize(100, 50), CSize(200, 80), m);
	const CPtr<ICoordinatesConverter> inverse = creator.CreateInverseConverter(projective);
	EXPECT_EQ(CSize(200, 80), inverse->GetSourceSize());
	EXPECT_EQ(CSize(100, 50), inverse->GetTargetSize());
	for (bool clip : {false, true}) {
		for (const CPoint& p : {CPoint(0, 0), CPoint(33, 71), CPoint(250, -4)}) {
			EXPECT_EQ(backward(*projective, p, clip), forward(*inverse, p, clip));
		}
	}
	const CPtr<ICoordinatesConverter> mirror = creator.CreateMirrorConverter(CSize(10, 4), true);
	EXPECT_EQ(backward(*mirror, CPoint(2, 1)), forward(*creator.CreateInverseConverter(mirror), CPoint(2, 1)));
	const CPtr<ICoordinatesConverter> identity = creator.CreateIdenticalConverter(CSize(4, 4));
	CPtr<CInverseCoordinatesConverter> ofIdentity(new CInverseCoordinatesConverter(identity));
	EXPECT_EQ(identity.Ptr(), ofIdentity->Simplify().Ptr());
	CPtr<CInverseCoordinatesConverter> ofRotate(new CInverseCoordinatesConverter(
		creator.CreateRotateConverter(CSize(4, 4), CSize(4, 4), ZObj::rational(180, 1))));
	EXPECT_EQ(ofRotate.Ptr(), ofRotate->Simplify().Ptr());
	const CPtr<ICoordinatesConverter> loaded = RoundTrip<ICoordinatesConverter>(inverse);
	EXPECT_EQ(forward(*inverse, CPoint(33, 71)), forward(*loaded, CPoint(33, 71)));
	CPtr<ICoordinatesConverter> empty = ZObj::CreateObject<ICoordinatesConverter>("Image.InverseCoordinatesConverter");
	EXPECT_INTERNAL_ERROR(empty->GetSourceSize());
	EXPECT_INTERNAL_ERROR(creator.CreateInverseConverter(nullptr));
}

// Stored forms: fields in order after the version word, and refusals of inconsistent fields.
TEST(CoordinatesConvertersTest, StoredForms)
{
	CIdenticalCoordinatesConverter identity(CSize(3, 5));
	EXPECT_EQ(CBytes().Small(0).Int(3).Int(5).Data, Store([&](ZObj::CArchive& a) { identity.Serialize(a); }));
	CPtr<ICoordinatesConverter> mirror = ZObj::CreateObject<ICoordinatesConverter>("Image.MirrorCoordinatesConverter");
	EXPECT_EQ(CBytes().Small(0).Int(0).Int(0).Byte(1).Data, Store([&](ZObj::CArchive& a) { mirror->Serialize(a); }));
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(CBytes().Small(0).Int(1).Int(1).Byte(2).Data,
											   [&](ZObj::CArchive& a) { mirror->Serialize(a); }));

	struct CRefused {
		const char* Name;
		std::vector<ZObj::uint8> Bytes;
	};
	// A rational is stored by the foundation as its two 32-bit parts.
	const std::vector<ZObj::uint8> angleZero = Store([](ZObj::CArchive& a) {
		ZObj::rational zero;
		a << zero;
	});
	CBytes rotateBytes;
	rotateBytes.Small(0).Int(10).Int(10).Int(10).Int(11);
	rotateBytes.Data.insert(rotateBytes.Data.end(), angleZero.begin(), angleZero.end());
	CBytes projectiveBytes;
	projectiveBytes.Small(0).Int(5).Int(5).Int(5).Int(5);
	projectiveBytes.Data.resize(projectiveBytes.Data.size() + 72, 0);
	const CRefused refused[] = {
		{"Image.RotateCoordinatesConverter", rotateBytes.Data},
		{"Image.ProjectiveTransformationCoordinatesConverter", projectiveBytes.Data},
		{"Image.TransposeCoordinatesConverter", CBytes().Small(0).Int(3).Int(4).Int(3).Int(4).Data},
	};
	for (const CRefused& r : refused) {
		CPtr<ICoordinatesConverter> object = ZObj::CreateObject<ICoordinatesConverter>(r.Name);
		EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE_VERSION", Load(r.Bytes, [&](ZObj::CArchive& a) { object->Serialize(a); }))
			<< r.Name;
	}
	// Sizes and offsets come back exactly.
	const CPtr<ICoordinatesConverter> skew(new CSkewCoordinatesConverter(CSize(9, 8), false, ZObj::rational(3, 100)));
	const CPtr<ICoordinatesConverter> skewLoaded = RoundTrip<ICoordinatesConverter>(skew);
	EXPECT_EQ(skew->GetTargetSize(), skewLoaded->GetTargetSize());
	EXPECT_EQ(forward(*skew, CPoint(8, 1)), forward(*skewLoaded, CPoint(8, 1)));
	// Unloaded stretch converters: points give 0, regions the division check.
	CPtr<ICoordinatesConverter> stretch =
		ZObj::CreateObject<ICoordinatesConverter>("Image.StretchCoordinatesConverter");
	EXPECT_EQ(CPoint(0, 0), forward(*stretch, CPoint(5, 7)));
	CPtr<IRegion> region = RegionOf({CRect(0, 0, 2, 2)});
	EXPECT_CHECK_ERROR("ERR_DIVIDE_ZERO", stretch->MapRegionForward(region, false));
	EXPECT_INTERNAL_ERROR(CStretchCoordinatesConverter(CSize(0, 5), CSize(5, 5)));
	EXPECT_INTERNAL_ERROR(CTransposeCoordinatesConverter(CSize(3, 4), CSize(3, 4)));
}

// Every name of the converter family creates an object of its class.
TEST(CoordinatesConvertersTest, FactoryNames)
{
	const char* names[] = {"Image.CompoundCoordinatesConverter",  "Image.CoordinatesConvertersCreator",
						   "Image.IdenticalCoordinatesConverter", "Image.InverseCoordinatesConverter",
						   "Image.MirrorCoordinatesConverter",	  "Image.ProjectiveTransformationCoordinatesConverter",
						   "Image.RotateCoordinatesConverter",	  "Image.ShiftCoordinatesConverter",
						   "Image.SkewCoordinatesConverter",	  "Image.StretchCoordinatesConverter",
						   "Image.TransposeCoordinatesConverter"};
	for (const char* name : names) {
		EXPECT_FALSE(ZObj::DoCreateObject(name).IsNull()) << name;
	}
}

// The rotators of a free angle are built once, under a lock: threads mapping through one fresh converter
// all get the results of a converter whose rotators already exist.
TEST(CoordinatesConvertersTest, RotateConverterSharedBetweenThreads)
{
	const CSize source(300, 200);
	const CSize target = GetRotatedImageSize(source, ZObj::rational(17, 1));
	const CRotateCoordinatesConverter warm(source, target, 17, 1);
	std::vector<CPoint> expected;
	for (int i = 0; i < 400; i++) {
		expected.push_back(forward(warm, CPoint(i % 300, i % 200)));
	}
	const CRotateCoordinatesConverter shared(source, target, 17, 1);
	std::vector<std::vector<CPoint>> results(4);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 400; i++) {
				results[t].push_back(forward(shared, CPoint(i % 300, i % 200)));
				CPoint back = results[t].back();
				shared.MapPointBackward(back, false);
			}
		});
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	for (const std::vector<CPoint>& result : results) {
		EXPECT_EQ(expected, result);
	}
}
