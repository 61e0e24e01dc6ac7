#include "ImageLevel.h"

#include "CurvesMerger.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

using ZObj::CPoint;
using ZObj::CPtr;

namespace Image {

namespace {

// floor(numerator / denominator) for a positive denominator.
int floorDivide(ZObj::int64 numerator, ZObj::int64 denominator)
{
	ZObj::int64 quotient = numerator / denominator;
	if ((numerator % denominator != 0) && (numerator < 0)) {
		quotient--;
	}
	return static_cast<int>(quotient);
}

int wholeDegrees(double a, double b)
{
	return static_cast<int>(std::floor(GetPolarAngle(a, b))) % 360;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Segments and lines

CPoint CImageSegment::GetStartPoint() const
{
	ZOBJ_ASSERT(!points.empty());
	return CPoint(points.front().X, points.front().Y);
}

CPoint CImageSegment::GetEndPoint() const
{
	ZOBJ_ASSERT(!points.empty());
	return CPoint(points.back().X, points.back().Y);
}

void CImageSegment::SetPoints(std::vector<TCurvePoint> newPoints)
{
	points = std::move(newPoints);
	totalWeight = 0;
	for (const TCurvePoint& point : points) {
		totalWeight += point.Weight;
	}
	averageWeight = points.empty() ? 0 : static_cast<double>(totalWeight) / points.size();
}

void CImageSegment::Reverse()
{
	std::reverse(points.begin(), points.end());
	std::swap(startOpen, endOpen);
}

CPoint CSegmentsLine::GetStartPoint() const
{
	ZOBJ_ASSERT(!Segments.empty());
	return Segments.front()->GetStartPoint();
}

CPoint CSegmentsLine::GetEndPoint() const
{
	ZOBJ_ASSERT(!Segments.empty());
	return Segments.back()->GetEndPoint();
}

int CSegmentsLine::GetPointsCount() const
{
	int count = 0;
	for (const TSegmentPtr& segment : Segments) {
		count += segment->GetPointsCount();
	}
	return count;
}

int CSegmentsLine::GetTotalWeight() const
{
	int total = 0;
	for (const TSegmentPtr& segment : Segments) {
		total += segment->GetTotalWeight();
	}
	return total;
}

double CSegmentsLine::GetBendAngle() const
{
	ZOBJ_ASSERT(!Segments.empty());
	const CImageSegment& first = *Segments.front();
	const CImageSegment& last = *Segments.back();
	return std::fabs(
		GetAngleBetweenSegments(first.GetStartPoint(), first.GetEndPoint(), last.GetStartPoint(), last.GetEndPoint()));
}

// ---------------------------------------------------------------------------------------------------------
// Image level

std::vector<CPoint> CImageLevel::MakeRing(int n)
{
	std::vector<CPoint> ring;
	for (int y = 0; y <= n; y++) {
		const int xMin = y == n ? 0 : static_cast<int>(std::ceil(std::sqrt((n - 0.5) * (n - 0.5) - y * y)));
		const int xMax = static_cast<int>(std::floor(std::sqrt((n + 0.5) * (n + 0.5) - y * y)));
		for (int x = xMin; x <= xMax; x++) {
			ring.emplace_back(x, y);
			if (x != 0) {
				ring.emplace_back(-x, y);
			}
			if (y != 0) {
				ring.emplace_back(x, -y);
				if (x != 0) {
					ring.emplace_back(-x, -y);
				}
			}
		}
	}
	return ring;
}

void CImageLevel::Init(int newSegmentLength, double newMaxSlope)
{
	ZOBJ_ASSERT(newSegmentLength >= 1 && newMaxSlope > 0);
	segmentLength = newSegmentLength;
	maxSlope = newMaxSlope;
}

void CImageLevel::Build(const IImage* imageX, const IImage* imageY, int orientation)
{
	ZOBJ_ASSERT(imageX != nullptr && imageY != nullptr);
	ZOBJ_ASSERT(imageX->GetColorType() == CT_Gray && imageY->GetColorType() == CT_Gray);
	CPtr<IImageInfo> infoX = imageX->GetImageInfo();
	CPtr<IImageInfo> infoY = imageY->GetImageInfo();
	ZOBJ_ASSERT(infoX->GetWidth() == infoY->GetWidth() && infoX->GetHeight() == infoY->GetHeight());
	ZOBJ_ASSERT(orientation >= 0 && orientation <= 2);
	const int n = segmentLength;
	// Directions.
	directions.clear();
	for (const CPoint& vector : MakeRing(n)) {
		const int ax = std::abs(vector.x);
		const int ay = std::abs(vector.y);
		if ((orientation == 1 && ay >= ax) || (orientation == 0 && ax >= ay)) {
			continue;
		}
		const int m = std::max(ax, ay);
		ZOBJ_ASSERT(m >= 1 && m <= n);
		if (maxSlope < 1 && m * maxSlope < std::min(ax, ay)) {
			continue;
		}
		std::vector<CPoint> steps;
		for (int k = 0; k <= m; k++) {
			// floor(k * v / m + 1/2) exactly: floor((2 k v + m) / (2 m)).
			steps.emplace_back(floorDivide(2LL * k * vector.x + m, 2LL * m),
							   floorDivide(2LL * k * vector.y + m, 2LL * m));
		}
		directions.push_back(std::move(steps));
	}
	// Weights: the component across a direction of length n, brought to a byte.
	quotients.assign(static_cast<std::size_t>(n + 1) * 255, 0);
	for (std::size_t v = 0; v < quotients.size(); v++) {
		quotients[v] = static_cast<unsigned char>(std::min<std::size_t>(255, v / n));
	}
	// Derivative field.
	width = infoX->GetWidth();
	height = infoX->GetHeight();
	gradientX.assign(static_cast<std::size_t>(width) * height, 0);
	gradientY.assign(static_cast<std::size_t>(width) * height, 0);
	CPtr<IGrayImageReader> readerX = imageX->GetImageReader<IGrayImageReader>();
	CPtr<IGrayImageReader> readerY = imageY->GetImageReader<IGrayImageReader>();
	for (int y = 0; y < height; y++) {
		const CGrayColor* rowX = readerX->GetLine(y);
		const CGrayColor* rowY = readerY->GetLine(y);
		for (int x = 0; x < width; x++) {
			gradientX[static_cast<std::size_t>(y) * width + x] = rowX[x] - 127;
			gradientY[static_cast<std::size_t>(y) * width + x] = rowY[x] - 127;
		}
		readerX->ReleaseLine(y);
		readerY->ReleaseLine(y);
	}
	built = true;
}

void CImageLevel::clearRegion(IRegion& region)
{
	region.IntersectRect(ZObj::CRect(0, 0, width, height));
	const ZObj::CRect bounds = region.GetBoundingRect();
	for (int y = bounds.top; y < bounds.bottom; y++) {
		for (const CRleStroke* run = region.GetRLELine(y); !IsRleTerminator(*run); run++) {
			for (int x = std::max<int>(run->Start, 0); x < std::min<int>(run->End, width); x++) {
				gradientX[static_cast<std::size_t>(y) * width + x] = 0;
				gradientY[static_cast<std::size_t>(y) * width + x] = 0;
			}
		}
	}
}

void CImageLevel::ExcludeRegion(const IRegion* region)
{
	ZOBJ_ASSERT(region != nullptr && built);
	CPtr<IRegion> copy = region->Clone();
	clearRegion(*copy);
}

void CImageLevel::RestrictToRegion(const IRegion* region)
{
	ZOBJ_ASSERT(region != nullptr && built);
	CPtr<IRegion> outside = ZObj::CreateObject<IRegion>("Image.Region");
	outside->SetRect(ZObj::CRect(0, 0, width, height));
	outside->Subtract(region);
	clearRegion(*outside);
}

TSegmentPtr CImageLevel::makeSegment(const CPoint& point, int direction, bool includeStart) const
{
	const std::vector<CPoint>& steps = directions[direction];
	const CPoint& vector = steps.back();
	std::vector<TCurvePoint> pixels;
	bool inside = true;
	for (std::size_t k = includeStart ? 0 : 1; k < steps.size(); k++) {
		const int x = point.x + steps[k].x;
		const int y = point.y + steps[k].y;
		if (x < 0 || x >= width || y < 0 || y >= height) {
			inside = false;
			break;
		}
		TCurvePoint pixel;
		pixel.X = x;
		pixel.Y = y;
		pixel.GradientX = gradientX[static_cast<std::size_t>(y) * width + x];
		pixel.GradientY = gradientY[static_cast<std::size_t>(y) * width + x];
		const int across = std::abs(vector.y * pixel.GradientX - vector.x * pixel.GradientY);
		pixel.Weight = quotients[std::min<std::size_t>(across, quotients.size() - 1)];
		pixels.push_back(pixel);
	}
	TSegmentPtr segment(new CImageSegment());
	segment->SetPoints(std::move(pixels));
	segment->SetEndOpen(inside);
	return segment;
}

void CImageLevel::GetSegmentsThroughPoint(const CPoint& point, std::vector<TSegmentPtr>& segments) const
{
	ZOBJ_ASSERT(built);
	for (int i = 0; i < GetDirectionCount(); i++) {
		TSegmentPtr segment = makeSegment(point, i, true);
		if (segment->GetPointsCount() > 0) {
			segments.push_back(std::move(segment));
		}
	}
}

void CImageLevel::GetSegmentsInCone(const CPoint& point, const CPoint& direction, double maxAngle,
									std::vector<TSegmentPtr>& segments) const
{
	ZOBJ_ASSERT(built);
	for (int i = 0; i < GetDirectionCount(); i++) {
		const CPoint& vector = directions[i].back();
		const ZObj::int64 dot =
			static_cast<ZObj::int64>(direction.x) * vector.x + static_cast<ZObj::int64>(direction.y) * vector.y;
		const double lengths = static_cast<double>(static_cast<ZObj::int64>(direction.x) * direction.x +
												   static_cast<ZObj::int64>(direction.y) * direction.y) *
							   (static_cast<double>(vector.x) * vector.x + static_cast<double>(vector.y) * vector.y);
		const double angle =
			lengths == 0 ? 0 : std::fabs(std::acos(std::min(1.0, std::max(-1.0, dot / std::sqrt(lengths)))));
		if (angle < maxAngle) {
			TSegmentPtr segment = makeSegment(point, i, false);
			if (segment->GetPointsCount() > 0) {
				segments.push_back(std::move(segment));
			}
		}
	}
}

// ---------------------------------------------------------------------------------------------------------
// Histogram checker

void CSegmentHistogramChecker::Init(int newMinGradientComponent, int newDirectionBins, int newMinPeakPercent)
{
	if (newDirectionBins == 0) {
		ZObj::GenerateCheck(ZObj::MsgDivideZero());
	}
	ZOBJ_ASSERT(newDirectionBins % 2 == 0 && newDirectionBins > 0);
	minGradientComponent = newMinGradientComponent;
	directionBins = newDirectionBins;
	minPeakPercent = newMinPeakPercent;
	const int divisor = std::gcd(360, directionBins);
	numerator = 360 / divisor;
	denominator = directionBins / divisor;
	bins.assign(255 * 255, 0);
	for (int a = -127; a <= 127; a++) {
		for (int b = -127; b <= 127; b++) {
			bins[(a + 127) * 255 + b + 127] =
				floorDivide(static_cast<ZObj::int64>(wholeDegrees(a, b)) * denominator, numerator);
		}
	}
	initialised = true;
}

bool CSegmentHistogramChecker::Check(const CImageSegment& segment) const
{
	ZOBJ_ASSERT(initialised);
	std::vector<int> histogram(directionBins, 0);
	for (const TCurvePoint& pixel : segment.GetPoints()) {
		if (std::abs(pixel.GradientX) > minGradientComponent || std::abs(pixel.GradientY) > minGradientComponent) {
			histogram[GetBin(std::clamp(pixel.GradientX, -127, 127), std::clamp(pixel.GradientY, -127, 127))]++;
		}
	}
	const int peak = static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
	if (histogram[peak] * 100 < segment.GetPointsCount() * minPeakPercent) {
		return false;
	}
	const CPoint s = segment.GetStartPoint();
	const CPoint e = segment.GetEndPoint();
	const int t = wholeDegrees(e.y - s.y, s.x - e.x);
	const int b0 = floorDivide(static_cast<ZObj::int64>(t) * denominator, numerator);
	const int rounded = floorDivide(static_cast<ZObj::int64>(t) * denominator + numerator / 2, numerator);
	const int b1 = rounded == b0 ? (b0 - 1 + directionBins) % directionBins : (b0 + 1) % directionBins;
	const int b2 = (b0 + directionBins / 2) % directionBins;
	const int b3 = (b1 + directionBins / 2) % directionBins;
	return peak == b0 || peak == b1 || peak == b2 || peak == b3;
}

} // namespace Image
