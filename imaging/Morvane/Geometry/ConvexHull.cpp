#include "Morvane/Geometry/ConvexHull.h"

#include <ZObj/Array.h>

namespace Morvane {
namespace Geometry {

using HullDetail::PrecedesAroundPivot;

const char* const ArrayExtSource = "Morvane/Core/../inc/Morvane.ArrayExt";

namespace {

template <class TPoint> using CPointList = ZObj::CFastArray<TPoint, 4>;

// A merge sort that stays within its bounds whatever the comparator answers: near-equal double points
// may not be strictly ordered by the angular comparator, and an unguarded sort could then run off the
// array.
template <class TPoint, class TLess> void sortPoints(TPoint* points, int count, TLess less)
{
	if (count < 2) {
		return;
	}
	ZObj::CArray<TPoint> scratch;
	scratch.SetSize(count);
	TPoint* from = points;
	TPoint* to = scratch.GetPtr();
	for (int width = 1; width < count; width *= 2) {
		for (int left = 0; left < count; left += 2 * width) {
			const int middle = left + width < count ? left + width : count;
			const int right = left + 2 * width < count ? left + 2 * width : count;
			int i = left;
			int j = middle;
			int k = left;
			while (i < middle && j < right) {
				to[k++] = less(from[j], from[i]) ? from[j++] : from[i++];
			}
			while (i < middle) {
				to[k++] = from[i++];
			}
			while (j < right) {
				to[k++] = from[j++];
			}
		}
		TPoint* swap = from;
		from = to;
		to = swap;
	}
	if (from != points) {
		for (int i = 0; i < count; i++) {
			points[i] = from[i];
		}
	}
}

// Puts the points in angular order around the pivot, nearer points first along one direction.
template <class TPolygon>
void SortAroundPivot(const typename CPolygonTraits<TPolygon>::TPoint& pivot,
					 CPointList<typename CPolygonTraits<TPolygon>::TPoint>& points)
{
	typedef typename CPolygonTraits<TPolygon>::TPoint TPoint;
	sortPoints(points.GetPtr(), points.Size(),
			   [&pivot](const TPoint& a, const TPoint& b) { return PrecedesAroundPivot<TPolygon>(pivot, a, b); });
}

// Keeps only strictly positive turns; the list is in angular order around its first point.
template <class TPolygon> void GrahamScan(CPointList<typename CPolygonTraits<TPolygon>::TPoint>& points)
{
	typedef CPolygonTraits<TPolygon> T;
	if (points.Size() <= 2) {
		return;
	}
	CPointList<typename T::TPoint> stack;
	stack.Add(points[0]);
	stack.Add(points[1]);
	for (int i = 2; i < points.Size(); i++) {
		while (stack.Size() >= 2 && T::Side(stack[stack.Size() - 2], stack[stack.Size() - 1], points[i]) != 1) {
			stack.DeleteLast();
		}
		stack.Add(points[i]);
	}
	points = std::move(stack);
}

template <class TPolygon> TPolygon makePolygon(const CPointList<typename CPolygonTraits<TPolygon>::TPoint>& points)
{
	return TPolygon(points.GetPtr(), points.Size());
}

template <class TPolygon> TPolygon convexHull(const typename CPolygonTraits<TPolygon>::TPoint* input, int count)
{
	typedef CPolygonTraits<TPolygon> T;
	typedef typename T::TPoint TPoint;
	if (count <= 0) {
		return TPolygon();
	}
	CPointList<TPoint> points;
	points.SetBufferSize(count);
	int pivot = 0;
	for (int i = 0; i < count; i++) {
		points.Add(input[i]);
		if (IsLowerPoint(input[i], input[pivot])) {
			pivot = i;
		}
	}
	SortAroundPivot<TPolygon>(input[pivot], points);
	// One pass instead of a deletion per repeat, so that many equal points stay linear; each point is
	// compared with its unmoved predecessor.
	TPoint previous = points[0];
	int kept = 1;
	for (int i = 1; i < points.Size(); i++) {
		const TPoint current = points[i];
		if (!T::Equal(current, previous)) {
			points[kept++] = current;
		}
		previous = current;
	}
	points.SetSize(kept);
	while (points.Size() > 1 && T::Equal(points.Last(), points[0])) {
		points.DeleteLast();
	}
	GrahamScan<TPolygon>(points);
	return makePolygon<TPolygon>(points);
}

// Cuts the hull to the run of consecutive vertices whose angle around the pivot increases.
template <class TPolygon>
void CutToIncreasingRun(const typename CPolygonTraits<TPolygon>::TPoint& pivot,
						CPointList<typename CPolygonTraits<TPolygon>::TPoint>& run)
{
	const int n = run.Size();
	if (n < 2) {
		return;
	}
	int start = n - 1;
	for (int s = 0; s <= n - 2; s++) {
		if (PrecedesAroundPivot<TPolygon>(pivot, run[s], run[s + 1])) {
			start = s;
			break;
		}
	}
	int end = -1;
	for (int j = n - 1; j >= start; j--) {
		if (PrecedesAroundPivot<TPolygon>(pivot, run[j], run[(j + 1) % n])) {
			end = (j + 1) % n;
			break;
		}
	}
	if (end > 0) {
		run.DeleteAt(end + 1, n - end - 1);
	} else {
		run.Add(run[0]);
	}
	run.DeleteAt(0, start);
}

// Merges the owner's vertices (in angular order, the pivot first) with the cut run of the other hull; a
// vertex that both share is kept once.
template <class TPolygon>
void MergeAroundPivot(const TPolygon& owner, const CPointList<typename CPolygonTraits<TPolygon>::TPoint>& run,
					  CPointList<typename CPolygonTraits<TPolygon>::TPoint>& merged)
{
	typedef CPolygonTraits<TPolygon> T;
	const typename T::TPoint& pivot = owner[0];
	merged.SetBufferSize(owner.GetVertexCount() + run.Size());
	int i = 0;
	int j = 0;
	while (i < owner.GetVertexCount() && j < run.Size()) {
		if (PrecedesAroundPivot<TPolygon>(pivot, owner[i], run[j])) {
			merged.Add(owner[i++]);
		} else if (T::Equal(owner[i], run[j])) {
			merged.Add(owner[i++]);
			j++;
		} else {
			merged.Add(run[j++]);
		}
	}
	for (; i < owner.GetVertexCount(); i++) {
		merged.Add(owner[i]);
	}
	for (; j < run.Size(); j++) {
		merged.Add(run[j]);
	}
}

template <class TPolygon> void uniteHulls(TPolygon& hull, const TPolygon& other)
{
	typedef CPolygonTraits<TPolygon> T;
	typedef typename T::TPoint TPoint;
	if (hull.IsEmpty()) {
		hull = other;
		return;
	}
	if (other.IsEmpty()) {
		return;
	}
	const bool hullOwnsPivot = IsLowerPoint(hull[0], other[0]);
	const TPolygon& owner = hullOwnsPivot ? hull : other;
	const TPolygon& rest = hullOwnsPivot ? other : hull;
	const TPoint pivot = owner[0];

	CPointList<TPoint> run;
	run.SetBufferSize(rest.GetVertexCount() + 1);
	for (int i = 0; i < rest.GetVertexCount(); i++) {
		run.Add(rest[i]);
	}
	CutToIncreasingRun<TPolygon>(pivot, run);

	CPointList<TPoint> merged;
	MergeAroundPivot(owner, run, merged);
	GrahamScan<TPolygon>(merged);
	hull = makePolygon<TPolygon>(merged);
}

template <class TPolygon> bool isSameHull(const TPolygon& hull1, const TPolygon& hull2)
{
	if (hull1.GetVertexCount() != hull2.GetVertexCount()) {
		return false;
	}
	for (int i = 0; i < hull1.GetVertexCount(); i++) {
		if (!CPolygonTraits<TPolygon>::Equal(hull1[i], hull2[i])) {
			return false;
		}
	}
	return true;
}

template <class TPolygon> bool containsHull(const TPolygon& hull, const TPolygon& inner)
{
	TPolygon united = hull;
	uniteHulls(united, inner);
	return isSameHull(hull, united);
}

template <class TPolygon> void transposeHull(TPolygon& hull)
{
	hull.Transpose();
	const int n = hull.GetVertexCount();
	if (n < 2) {
		return;
	}
	int lowest = 0;
	for (int i = 1; i < n; i++) {
		if (IsLowerPoint(hull[i], hull[lowest])) {
			lowest = i;
		}
	}
	auto& vertices = hull.CopyOnWrite();
	RotateLeft(vertices, lowest + 1);
	for (int from = 0, to = n - 1; from < to; from++, to--) {
		const auto t = vertices[from];
		vertices[from] = vertices[to];
		vertices[to] = t;
	}
}

} // namespace

CPolygon ConvexHull(const ZObj::CPoint* points, int count)
{
	return convexHull<CPolygon>(points, count);
}

CFPolygon ConvexHull(const CFPoint* points, int count)
{
	return convexHull<CFPolygon>(points, count);
}

CSPolygon ConvexHull(const CSPoint* points, int count)
{
	return convexHull<CSPolygon>(points, count);
}

CPolygon ConvexHull(const CFPolygon& polygon)
{
	const CPolygon rounded = polygon.ToPolygon();
	return ConvexHull(rounded.GetVertices(), rounded.GetVertexCount());
}

CPolygon ConvexHull(const CSPolygon& polygon)
{
	const CPolygon widened = polygon.ToPolygon();
	return ConvexHull(widened.GetVertices(), widened.GetVertexCount());
}

void UniteHulls(CPolygon& hull, const CPolygon& other)
{
	uniteHulls(hull, other);
}

void UniteHulls(CFPolygon& hull, const CFPolygon& other)
{
	uniteHulls(hull, other);
}

void UniteHulls(CSPolygon& hull, const CSPolygon& other)
{
	uniteHulls(hull, other);
}

bool ContainsHull(const CPolygon& hull, const CPolygon& inner)
{
	return containsHull(hull, inner);
}

bool ContainsHull(const CFPolygon& hull, const CFPolygon& inner)
{
	return containsHull(hull, inner);
}

bool ContainsHull(const CSPolygon& hull, const CSPolygon& inner)
{
	return containsHull(hull, inner);
}

bool IsSameHull(const CPolygon& hull1, const CPolygon& hull2)
{
	return isSameHull(hull1, hull2);
}

bool IsSameHull(const CFPolygon& hull1, const CFPolygon& hull2)
{
	return isSameHull(hull1, hull2);
}

bool IsSameHull(const CSPolygon& hull1, const CSPolygon& hull2)
{
	return isSameHull(hull1, hull2);
}

void TransposeHull(CPolygon& hull)
{
	transposeHull(hull);
}

void TransposeHull(CFPolygon& hull)
{
	transposeHull(hull);
}

void TransposeHull(CSPolygon& hull)
{
	transposeHull(hull);
}

} // namespace Geometry
} // namespace Morvane
