// 3 x 3 inverse, orthogonal regression, interpolation and the disjoint-set union's construction.

#include "Image/Libraries/Math/DisjointSetUnion.h"
#include "Image/Libraries/Math/LinearAlgebra.h"
#include "Image/Libraries/Math/OrthogonalRegression.h"
#include "Image/Libraries/Math/SimpleFunctionInterpolation.h"

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

using namespace Image::Math;
using Morvane::Geometry::CFPoint;
using Morvane::Geometry::CHomogeneousPoint;

namespace {

template <class TCall> int InternalErrorLine(TCall call)
{
	try {
		call();
	} catch (ZObj::CException* e) {
		const ZObj::CInternalError* internal = dynamic_cast<const ZObj::CInternalError*>(e);
		const int line = internal != nullptr ? internal->Line() : -2;
		e->Delete();
		return line;
	}
	return -1;
}

CMatrix3x3 Diagonal(double a, double b, double c)
{
	CMatrix3x3 m = {{{a, 0, 0}, {0, b, 0}, {0, 0, c}}};
	return m;
}

CMatrix3x3 Multiply(const CMatrix3x3& a, const CMatrix3x3& b)
{
	CMatrix3x3 r = {};
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			for (int k = 0; k < 3; k++) {
				r.m[i][j] += a.m[i][k] * b.m[k][j];
			}
		}
	}
	return r;
}

ZObj::CArray<CFPoint> Points(std::initializer_list<CFPoint> list)
{
	ZObj::CArray<CFPoint> points;
	for (const CFPoint& p : list) {
		points.Add(p);
	}
	return points;
}

} // namespace

TEST(LinearAlgebraTest, InverseOfKnownMatrices)
{
	const CMatrix3x3 identity = Invert3x3(Diagonal(1, 1, 1));
	const CMatrix3x3 halves = Invert3x3(Diagonal(2, 4, 8));
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_EQ(i == j ? 1.0 : 0.0, identity.m[i][j]);
		}
	}
	EXPECT_EQ(0.5, halves.m[0][0]);
	EXPECT_EQ(0.25, halves.m[1][1]);
	EXPECT_EQ(0.125, halves.m[2][2]);
	// A homography with a known inverse.
	const CMatrix3x3 h = {{{2, 1, 0}, {1, 1, 0}, {0, 0, 1}}};
	const CMatrix3x3 inverse = Invert3x3(h);
	const double expected[3][3] = {{1, -1, 0}, {-1, 2, 0}, {0, 0, 1}};
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			EXPECT_DOUBLE_EQ(expected[i][j], inverse.m[i][j]);
		}
	}
	// Random well-conditioned matrices: the product with the inverse is the identity.
	std::mt19937 random(3);
	std::uniform_real_distribution<double> value(-5, 5);
	for (int n = 0; n < 50; n++) {
		CMatrix3x3 m;
		for (auto& row : m.m) {
			for (double& v : row) {
				v = value(random);
			}
		}
		if (std::fabs(Determinant3x3(m)) < 0.5) {
			continue;
		}
		const CMatrix3x3 p = Multiply(m, Invert3x3(m));
		for (int i = 0; i < 3; i++) {
			for (int j = 0; j < 3; j++) {
				EXPECT_NEAR(i == j ? 1.0 : 0.0, p.m[i][j], 1e-9);
			}
		}
	}
}

TEST(LinearAlgebraTest, SingularMatrices)
{
	EXPECT_TRUE(IsSingular3x3(Diagonal(1, 1, 1e-17)));
	EXPECT_TRUE(IsSingular3x3(Diagonal(1e-6, 1e-6, 1e-6)));
	EXPECT_FALSE(IsSingular3x3(Diagonal(1e-5, 1e-5, 1e-5)));
	EXPECT_EQ(39, InternalErrorLine([] { Invert3x3(Diagonal(1, 1, 1e-17)); }));
	EXPECT_STREQ("ERR_IMAGE_MATH_LA_SINGULAR_MATRIX", MsgSingularMatrix().Name());
}

