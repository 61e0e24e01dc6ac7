// Aspect ratio of a quadrangle: pinhole reconstruction with a focal length, the diagonals' offset without.

#include "../SideRatioFinder.h"

#include "../Quadrangle.h"

#include <Morvane/Geometry/FloatLine.h>
#include <Morvane/Geometry/HomogeneousPoint.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Image {

using Morvane::Geometry::CFloatLine;
using Morvane::Geometry::CFloatVector;
using Morvane::Geometry::CFPoint;
using Morvane::Geometry::CPolygon;

namespace {

const char* const FinderSource = "Image/Libraries/Toolset/src/AspectRatioFinder";
const double FilmWidth = 36;
const double DefaultFocalLength = 26;
const double GivenFocalBound = 0.07;
const double DefaultFocalBound = 0.1;
const double CrossingTolerance = 1e-8;

struct CVector3 {
	double x, y, z;
};

CVector3 cross(const CVector3& a, const CVector3& b)
{
	return CVector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const CVector3& a, const CVector3& b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

double sideLength(const CPolygon& quadrangle, TQuadrangleSide kind)
{
	const CQuadrangleSegment side = GetQuadrangleSide(quadrangle, kind);
	const double dx = static_cast<double>(side.End.x) - side.Start.x;
	const double dy = static_cast<double>(side.End.y) - side.Start.y;
	return std::sqrt(dx * dx + dy * dy);
}

int roundAway(double v)
{
	return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5);
}

CFloatVector difference(const ZObj::CPoint& from, const ZObj::CPoint& to)
{
	return CFloatVector(static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y);
}

} // namespace

CAspectRatioEstimate CAspectRatioFinder::Find(const CAspectRatioParams& newParams)
{
	const double f = newParams.FocalLength;
	if (!(f > 0 || f == 0 || f == -1)) {
		ZObj::GenerateInternalError(0, L"focal length", L"", FinderSource, __LINE__, 0);
	}
	params = newParams;
	CAspectRatioEstimate estimate;
	if (f != 0) {
		estimate.Ratio = CalculateRatio();
		GetRatioBounds(estimate.Ratio, estimate.LowerBound, estimate.UpperBound);
	} else {
		estimate.Ratio = EstimateRatio();
		EstimateRatioBounds(estimate.Ratio, estimate.LowerBound, estimate.UpperBound);
	}
	return estimate;
}

double CAspectRatioFinder::FindRatio(const CPolygon& quadrangle, const ZObj::CSize& imageSize)
{
	CAspectRatioParams ask;
	ask.Quadrangle = quadrangle;
	ask.ImageWidth = imageSize.cx;
	ask.ImageHeight = imageSize.cy;
	ask.FocalLength = 0;
	return Find(ask).Ratio;
}

double CAspectRatioFinder::FindRatio(const ZObj::CPoint& topLeft, const ZObj::CPoint& topRight,
									 const ZObj::CPoint& bottomLeft, const ZObj::CPoint& bottomRight,
									 const ZObj::CSize& imageSize)
{
	const ZObj::CPoint corners[4] = {topLeft, topRight, bottomRight, bottomLeft};
	return FindRatio(CreateQuadrangle(corners, 4, false), imageSize);
}

double CAspectRatioFinder::GetSquaredFocalLength() const
{
	const double focal = params.FocalLength == -1 ? DefaultFocalLength : params.FocalLength;
	const double pixels = std::max(params.ImageWidth, params.ImageHeight) * focal / FilmWidth;
	return pixels * pixels;
}

double CAspectRatioFinder::CalculateRatio() const
{
	const double f2 = GetSquaredFocalLength();
	const int cx = params.ImageWidth / 2;
	const int cy = params.ImageHeight / 2;
	CVector3 m[4];
	for (int i = 0; i < 4; i++) {
		m[i] = CVector3{static_cast<double>(params.Quadrangle[i].x - cx),
						static_cast<double>(params.Quadrangle[i].y - cy), 1};
	}
	const CVector3 m02 = cross(m[0], m[2]);
	const double k1 = dot(m02, m[3]) / dot(cross(m[1], m[2]), m[3]);
	const double k3 = dot(m02, m[1]) / dot(cross(m[3], m[2]), m[1]);
	const CVector3 r1{k1 * m[1].x - m[0].x, k1 * m[1].y - m[0].y, k1 - 1};
	const CVector3 r3{k3 * m[3].x - m[0].x, k3 * m[3].y - m[0].y, k3 - 1};
	return std::sqrt((r1.x * r1.x + r1.y * r1.y + f2 * r1.z * r1.z) / (r3.x * r3.x + r3.y * r3.y + f2 * r3.z * r3.z));
}

void CAspectRatioFinder::GetRatioBounds(double ratio, double& lower, double& upper) const
{
	const double d = params.FocalLength == -1 ? DefaultFocalBound : GivenFocalBound;
	lower = (1 - d) * ratio;
	upper = (1 + d) * ratio;
}

double CAspectRatioFinder::EstimateRatio() const
{
	const CPolygon& q = params.Quadrangle;
	const double left = sideLength(q, QS_Left);
	const double top = sideLength(q, QS_Top);
	const double right = sideLength(q, QS_Right);
	const double bottom = sideLength(q, QS_Bottom);
	CFloatLine first{CFPoint(q[0]), CFPoint(q[2])};
	CFloatLine second{CFPoint(q[1]), CFPoint(q[3])};
	first.Normalize();
	second.Normalize();
	const Morvane::Geometry::CHomogeneousPoint crossing = Morvane::Geometry::Cross(first, second);
	if (!(crossing.W > CrossingTolerance)) {
		ZObj::GenerateInternalError(0, L"parallel diagonals", L"", "Morvane/inc/Morvane.Geometry.HomogeneousPoint",
									__LINE__, 0);
	}
	const int gx = roundAway(crossing.X / crossing.W);
	const int gy = roundAway(crossing.Y / crossing.W);
	// 64-bit sums and distances: corners may lie anywhere in the 32-bit range.
	const ZObj::int64 centreX = (static_cast<ZObj::int64>(q[0].x) + q[1].x + q[2].x + q[3].x) / 4;
	const ZObj::int64 centreY = (static_cast<ZObj::int64>(q[0].y) + q[1].y + q[2].y + q[3].y) / 4;
	const ZObj::int64 dx = std::llabs(gx - centreX);
	const ZObj::int64 dy = std::llabs(gy - centreY);
	return (2 * dx + (top + bottom) / 2) / (2 * dy + (left + right) / 2);
}

void CAspectRatioFinder::EstimateRatioBounds(double ratio, double& lower, double& upper) const
{
	const CPolygon& q = params.Quadrangle;
	const double a1 = Morvane::Geometry::SignedAngle(difference(q[0], q[3]), difference(q[1], q[2]));
	const double a2 = Morvane::Geometry::SignedAngle(difference(q[0], q[1]), difference(q[3], q[2]));
	const double c = 0.5 * std::sqrt(a1 * a1 + a2 * a2) + 0.05;
	lower = (1 - c) * ratio;
	upper = (1 + c) * ratio;
}

} // namespace Image
