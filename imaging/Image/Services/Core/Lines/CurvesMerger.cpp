#include "CurvesMerger.h"

#include <algorithm>
#include <cmath>
#include <vector>

using ZObj::CArray;
using ZObj::CPoint;
using ZObj::CPtr;

namespace Image {

namespace {

const ZObj::CClassRegistration<CCurvesMerger> mergerRegistration("Image.CurvesMerger");
const ZObj::CClassRegistration<CCurvesMergerParams> paramsRegistration("Image.CurvesMergerParams");

const double Pi = 3.141592653589793;
// A continuing curve must reach this many pixels further along the main axis at both ends.
const int MinAdvance = 20;
// The largest gap, in pixels, between the end of a curve and the start of its continuation.
const double MaxGap = 7.0;

int mainCoordinate(const TCurvePoint& point, bool horizontal)
{
	return horizontal ? point.X : point.Y;
}

// The integer mean, rounded half away from zero.
int roundedMean(ZObj::int64 sum, int count)
{
	return static_cast<int>(sum > 0 ? (sum + count / 2) / count : (sum - count / 2) / count);
}

double distance(double x0, double y0, double x1, double y1)
{
	return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}

} // namespace

double GetAngleBetweenSegments(const CPoint& p1, const CPoint& p2, const CPoint& q1, const CPoint& q2)
{
	// Lengths and the dot product in 64 bits: page coordinates would overflow 32 bits when squared.
	const ZObj::int64 px = static_cast<ZObj::int64>(p2.x) - p1.x;
	const ZObj::int64 py = static_cast<ZObj::int64>(p2.y) - p1.y;
	const ZObj::int64 qx = static_cast<ZObj::int64>(q2.x) - q1.x;
	const ZObj::int64 qy = static_cast<ZObj::int64>(q2.y) - q1.y;
	const ZObj::int64 pp = px * px + py * py;
	const ZObj::int64 qq = qx * qx + qy * qy;
	if (pp == 0 || qq == 0) {
		return 0;
	}
	const double c = static_cast<double>(px * qx + py * qy) /
					 (std::sqrt(static_cast<double>(pp)) * std::sqrt(static_cast<double>(qq)));
	if (c > 1) {
		return 0;
	}
	if (c < -1) {
		return 180;
	}
	return std::acos(c) * 180 / Pi;
}

double GetPolarAngle(double a, double b)
{
	if (a == 0 && b == 0) {
		return 0;
	}
	const double angle = std::acos(a / std::sqrt(a * a + b * b)) * 180 / Pi;
	return b < 0 ? 360 - angle : angle;
}

bool CCurvesMerger::Continues(const IImageCurve* a, const IImageCurve* b) const
{
	ZOBJ_ASSERT(a != nullptr && b != nullptr && a != b);
	ZOBJ_ASSERT(!a->IsFixed() && !b->IsFixed());
	const bool horizontal = a->IsHorizontal();
	ZOBJ_ASSERT(horizontal == b->IsHorizontal());
	CPoint a1, a2, b1, b2;
	a->GetEnds(a1, a2);
	b->GetEnds(b1, b2);
	const double minLength = (horizontal ? imageSize.cx : imageSize.cy) * params->GetMinLengthRatio();
	if (minLength > a->GetLength() || minLength > b->GetLength()) {
		return false;
	}
	if (GetAngleBetweenSegments(a1, a2, b1, b2) > params->GetMaxAngle()) {
		return false;
	}
	if (a->GetNodes().Size() < 3 || b->GetNodes().Size() < 3) {
		return false;
	}
	const TCurvePoint aF = a->GetFirstPoint();
	const TCurvePoint aL = a->GetLastPoint();
	const TCurvePoint bF = b->GetFirstPoint();
	const TCurvePoint bL = b->GetLastPoint();
	// u runs along the main axis, v across it.
	auto u = [&](const TCurvePoint& p) { return static_cast<double>(horizontal ? p.X : p.Y); };
	auto v = [&](const TCurvePoint& p) { return static_cast<double>(horizontal ? p.Y : p.X); };
	if (!(u(bL) > u(aL) + MinAdvance && u(bF) > u(aF) + MinAdvance)) {
		return false;
	}
	const double ka = (v(aL) - v(aF)) / (u(aL) - u(aF));
	const double kb = (v(bL) - v(bF)) / (u(bL) - u(bF));
	const double k = (ka + kb) / (1 + ka * kb);
	// The gap keeps the asymmetric forms of the two orientations: plus across x, minus across y.
	const double across = horizontal ? k * (u(bF) - u(aL)) + (v(bF) - v(aL)) : (v(bF) - v(aL)) - k * (u(bF) - u(aL));
	const double gap = std::fabs(across) / std::sqrt(1 + k * k);
	return gap < MaxGap;
}

CPtr<IImageCurve> CCurvesMerger::joinChain(const CImageCurves& chain) const
{
	ZOBJ_ASSERT(!chain.IsEmpty());
	if (chain.Size() == 1) {
		return chain[0];
	}
	// Principal axis of every node of the chain.
	ZObj::int64 sumX = 0;
	ZObj::int64 sumY = 0;
	int count = 0;
	for (const CPtr<IImageCurve>& curve : chain) {
		for (const CPoint& node : curve->GetNodes()) {
			sumX += node.x;
			sumY += node.y;
			count++;
		}
	}
	ZOBJ_ASSERT(count >= 2);
	const int cx = roundedMean(sumX, count);
	const int cy = roundedMean(sumY, count);
	double s1 = 0;
	double s2 = 0;
	for (const CPtr<IImageCurve>& curve : chain) {
		for (const CPoint& node : curve->GetNodes()) {
			const double dx = node.x - cx;
			const double dy = node.y - cy;
			s1 += 2 * dx * dy;
			s2 += dx * dx - dy * dy;
		}
	}
	double t = s2 != 0 ? std::atan(s1 / s2) / 2 : Pi / 4;
	if (s1 * std::sin(2 * t) + s2 * std::cos(2 * t) < 0) {
		t += Pi / 2;
	}
	const double cosT = std::cos(t);
	const double sinT = std::sin(t);
	auto project = [&](double x, double y) { return (x - cx) * cosT + (y - cy) * sinT; };

	std::vector<double> bounds;
	for (const CPtr<IImageCurve>& curve : chain) {
		bounds.push_back(project(curve->GetFirstPoint().X, curve->GetFirstPoint().Y));
		bounds.push_back(project(curve->GetLastPoint().X, curve->GetLastPoint().Y));
	}
	std::sort(bounds.begin(), bounds.end());
	CImageCurves sections;
	for (std::size_t b = 0; b + 1 < bounds.size(); b++) {
		const double lo = bounds[b];
		const double hi = bounds[b + 1];
		auto inside = [&](double x, double y) {
			const double p = project(x, y);
			return p >= lo && p <= hi;
		};
		const IImageCurve* best = nullptr;
		int bestCount = -1;
		for (const CPtr<IImageCurve>& curve : chain) {
			int pointsInside = 0;
			for (const TCurvePoint& point : curve->GetPoints()) {
				pointsInside += inside(point.X, point.Y) ? 1 : 0;
			}
			if (pointsInside >= bestCount) {
				best = curve;
				bestCount = pointsInside;
			}
		}
		CArray<TCurvePoint> points;
		for (const TCurvePoint& point : best->GetPoints()) {
			if (inside(point.X, point.Y)) {
				points.Add(point);
			}
		}
		CArray<CPoint> nodes;
		for (const CPoint& node : best->GetNodes()) {
			if (inside(node.x, node.y)) {
				nodes.Add(node);
			}
		}
		if (best->GetPointsCount() > 1 && nodes.Size() >= 2) {
			CPtr<CImageCurve> section(new CImageCurve());
			section->Init(points, nodes, distance(nodes.First().x, nodes.First().y, nodes.Last().x, nodes.Last().y));
			sections.Add(section.Ptr());
		}
	}
	if (sections.IsEmpty()) {
		return chain[0];
	}
	const bool horizontal = chain[0]->IsHorizontal();
	std::vector<TCurvePoint> points;
	std::vector<CPoint> nodes;
	double length = 0;
	for (const CPtr<IImageCurve>& section : sections) {
		points.insert(points.end(), section->GetPoints().begin(), section->GetPoints().end());
		nodes.insert(nodes.end(), section->GetNodes().begin(), section->GetNodes().end());
		const TCurvePoint first = section->GetFirstPoint();
		const TCurvePoint last = section->GetLastPoint();
		length += distance(first.X, first.Y, last.X, last.Y);
	}
	std::sort(points.begin(), points.end(), [&](const TCurvePoint& p, const TCurvePoint& q) {
		return mainCoordinate(p, horizontal) < mainCoordinate(q, horizontal);
	});
	std::sort(nodes.begin(), nodes.end(),
			  [&](const CPoint& p, const CPoint& q) { return horizontal ? p.x < q.x : p.y < q.y; });
	CArray<TCurvePoint> joinedPoints;
	for (const TCurvePoint& point : points) {
		joinedPoints.Add(point);
	}
	CArray<CPoint> joinedNodes;
	for (const CPoint& node : nodes) {
		joinedNodes.Add(node);
	}
	CPtr<CImageCurve> joined(new CImageCurve());
	joined->Init(joinedPoints, joinedNodes, length);
	return joined.Ptr();
}

void CCurvesMerger::Merge(const CImageCurves& curves, ICurvesMergerParams* newParams, const ZObj::CSize& size,
						  CImageCurves& result)
{
	ZOBJ_ASSERT(newParams != nullptr);
	params = newParams;
	if (curves.IsEmpty()) {
		return;
	}
	ZOBJ_ASSERT(result.IsEmpty());
	imageSize = size;
	// Every curve runs forwards along the main axis of the first curve's orientation.
	ZOBJ_ASSERT(!curves[0].IsNull());
	const bool horizontal = curves[0]->IsHorizontal();
	CImageCurves prepared;
	for (const CPtr<IImageCurve>& curve : curves) {
		ZOBJ_ASSERT(!curve.IsNull() && !curve->IsFixed() && curve->IsHorizontal() == horizontal);
		const bool backwards =
			mainCoordinate(curve->GetFirstPoint(), horizontal) >= mainCoordinate(curve->GetLastPoint(), horizontal);
		prepared.Add(backwards ? curve->CreateReversed() : curve);
	}
	std::sort(prepared.begin(), prepared.end(), [&](const CPtr<IImageCurve>& p, const CPtr<IImageCurve>& q) {
		return mainCoordinate(p->GetFirstPoint(), horizontal) < mainCoordinate(q->GetFirstPoint(), horizontal);
	});
	// Chains: a used curve starts no chain of its own but may continue another.
	std::vector<bool> used(prepared.Size(), false);
	for (int i = 0; i < prepared.Size(); i++) {
		if (used[i]) {
			continue;
		}
		CImageCurves chain;
		chain.Add(prepared[i]);
		for (int l = i + 1; l < prepared.Size(); l++) {
			if (Continues(chain.Last(), prepared[l])) {
				chain.Add(prepared[l]);
				used[l] = true;
			}
		}
		result.Add(joinChain(chain));
	}
	// Longest curves first.
	std::sort(result.begin(), result.end(), [](const CPtr<IImageCurve>& p, const CPtr<IImageCurve>& q) {
		return p->GetPointsCount() > q->GetPointsCount();
	});
}

} // namespace Image