TEST(OrthogonalRegressionTest, KnownLines)
{
	struct CCase {
		std::vector<CFPoint> Points;
		double A;
		double B;
		double C;
		double Cx;
		double Cy;
	};
	const double r = std::sqrt(0.5);
	const CCase cases[] = {
		{{CFPoint(3, 4)}, 1, 0, -3, 3, 4},
		{{CFPoint(0, 0), CFPoint(2, 0)}, 0, 1, 0, 1, 0},
		{{CFPoint(0, 0), CFPoint(1, 1), CFPoint(2, 2)}, -r, r, 0, 1, 1},
		{{CFPoint(5, 5), CFPoint(5, 5), CFPoint(5, 5)}, 1, 0, -5, 5, 5},
		{{CFPoint(0, 0), CFPoint(1, 0), CFPoint(2, 0)}, 0, 1, 0, 1, 0},
		{{CFPoint(1, 0), CFPoint(1, 2), CFPoint(1, 7), CFPoint(1, -3)}, -1, 0, 1, 1, 1.5},
	};
	for (const CCase& c : cases) {
		ZObj::CArray<CFPoint> points;
		for (const CFPoint& p : c.Points) {
			points.Add(p);
		}
		CFPoint centre;
		const CHomogeneousPoint line = OrthogonalRegression(points, centre);
		EXPECT_NEAR(c.A, line.X, 1e-12);
		EXPECT_NEAR(c.B, line.Y, 1e-12);
		EXPECT_NEAR(c.C, line.W, 1e-12);
		EXPECT_NEAR(c.Cx, centre.x, 1e-12);
		EXPECT_NEAR(c.Cy, centre.y, 1e-12);
		const CHomogeneousPoint again = OrthogonalRegression(points);
		EXPECT_EQ(line.X, again.X);
	}
	const CHomogeneousPoint flat = OrthogonalRegression(Points({CFPoint(0, 0), CFPoint(1, 0), CFPoint(2, 0)}));
	EXPECT_TRUE(std::signbit(flat.X));
	EXPECT_EQ(51, InternalErrorLine([] { OrthogonalRegression(ZObj::CArray<CFPoint>()); }));
	EXPECT_NE(-1, InternalErrorLine([] { OrthogonalRegression(Points({CFPoint(1, 1), CFPoint(1, 1)})); }));
	// Coinciding points are refused by the geometry library's two-point line, as any caller of it sees.
	std::string source;
	try {
		OrthogonalRegression(Points({CFPoint(1, 1), CFPoint(1, 1)}));
	} catch (ZObj::CException* e) {
		const ZObj::CInternalError* internal = dynamic_cast<const ZObj::CInternalError*>(e);
		source = internal != nullptr ? internal->SourceFile() : "";
		e->Delete();
	}
	EXPECT_EQ("Morvane/src/TwoDimensionalGeometry", source);
	// Noisy points along a known line: the fit minimises perpendicular distances, whatever the slope.
	std::mt19937 random(9);
	std::normal_distribution<double> noise(0, 0.01);
	for (double angle : {0.1, 0.8, 1.5, 2.4}) {
		ZObj::CArray<CFPoint> points;
		for (int i = -20; i <= 20; i++) {
			points.Add(CFPoint(3 + i * std::cos(angle) + noise(random), -2 + i * std::sin(angle) + noise(random)));
		}
		const CHomogeneousPoint line = OrthogonalRegression(points);
		EXPECT_NEAR(1.0, line.X * line.X + line.Y * line.Y, 1e-12);
		EXPECT_NEAR(0.0, line.X * std::cos(angle) + line.Y * std::sin(angle), 1e-3);
		EXPECT_NEAR(0.0, line.X * 3 + line.Y * -2 + line.W, 1e-2);
	}
}

