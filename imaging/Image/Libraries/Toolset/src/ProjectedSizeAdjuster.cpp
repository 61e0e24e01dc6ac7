// Perspective size adjustment of document quadrangles.

#include "../ProjectedSizeAdjuster.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Image {

using ZObj::CPoint;

namespace {

const char* const AdjusterSource = "Image/Libraries/Toolset/src/PerspectiveSizeAdjuster";
const int SizeLimit = 32512;
const double ParallelTolerance = 1e-8;
const double Pi = 3.14159265358979323846;

double length(const CPoint& a, const CPoint& b)
{
	const double dx = static_cast<double>(b.x) - a.x;
	const double dy = static_cast<double>(b.y) - a.y;
	return std::sqrt(dx * dx + dy * dy);
}

double cosineBetween(const CPoint& u, const CPoint& v)
{
	const double dotProduct = static_cast<double>(u.x) * v.x + static_cast<double>(u.y) * v.y;
	return dotProduct / (std::sqrt(static_cast<double>(u.x) * u.x + static_cast<double>(u.y) * u.y) *
						 std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y));
}

int roundAway(double v)
{
	return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5);
}

int limited(int value)
{
	return value >= SizeLimit + 1 ? SizeLimit : value;
}

// Where the lines a1-a2 and b1-b2 meet, rounded; false for parallel lines.
bool vanishingPoint(const CPoint& a1, const CPoint& a2, const CPoint& b1, const CPoint& b2, CPoint& point)
{
	const double la = a1.y - a2.y, lb = a2.x - a1.x;
	const double na = std::sqrt(la * la + lb * lb);
	const double ma = b1.y - b2.y, mb = b2.x - b1.x;
	const double nb = std::sqrt(ma * ma + mb * mb);
	if (na <= ParallelTolerance || nb <= ParallelTolerance) {
		ZObj::GenerateInternalError(0, L"side line without direction", L"", AdjusterSource, __LINE__, 0);
	}
	const double a = la / na, b = lb / na, c = -(a * a1.x + b * a1.y);
	const double d = ma / nb, e = mb / nb, f = -(d * b1.x + e * b1.y);
	double w = a * e - b * d;
	double x = b * f - c * e;
	double y = c * d - a * f;
	if (w < 0) {
		w = -w;
		x = -x;
		y = -y;
	}
	if (w <= ParallelTolerance) {
		return false;
	}
	point = CPoint(roundAway(x / w), roundAway(y / w));
	return true;
}

double angleAt(const CPoint& vertex, const CPoint& p, const CPoint& q)
{
	const double ux = static_cast<double>(p.x) - vertex.x, uy = static_cast<double>(p.y) - vertex.y;
	const double vx = static_cast<double>(q.x) - vertex.x, vy = static_cast<double>(q.y) - vertex.y;
	return std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy)) * 180 / Pi;
}

double largerAbsoluteAngle(const CPerspectiveDirection& direction)
{
	return std::max(std::abs(direction.First.Angle), std::abs(direction.Second.Angle));
}

} // namespace

double GetPerspectiveStretchFactor(double t)
{
	const double factor = t <= 25 ? (t - 5) * 0.3 / 20 + 1.1 : (t - 25) * 0.6 / 10 + 1.4;
	return std::min(3.0, std::max(1.0, factor));
}

bool CPerspectiveHints::PrefersHeight(const CPoint r[4]) const
{
	const int kh = Horizontal.Kind;
	const int kv = Vertical.Kind;
	if (kh != 0 && kv != 0) {
		const double cosLR = cosineBetween(r[1] - r[3], r[0] - r[2]);
		const double cosTB = cosineBetween(r[3] - r[2], r[1] - r[0]);
		return cosTB >= cosLR;
	}
	if (kh != 0 || kv != 0) {
		return kv == 0;
	}
	return largerAbsoluteAngle(Horizontal) < largerAbsoluteAngle(Vertical);
}

int CPerspectiveHints::ChooseByHints(const CPoint r[4]) const
{
	if (Horizontal.Kind != 0 && Vertical.Kind != 0) {
		return 2;
	}
	return PrefersHeight(r) ? 1 : 0;
}

void CPerspectiveSizeAdjuster::Init(const CPoint newCorners[4], const CPerspectiveHints& newHints,
									const ZObj::CSize& newImageSize)
{
	std::copy(newCorners, newCorners + 4, corners);
	hints = newHints;
	imageSize = newImageSize;
	aspectRatio = 0;
}

void CPerspectiveSizeAdjuster::SetAspectRatio(double ratio)
{
	if (!(ratio > 0)) {
		ZObj::GenerateInternalError(0, L"aspect ratio not positive", L"", AdjusterSource, __LINE__, 0);
	}
	aspectRatio = ratio;
}

ZObj::CSize CPerspectiveSizeAdjuster::GetAdjustedSize() const
{
	const int top = static_cast<int>(length(corners[0], corners[1]));
	const int bottom = static_cast<int>(length(corners[2], corners[3]));
	const int left = static_cast<int>(length(corners[0], corners[2]));
	const int right = static_cast<int>(length(corners[1], corners[3]));
	const int w = std::max(top, bottom);
	const int h = std::max(left, right);
	if (top == bottom && left == right) {
		return ZObj::CSize(w, h);
	}
	return hints.PrefersHeight(corners) ? AdjustHeight(w, h) : AdjustWidth(w, h);
}

ZObj::CSize CPerspectiveSizeAdjuster::AdjustWidth(int width, int height) const
{
	CPoint v = hints.Horizontal.VanishingPoint;
	if (v.x == 0 && v.y == 0 && !vanishingPoint(corners[0], corners[1], corners[2], corners[3], v)) {
		return ZObj::CSize(width, height);
	}
	const int h = limited(height);
	int w = 0;
	if (aspectRatio > 0) {
		w = static_cast<int>(std::floor(aspectRatio * h));
	} else {
		const int half = imageSize.cx / 2;
		const double t = angleAt(v, CPoint(half, 0), CPoint(half, imageSize.cy));
		w = static_cast<int>(std::floor(width * GetPerspectiveStretchFactor(t)));
	}
	return ZObj::CSize(limited(w), h);
}

ZObj::CSize CPerspectiveSizeAdjuster::AdjustHeight(int width, int height) const
{
	CPoint v = hints.Vertical.VanishingPoint;
	if (v.x == 0 && v.y == 0 && !vanishingPoint(corners[0], corners[2], corners[1], corners[3], v)) {
		return ZObj::CSize(width, height);
	}
	const int w = limited(width);
	int h = 0;
	if (aspectRatio > 0) {
		h = static_cast<int>(std::floor(w / aspectRatio));
	} else {
		const int half = imageSize.cx / 2;
		const double t = angleAt(v, CPoint(half - 1000, 0), CPoint(half + 1000, imageSize.cy));
		h = static_cast<int>(std::floor(height * GetPerspectiveStretchFactor(t)));
	}
	return ZObj::CSize(w, limited(h));
}

} // namespace Image
