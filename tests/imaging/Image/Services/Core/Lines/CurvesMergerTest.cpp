#include "../ImageModelTestTools.h"

#include <Image/Services/Core/Lines/CurvesMerger.h>

#include <cmath>

using Image::CCurvesMerger;
using Image::CCurvesMergerParams;
using Image::CImageCurve;
using Image::CImageCurves;
using Image::TCurvePoint;
using ZObj::CArray;
using ZObj::CPoint;
using ZObj::CPtr;

namespace {

// A curve of one pixel per step from (x0, y0) to (x1, y1), with three nodes.
CPtr<Image::IImageCurve> segment(int x0, int y0, int x1, int y1)
{
	const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
	CArray<TCurvePoint> points;
	for (int i = 0; i <= steps; i++) {
		TCurvePoint point;
		point.X = x0 + static_cast<int>(std::lround(static_cast<double>(x1 - x0) * i / steps));
		point.Y = y0 + static_cast<int>(std::lround(static_cast<double>(y1 - y0) * i / steps));
		point.Weight = 100;
		points.Add(point);
	}
	CArray<CPoint> nodes;
	nodes.Add(CPoint(x0, y0));
	nodes.Add(CPoint((x0 + x1) / 2, (y0 + y1) / 2));
	nodes.Add(CPoint(x1, y1));
	CPtr<CImageCurve> curve(new CImageCurve());
	curve->Init(points, nodes, std::hypot(x1 - x0, y1 - y0));
	return curve.Ptr();
}

CPtr<Image::IImageCurve> transposed(const CPtr<Image::IImageCurve>& curve)
{
	return curve->CreateTransposed();
}

} // namespace

TEST(CurvesMerger, AnglesBetweenSegmentsAndPolarAngles)
{
	EXPECT_NEAR(90.0, Image::GetAngleBetweenSegments(CPoint(0, 0), CPoint(1, 0), CPoint(0, 0), CPoint(0, 5)), 1e-9);
	EXPECT_EQ(0.0, Image::GetAngleBetweenSegments(CPoint(0, 0), CPoint(0, 0), CPoint(0, 0), CPoint(0, 5)));
	EXPECT_NEAR(180.0, Image::GetAngleBetweenSegments(CPoint(0, 0), CPoint(3, 0), CPoint(0, 0), CPoint(-2, 0)), 1e-9);
	EXPECT_NEAR(270.0, Image::GetPolarAngle(0, -1), 1e-9);
	EXPECT_EQ(0.0, Image::GetPolarAngle(0, 0));
}

TEST(CurvesMerger, TheGapMeasureDiffersBetweenOrientations)
{
	CPtr<CCurvesMerger> merger(new CCurvesMerger());
	CPtr<CCurvesMergerParams> params(new CCurvesMergerParams());
	CImageCurves none;
	merger->Merge(none, params, ZObj::CSize(300, 300), none);
	// a from (0, 0) to (100, 5) and b from (150, 8) to (250, 13): k = 0.0997506, gap 7.948 across x.
	CPtr<Image::IImageCurve> a = segment(0, 0, 100, 5);
	CPtr<Image::IImageCurve> b = segment(150, 8, 250, 13);
	EXPECT_FALSE(merger->Continues(a, b));
	// Exchanged axes, the vertical form gives 1.978.
	EXPECT_TRUE(merger->Continues(transposed(a), transposed(b)));
	// Too short, too few nodes, not far enough along, or the same curve.
	EXPECT_FALSE(merger->Continues(a, segment(110, 5, 120, 6)));
	EXPECT_FALSE(merger->Continues(a, segment(10, 1, 200, 10)));
	EXPECT_INTERNAL_ERROR(merger->Continues(a, a));
	EXPECT_INTERNAL_ERROR(merger->Continues(a, Image::CreateImageCurveFromSegment(CPoint(150, 8), CPoint(250, 13))));
}

TEST(CurvesMerger, CollinearPiecesBecomeOneCurveOrderedBySize)
{
	CPtr<CCurvesMerger> merger(new CCurvesMerger());
	CPtr<CCurvesMergerParams> params(new CCurvesMergerParams());
	CImageCurves curves;
	curves.Add(segment(250, 103, 150, 102)); // backwards: reversed first
	curves.Add(segment(0, 100, 100, 101));
	curves.Add(segment(0, 200, 90, 230)); // another direction: a chain of its own
	CImageCurves result;
	merger->Merge(curves, params, ZObj::CSize(300, 300), result);
	ASSERT_EQ(2, result.Size());
	EXPECT_EQ(curves[2].Ptr(), result[1].Ptr());
	const CArray<TCurvePoint>& points = result[0]->GetPoints();
	EXPECT_GE(points.Size(), 201);
	for (int i = 1; i < points.Size(); i++) {
		EXPECT_LE(points[i - 1].X, points[i].X);
	}
	CPoint first;
	CPoint last;
	result[0]->GetEnds(first, last);
	EXPECT_EQ(0, first.x);
	EXPECT_EQ(250, last.x);
	EXPECT_NEAR(100, first.y, 1);
	EXPECT_NEAR(103, last.y, 1);

	CImageCurves single;
	single.Add(curves[1]);
	CImageCurves alone;
	merger->Merge(single, params, ZObj::CSize(300, 300), alone);
	EXPECT_EQ(curves[1].Ptr(), alone[0].Ptr());
	EXPECT_INTERNAL_ERROR(merger->Merge(single, params, ZObj::CSize(300, 300), alone));
}
