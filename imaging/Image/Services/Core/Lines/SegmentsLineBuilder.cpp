#include "SegmentsLineBuilder.h"

#include "CurvesMerger.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CRect;

namespace Image {

namespace {

const double Pi = 3.141592653589793;
// A start segment must be walkable back from its end within this many degrees.
const double MaxReverseAngle = 5.0;

void sortByWeight(std::vector<TSegmentPtr>& segments)
{
	std::stable_sort(segments.begin(), segments.end(), [](const TSegmentPtr& a, const TSegmentPtr& b) {
		return a->GetAverageWeight() > b->GetAverageWeight();
	});
}

CPoint difference(const CPoint& to, const CPoint& from)
{
	return CPoint(to.x - from.x, to.y - from.y);
}

} // namespace

void CSegmentsLineBuilder::SetParams(const TSegmentsLineBuilderParams& newParams)
{
	params = newParams;
	searchAngle = params.SearchAngle * Pi / 180;
}

void CSegmentsLineBuilder::Init(const IImage* gradientX, const IImage* gradientY, int orientation)
{
	ZOBJ_ASSERT(gradientX != nullptr && gradientY != nullptr);
	level.Init(params.SegmentLength, params.MaxSlope);
	level.Build(gradientX, gradientY, orientation);
	checker.Init(params.MinGradientComponent, params.DirectionBins, params.MinPeakPercent);
	initialised = true;
}

void CSegmentsLineBuilder::ExcludeRegion(const IRegion* region)
{
	ZOBJ_ASSERT(initialised);
	level.ExcludeRegion(region);
}

void CSegmentsLineBuilder::RestrictToRegion(const IRegion* region)
{
	ZOBJ_ASSERT(initialised);
	level.RestrictToRegion(region);
}

TSegmentPtr CSegmentsLineBuilder::findContinuation(const CPoint& from, const CPoint& direction, double halfAngle,
												   double minThreshold) const
{
	ZOBJ_ASSERT(halfAngle > 0 && halfAngle <= Pi / 2);
	std::vector<TSegmentPtr> candidates;
	level.GetSegmentsInCone(from, direction, halfAngle, candidates);
	const double k = params.WeightShrinkage;
	const int n = static_cast<int>(candidates.size());
	double threshold = 0;
	if (n >= 2) {
		double sum = 0;
		for (const TSegmentPtr& candidate : candidates) {
			sum += candidate->GetAverageWeight();
		}
		threshold = k * sum / (n + k - 1);
	}
	threshold = std::max(threshold, minThreshold);
	candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
									[&](const TSegmentPtr& c) {
										return c->GetPointsCount() < 2 || c->GetAverageWeight() < threshold;
									}),
					 candidates.end());
	if (candidates.empty()) {
		return nullptr;
	}
	sortByWeight(candidates);
	for (TSegmentPtr& candidate : candidates) {
		if (checker.Check(*candidate)) {
			return std::move(candidate);
		}
	}
	// The strongest continuation is still taken, but growth stops after it.
	candidates.front()->SetEndOpen(false);
	return std::move(candidates.front());
}

bool CSegmentsLineBuilder::passesReverseCheck(const CImageSegment& segment) const
{
	const CPoint s = segment.GetStartPoint();
	const CPoint e = segment.GetEndPoint();
	const CPoint back = difference(s, e);
	TSegmentPtr found = findContinuation(e, back, Pi / 2, 0.0);
	return found != nullptr &&
		   GetAngleBetweenSegments(found->GetStartPoint(), found->GetEndPoint(), e, s) < MaxReverseAngle;
}