TEST(SimpleFunctionInterpolationTest, ValuesAndClamping)
{
	ZObj::CArray<double> values;
	values.Add(10);
	values.Add(20);
	values.Add(30);
	CSimpleFunctionInterpolation f;
	f.Init(0, 1, values);
	EXPECT_EQ(0, f.GetMinArgument());
	EXPECT_EQ(2, f.GetMaxArgument());
	const double cases[][2] = {{-1, 10}, {0, 10}, {0.5, 15}, {1.75, 27.5}, {2, 30}, {5, 30}};
	for (const auto& c : cases) {
		EXPECT_DOUBLE_EQ(c[1], f.GetValue(c[0])) << c[0];
	}
	const CSimpleFunctionInterpolation copy(f);
	EXPECT_DOUBLE_EQ(15, copy.GetValue(0.5));
	f.Init(1, 2, f.Values());
	EXPECT_DOUBLE_EQ(15, f.GetValue(2));
	CSimpleFunctionInterpolation range;
	range.Init(0, 10, 1);
	EXPECT_EQ(10, range.GetCount());
	EXPECT_EQ(9, range.GetMaxArgument());
	CSimpleFunctionInterpolation small;
	small.Init(0, 1, 1);
	EXPECT_EQ(2, small.GetCount());
	EXPECT_EQ(1, small.GetMaxArgument());
	ZObj::CArray<double> one;
	one.Add(1);
	CSimpleFunctionInterpolation bad;
	EXPECT_EQ(52, InternalErrorLine([&] { bad.Init(0, 1, one); }));
	EXPECT_EQ(51, InternalErrorLine([&] { bad.Init(0, 0, values); }));
	EXPECT_EQ(35, InternalErrorLine([&] { CSimpleFunctionInterpolation().Init(0, 1, -1); }));
}

TEST(DisjointSetUnionTest, Construction)
{
	const Image::CDisjointSetUnion empty;
	EXPECT_EQ(0, empty.Size());
	EXPECT_FALSE(empty.IsReady());
	const Image::CDisjointSetUnion three(3);
	EXPECT_TRUE(three.IsReady());
	ASSERT_EQ(3, three.Parents().Size());
	ASSERT_EQ(3, three.Ranks().Size());
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(-2, three.Parents()[i]);
		EXPECT_EQ(0, three.Ranks()[i]);
	}
	EXPECT_NE(-1, InternalErrorLine([] { Image::CDisjointSetUnion bad(0); }));
}

TEST(DisjointSetUnionTest, AbsentElementsRangesAndUnions)
{
	Image::CDisjointSetUnion sets(20);
	EXPECT_EQ(-2, sets.FindRoot(3));
	EXPECT_EQ(3, sets.AddElement(3));
	EXPECT_EQ(3, sets.FindRoot(3));

	EXPECT_EQ(10, sets.AddRange(10, 1));
	EXPECT_EQ(0, sets.Ranks()[10]);
	EXPECT_EQ(-2, sets.Parents()[11]);
	EXPECT_EQ(10, sets.AddRange(10, 4));
	EXPECT_EQ(1, sets.Ranks()[10]);
	for (int i = 11; i < 14; i++) {
		EXPECT_EQ(10, sets.Parents()[i]);
	}

	// Ties keep the first argument as root; the lower rank joins the higher.
	sets.AddElement(0);
	sets.AddElement(1);
	sets.AddElement(2);
	EXPECT_EQ(0, sets.UnionRoots(0, 0));
	EXPECT_EQ(0, sets.Ranks()[0]);
	EXPECT_EQ(0, sets.UnionRoots(0, 1));
	EXPECT_EQ(1, sets.Ranks()[0]);
	EXPECT_EQ(0, sets.UnionRoots(2, 0));
	EXPECT_EQ(1, sets.Ranks()[0]);
}

TEST(DisjointSetUnionTest, FindRootCompressesThePath)
{
	// 1 -> 0 -> 2 and 3 -> 2: two ranges joined on a tie.
	Image::CDisjointSetUnion sets(4);
	sets.AddRange(0, 2);
	sets.AddRange(2, 2);
	EXPECT_EQ(2, sets.UnionRoots(2, 0));
	EXPECT_EQ(2, sets.Ranks()[2]);
	EXPECT_EQ(0, sets.Parents()[1]);
	EXPECT_EQ(2, sets.FindRoot(1));
	EXPECT_EQ(2, sets.Parents()[1]);
	EXPECT_EQ(2, sets.Parents()[0]);
	EXPECT_EQ(-1, sets.Parents()[2]);
	EXPECT_NE(-1, InternalErrorLine([&] { sets.Reset(0); }));
}
