#include "Morvane/Geometry/TwoDimensionalPolygons.h"

#include "Morvane/Geometry/TwoDimensionalPlane.h"

#include <cmath>

namespace Morvane {
namespace TwoDimensionalGeometry {

using Geometry::WrapAdd;
using Geometry::WrapMul;
using Geometry::WrapSub;
using Plane::CDoublePlane;
using ZObj::CPoint;
using ZObj::int32;
using ZObj::int64;

#define TWO_D_CHECK(condition) MORVANE_GEOMETRY_CHECK(condition, TwoDimensionalGeometrySource)

namespace {

// Clipping treats coordinates this close as one place, and adds no crossing between them.
const double ClipTolerance = 1e-8;

CDoublePolygon toDouble(const CIntegerPolygon& polygon)
{
	CDoublePolygon result;
	result.SetBufferSize(polygon.Size());
	for (int i = 0; i < polygon.Size(); i++) {
		result.Add(CFPoint(polygon[i]));
	}
	return result;
}

CDoublePolygon rectangleCorners(double left, double top, double right, double bottom)
{
	CDoublePolygon corners;
	corners.Add(CFPoint(left, top));
	corners.Add(CFPoint(right, top));
	corners.Add(CFPoint(right, bottom));
	corners.Add(CFPoint(left, bottom));
	return corners;
}

CPoint difference(const CPoint& p, const CPoint& q)
{
	return CPoint(WrapSub(p.x, q.x), WrapSub(p.y, q.y));
}

int64 cross64(const CPoint& u, const CPoint& v)
{
	return static_cast<int64>(u.x) * v.y - static_cast<int64>(u.y) * v.x;
}

int64 dot64(const CPoint& u, const CPoint& v)
{
	return static_cast<int64>(u.x) * v.x + static_cast<int64>(u.y) * v.y;
}

// One clipping pass against the half-plane coordinate >= bound (keepGreater) or <= bound.
void clipPass(const CDoublePolygon& input, bool alongX, double bound, bool keepGreater, CDoublePolygon& output)
{
	output.DeleteAll();
	const int n = input.Size();
	auto coordinate = [alongX](const CFPoint& p) { return alongX ? p.x : p.y; };
	auto inside = [&](const CFPoint& p) { return keepGreater ? coordinate(p) >= bound : coordinate(p) <= bound; };
	for (int i = 0; i < n; i++) {
		const CFPoint& from = input[i];
		const CFPoint& to = input[i + 1 < n ? i + 1 : 0];
		const bool fromInside = inside(from);
		if (fromInside) {
			output.Add(from);
		}
		if (fromInside != inside(to) && std::fabs(coordinate(to) - coordinate(from)) >= ClipTolerance) {
			if (alongX) {
				output.Add(CFPoint(bound, from.y + (bound - from.x) * (to.y - from.y) / (to.x - from.x)));
			} else {
				output.Add(CFPoint(from.x + (bound - from.y) * (to.x - from.x) / (to.y - from.y), bound));
			}
		}
	}
}

bool nearlySame(const CFPoint& p, const CFPoint& q)
{
	return std::fabs(p.x - q.x) < ClipTolerance && std::fabs(p.y - q.y) < ClipTolerance;
}

bool clipToRectangle(const CDoublePolygon& polygon, const CFRect& rect, CDoublePolygon& result)
{
	CDoublePolygon scratch;
	clipPass(polygon, true, rect.left, true, result);
	clipPass(result, true, rect.right, false, scratch);
	clipPass(scratch, false, rect.top, true, result);
	clipPass(result, false, rect.bottom, false, scratch);
	result.DeleteAll();
	result.AddArray(scratch);
	for (int i = result.Size() - 1; i >= 1; i--) {
		if (nearlySame(result[i], result[i - 1])) {
			result.DeleteAt(i);
		}
	}
	if (result.Size() > 1 && nearlySame(result.Last(), result[0])) {
		result.DeleteLast();
	}
	return result.Size() > 0;
}

CFRect inclusiveRect(const ZObj::CRect& rect)
{
	return CFRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
}

bool splitByLine(const CLine& line, const CDoublePolygon& polygon, CDoublePolygon& positive, CDoublePolygon& other)
{
	const int n = polygon.Size();
	bool crossed = false;
	for (int i = 0; i < n; i++) {
		const CFPoint& from = polygon[i];
		const CFPoint& to = polygon[i + 1 < n ? i + 1 : 0];
		const bool fromPositive = SignedDistance(from, line) > 0;
		(fromPositive ? positive : other).Add(from);
		if (fromPositive != (SignedDistance(to, line) > 0)) {
			CFPoint crossing;
			TWO_D_CHECK(FindIntersection(line, CSegment(from, to), crossing));
			positive.Add(crossing);
			other.Add(crossing);
			crossed = true;
		}
	}
	return crossed;
}

} // namespace

CSegment GetExtremePoints(const CDoublePolygon& polygon, const CFPoint& direction)
{
	TWO_D_CHECK(polygon.Size() >= 2);
	return Plane::extremePoints<CDoublePlane>(polygon, direction.x, direction.y);
}

bool GetChord(const CLine& line, const CDoublePolygon& polygon, CSegment& chord)
{
	return Plane::chordOf<CDoublePlane>(line, polygon, chord);
}

bool GetChord(const CLine& line, const CIntegerPolygon& polygon, CSegment& chord)
{
	return Plane::chordOf<CDoublePlane>(line, toDouble(polygon), chord);
}

bool GetChord(const CLine& line, const ZObj::CRect& rect, CSegment& chord)
{
	if (rect.IsEmpty()) {
		return false;
	}
	const CDoublePolygon corners = rectangleCorners(rect.left, rect.top, rect.right - 1, rect.bottom - 1);
	return Plane::chordOf<CDoublePlane>(line, corners, chord);
}

bool SplitByLine(const CLine& line, const CDoublePolygon& polygon, CDoublePolygon& positive, CDoublePolygon& other)
{
	return splitByLine(line, polygon, positive, other);
}

bool SplitByLine(const CLine& line, const CIntegerPolygon& polygon, CDoublePolygon& positive, CDoublePolygon& other)
{
	return splitByLine(line, toDouble(polygon), positive, other);
}

bool SplitByLine(const CLine& line, const ZObj::CRect& rect, CDoublePolygon& positive, CDoublePolygon& other)
{
	return splitByLine(line, rectangleCorners(rect.left, rect.top, rect.right, rect.bottom), positive, other);
}

bool ClipToRectangle(const CDoublePolygon& polygon, const CFRect& rect, CDoublePolygon& result)
{
	return clipToRectangle(polygon, rect, result);
}

bool ClipToRectangle(const CDoublePolygon& polygon, const ZObj::CRect& rect, CDoublePolygon& result)
{
	return clipToRectangle(polygon, inclusiveRect(rect), result);
}

bool ClipToRectangle(const CIntegerPolygon& polygon, const CFRect& rect, CDoublePolygon& result)
{
	return clipToRectangle(toDouble(polygon), rect, result);
}

bool ClipToRectangle(const CIntegerPolygon& polygon, const ZObj::CRect& rect, CDoublePolygon& result)
{
	return clipToRectangle(toDouble(polygon), inclusiveRect(rect), result);
}

bool IsPointInside(const CFPoint& point, const CDoublePolygon& polygon)
{
	return Plane::isPointInside<CDoublePlane>(point, polygon);
}

bool IsPointInside(const CPoint& point, const CIntegerPolygon& polygon)
{
	const int n = polygon.Size();
	int count = 0;
	for (int i = 0; i < n; i++) {
		const CPoint& vi = polygon[i];
		const CPoint& vj = polygon[i + 1 < n ? i + 1 : 0];
		const int32 dyi = WrapSub(vi.y, point.y);
		const int32 dyj = WrapSub(vj.y, point.y);
		if ((dyi < 0) == (dyj < 0)) {
			continue;
		}
		if (point.x <= vi.x && point.x <= vj.x) {
			count++;
			continue;
		}
		if (point.x > vi.x && point.x > vj.x) {
			continue;
		}
		const int32 den = WrapSub(dyj, dyi);
		TWO_D_CHECK(den != 0);
		const int32 num = WrapSub(WrapMul(vi.x, dyj), WrapMul(vj.x, dyi));
		const int32 scaled = WrapMul(point.x, den);
		if (den > 0 ? scaled <= num : num <= scaled) {
			count++;
		}
	}
	return count % 2 == 1;
}

ZObj::CRect GetBoundingRect(const CIntegerPolygon& polygon)
{
	if (polygon.Size() == 0) {
		return ZObj::CRect();
	}
	ZObj::CRect rect = Plane::extremesOf<ZObj::CRect>(polygon);
	rect.right = WrapAdd(rect.right, 1);
	rect.bottom = WrapAdd(rect.bottom, 1);
	return rect;
}

ZObj::CRect GetBoundingRect(const CDoublePolygon& polygon)
{
	if (polygon.Size() == 0) {
		return ZObj::CRect();
	}
	CFRect extremes;
	GetBoundingRect(polygon, extremes);
	return Plane::nonEmptyOrZero(
		ZObj::CRect(static_cast<int32>(std::floor(extremes.left)), static_cast<int32>(std::floor(extremes.top)),
					static_cast<int32>(std::ceil(extremes.right)), static_cast<int32>(std::ceil(extremes.bottom))));
}

void GetBoundingRect(const CDoublePolygon& polygon, CFRect& rect)
{
	if (polygon.Size() == 0) {
		rect = CFRect(0, 0, -1, -1);
		return;
	}
	rect = Plane::extremesOf<CFRect>(polygon);
}

double DistanceToBoundary(const CFPoint& point, const CDoublePolygon& polygon)
{
	return Plane::distanceToBoundary<CDoublePlane>(point, polygon);
}

bool QuadranglesOverlap(const CDoublePolygon& quadrangle1, const CDoublePolygon& quadrangle2)
{
	return Plane::quadranglesOverlap<CDoublePlane>(quadrangle1, quadrangle2);
}

bool IsConvex(const CIntegerPolygon& polygon, bool* positive)
{
	const int n = polygon.Size();
	if (n < 3) {
		return true;
	}
	int turn = 0;
	int reversals = 0;
	for (int i = 0; i < n; i++) {
		const CPoint incoming = difference(polygon[i], polygon[i > 0 ? i - 1 : n - 1]);
		const CPoint outgoing = difference(polygon[i + 1 < n ? i + 1 : 0], polygon[i]);
		const int64 k = cross64(incoming, outgoing);
		if (k > 0) {
			if (turn < 0) {
				return false;
			}
			turn = 1;
		} else if (k < 0) {
			if (turn > 0) {
				return false;
			}
			turn = -1;
		} else if (dot64(incoming, outgoing) < 0) {
			// The outline turns back on itself: only a flat outline out and back may do so, twice.
			if (reversals > 1 || turn != 0) {
				return false;
			}
			reversals++;
		}
	}
	if (reversals == 2 && turn == 0) {
		return true;
	}
	TWO_D_CHECK(reversals == 0 && turn != 0);
	if (positive != nullptr) {
		*positive = turn > 0;
	}
	return true;
}

void OrientPositively(const CIntegerPolygon& polygon, CIntegerPolygon& result)
{
	bool positive = false;
	TWO_D_CHECK(IsConvex(polygon, &positive));
	if (&result == &polygon) {
		if (!positive) {
			for (int from = 0, to = result.Size() - 1; from < to; from++, to--) {
				const CPoint t = result[from];
				result[from] = result[to];
				result[to] = t;
			}
		}
		return;
	}
	result.DeleteAll();
	result.SetBufferSize(polygon.Size());
	for (int i = 0; i < polygon.Size(); i++) {
		result.Add(polygon[positive ? i : polygon.Size() - 1 - i]);
	}
}

void MinkowskiDifference(const CIntegerPolygon& polygonA, const CIntegerPolygon& polygonB, CIntegerPolygon& result,
						 ZObj::CArray<int>& provenance)
{
	const int nA = polygonA.Size();
	const int nB = polygonB.Size();
	CIntegerPolygon negated;
	negated.SetBufferSize(nB);
	for (int i = 0; i < nB; i++) {
		negated.Add(CPoint(WrapSub(0, polygonB[i].x), WrapSub(0, polygonB[i].y)));
	}
	provenance.DeleteAll();
	result.DeleteAll();
	auto sum = [](const CPoint& p, const CPoint& q) { return CPoint(WrapAdd(p.x, q.x), WrapAdd(p.y, q.y)); };
	if (nA == 1) {
		for (int i = 0; i < nB; i++) {
			result.Add(sum(polygonA[0], negated[i]));
			provenance.Add(i + nA);
		}
		return;
	}
	if (nB == 1) {
		for (int i = 0; i < nA; i++) {
			result.Add(sum(polygonA[i], negated[0]));
			provenance.Add(i);
		}
		return;
	}
	TWO_D_CHECK(nA >= 2 && nB >= 2);
	auto edgeA = [&](int i) { return difference(polygonA[(i + 1) % nA], polygonA[i % nA]); };
	auto edgeN = [&](int j) { return difference(negated[(j + 1) % nB], negated[j % nB]); };

	// Start at the vertex of −B whose outgoing edge is the first not to come before A's first edge.
	const CPoint first = edgeA(0);
	auto notBefore = [&first](const CPoint& f) {
		const int64 k = cross64(first, f);
		return k > 0 || (k == 0 && dot64(first, f) < 0);
	};
	int start = -1;
	for (int j = 0; j < 2 * nB && start < 0; j++) {
		if (notBefore(edgeN(j)) && !notBefore(edgeN(j + nB - 1))) {
			start = j;
		}
	}
	TWO_D_CHECK(start >= 0);

	CPoint point = sum(polygonA[0], negated[start % nB]);
	result.Add(point);
	point = sum(point, first);
	result.Add(point);
	provenance.Add(0);

	int iA = 1;
	int iN = start;
	int usedA = 1;
	int usedN = 0;
	CPoint previous = first;
	for (int step = 0; step < nA + nB - 2; step++) {
		const CPoint eA = edgeA(iA);
		const CPoint eN = edgeN(iN);
		const int64 k = cross64(eA, eN);
		const bool takeN = usedA == nA || (usedN < nB && (k < 0 || (k == 0 && dot64(eA, previous) <= 0)));
		if (takeN) {
			point = sum(point, eN);
			provenance.Add(iN % nB + nA);
			iN++;
			usedN++;
			previous = eN;
		} else {
			point = sum(point, eA);
			provenance.Add(iA % nA);
			iA++;
			usedA++;
			previous = eA;
		}
		result.Add(point);
	}
	if (usedN == nB && usedA == nA - 1) {
		provenance.Add(nA - 1);
	} else {
		TWO_D_CHECK(usedA == nA && usedN == nB - 1);
		provenance.Add(iN % nB + nA);
	}
	TWO_D_CHECK(result.Size() == nA + nB && provenance.Size() == nA + nB);
}

bool ConvexPolygonsOverlap(const CIntegerPolygon& polygonA, const CIntegerPolygon& polygonB)
{
	CIntegerPolygon difference;
	ZObj::CArray<int> provenance;
	MinkowskiDifference(polygonA, polygonB, difference, provenance);
	return IsPointInside(CPoint(0, 0), difference);
}

} // namespace TwoDimensionalGeometry
} // namespace Morvane