void CSegmentsLineBuilder::BuildLine(const CPoint& seed, CSegmentsLine& line)
{
	ZOBJ_ASSERT(initialised && line.IsEmpty());
	// Start.
	std::vector<TSegmentPtr> candidates;
	level.GetSegmentsThroughPoint(seed, candidates);
	candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
									[&](const TSegmentPtr& c) {
										return c->GetPointsCount() < 2 || c->GetAverageWeight() < params.MinStartWeight;
									}),
					 candidates.end());
	sortByWeight(candidates);
	auto accepted =
		std::find_if(candidates.begin(), candidates.end(), [&](const TSegmentPtr& c) { return checker.Check(*c); });
	if (accepted == candidates.end() || !passesReverseCheck(**accepted)) {
		return;
	}
	line.Segments.push_back(std::move(*accepted));

	// Forward.
	while (line.Segments.back()->IsEndOpen()) {
		CImageSegment& last = *line.Segments.back();
		const CPoint s = last.GetStartPoint();
		const CPoint e = last.GetEndPoint();
		ZOBJ_ASSERT(s != e);
		TSegmentPtr next = findContinuation(
			e, difference(e, s), searchAngle,
			std::max(params.MinContinuationWeight, last.GetAverageWeight() * params.RelativeContinuationWeight));
		if (next == nullptr) {
			last.SetEndOpen(false);
			break;
		}
		line.Segments.push_back(std::move(next));
		if (line.GetBendAngle() > params.MaxBendAngle) {
			line.Segments.pop_back();
			line.Segments.back()->SetEndOpen(false);
		}
	}
	// Backward.
	while (line.Segments.front()->IsStartOpen()) {
		CImageSegment& first = *line.Segments.front();
		const CPoint s = first.GetStartPoint();
		const CPoint e = first.GetEndPoint();
		ZOBJ_ASSERT(s != e);
		TSegmentPtr previous = findContinuation(
			s, difference(s, e), searchAngle,
			std::max(params.MinContinuationWeight, first.GetAverageWeight() * params.RelativeContinuationWeight));
		if (previous == nullptr) {
			first.SetStartOpen(false);
			break;
		}
		previous->Reverse();
		line.Segments.push_front(std::move(previous));
		if (line.GetBendAngle() > params.MaxBendAngle) {
			line.Segments.pop_front();
			line.Segments.front()->SetStartOpen(false);
		}
	}
}

CPtr<IRegion> CreateSegmentsLineSurrounding(const CSegmentsLine& line, int width)
{
	ZOBJ_ASSERT(width >= 1);
	CPtr<IRegion> result = ZObj::CreateObject<IRegion>("Image.Region");
	for (const TSegmentPtr& segment : line.Segments) {
		const CPoint s = segment->GetStartPoint();
		const CPoint e = segment->GetEndPoint();
		if (s.x == e.x || s.y == e.y) {
			result->AddRect(CRect(std::min(s.x, e.x) - width, std::min(s.y, e.y) - width,
								  std::max(s.x, e.x) + width + 1, std::max(s.y, e.y) + width + 1));
			continue;
		}
		// The raster line from s to e, each pixel grown by the width.
		const int steps = std::max(std::abs(e.x - s.x), std::abs(e.y - s.y));
		for (int k = 0; k <= steps; k++) {
			const int x = s.x + static_cast<int>(std::lround(static_cast<double>(e.x - s.x) * k / steps));
			const int y = s.y + static_cast<int>(std::lround(static_cast<double>(e.y - s.y) * k / steps));
			result->AddRect(CRect(x - width, y - width, x + width + 1, y + width + 1));
		}
	}
	return result;
}

CPtr<IRegion> CreateCurveBand(const IImageCurve* curve, int from, int to)
{
	ZOBJ_ASSERT(curve != nullptr && from < to);
	const bool horizontal = curve->IsHorizontal();
	const ZObj::CArray<CPoint>& nodes = curve->GetNodes();
	std::vector<CPoint> polygon;
	for (const CPoint& node : nodes) {
		polygon.emplace_back(node.x + (horizontal ? 0 : from), node.y + (horizontal ? from : 0));
	}
	for (int i = nodes.Size() - 1; i >= 0; i--) {
		polygon.emplace_back(nodes[i].x + (horizontal ? 0 : to), nodes[i].y + (horizontal ? to : 0));
	}
	CPtr<IRegion> band = ZObj::CreateObject<IRegion>("Image.Region");
	band->SetPolygonRegion(polygon.data(), static_cast<int>(polygon.size()));
	return band;
}

} // namespace Image
