#include "Morvane/Geometry/ConvexPolygonOverlay.h"

#include "Morvane/Geometry/ConvexPolygon.h"
#include "Morvane/Geometry/Distance.h"
#include "Morvane/Geometry/Intersection.h"

#include <cmath>

namespace Morvane {
namespace Geometry {

const char* const ConvexPolygonAlgorithmsSource = "Morvane/src/Geometry.FloatConvexPolygonAlgorithms";

namespace {

const double Pi = 3.14159265358979323846;
// A collinear overlap must end measurably apart from the crossing point, or the walk would not move.
const double LeastOverlapEnd = 1e-32;

#define OVERLAY_CHECK(condition) MORVANE_GEOMETRY_CHECK(condition, ConvexPolygonAlgorithmsSource)

CFloatVector directionOf(const CFSegment& edge)
{
	return CFloatVector(edge.end - edge.start);
}

bool areParallel(const CFloatVector& r, const CFloatVector& s)
{
	return std::fabs(CrossProduct(r, s)) <= GeometryTolerance;
}

// Parallel and pointing the same way: the boundary runs straight on.
bool goesStraightOn(const CFloatVector& r, const CFloatVector& s)
{
	return areParallel(r, s) && DotProduct(r, s) > 0;
}

int sideOf(const CFSegment& edge, const CFPoint& point)
{
	return CFloatLine(edge.start, edge.end).GetSide(point);
}

} // namespace

CConvexPolygonOverlay::CConvexPolygonOverlay(const CFPolygon& p_, const CFPolygon& q_)
	: p(p_), q(q_), intersectionMode(false), a(0), b(0), inside(0), done(false), pWrapped(false), qWrapped(false)
{
}

void CConvexPolygonOverlay::reset(bool intersection)
{
	intersectionMode = intersection;
	output.DeleteAll();
	a = b = 0;
	inside = 0;
	done = pWrapped = qWrapped = false;
}

bool CConvexPolygonOverlay::isClosed() const
{
	return output.Size() > 1 && AreEqual(output.Last(), output[0]);
}

bool CConvexPolygonOverlay::Run()
{
	const int nP = p.GetVertexCount();
	const int nQ = q.GetVertexCount();
	a = b = 0;
	inside = 0;
	done = nP == 0 || nQ == 0;
	const int bound = 2 * (nP + nQ);
	for (int step = 0;; step++) {
		if (isClosed()) {
			return !done;
		}
		if (done) {
			return false;
		}
		OVERLAY_CHECK(output.Size() <= bound && step < bound);
		pEdge = p.GetSide(a);
		qEdge = q.GetSide(b);
		const int side = sideOf(pEdge, qEdge.end);
		CFPoint crossing;
		if (FindIntersection(pEdge, qEdge, crossing)) {
			if (!handleIntersection(crossing, side)) {
				return false;
			}
		} else {
			advance(side);
		}
		if (a >= nP) {
			a %= nP;
			pWrapped = true;
		}
		if (b >= nQ) {
			b %= nQ;
			qWrapped = true;
		}
		if ((a > 0 && pWrapped && output.IsEmpty()) || (b > 0 && qWrapped && output.IsEmpty())) {
			done = true;
		}
	}
}

bool CConvexPolygonOverlay::aims(const CFSegment& edge1, const CFSegment& edge2) const
{
	const double x = CrossProduct(directionOf(edge1), directionOf(edge2));
	if (std::fabs(x) < GeometryTolerance) {
		return false;
	}
	const int k = sideOf(edge2, edge1.end);
	return !((x > 0 && k == -1) || (x < 0 && k == 1));
}

void CConvexPolygonOverlay::advance(int side)
{
	const bool pAims = aims(pEdge, qEdge);
	const bool qAims = aims(qEdge, pEdge);
	bool advanceP;
	if (pAims != qAims) {
		advanceP = pAims;
	} else {
		OVERLAY_CHECK(inside >= 0 && inside <= 2);
		if (inside != 0) {
			advanceP = inside == 2;
		} else if (CrossProduct(directionOf(pEdge), directionOf(qEdge)) >= 0) {
			advanceP = side == 1;
		} else {
			// Turning the other way, the edge whose end lies outside the other's half-plane moves on.
			advanceP = sideOf(qEdge, pEdge.end) != 1;
		}
	}
	if (advanceP) {
		if ((inside == 1 && intersectionMode) || (inside == 2 && !intersectionMode)) {
			append(pEdge.end);
		}
		a++;
	} else {
		if ((inside == 2 && intersectionMode) || (inside == 1 && !intersectionMode)) {
			append(qEdge.end);
		}
		b++;
	}
}

bool CConvexPolygonOverlay::handleIntersection(const CFPoint& crossing, int side)
{
	if (handleVertexContact(crossing)) {
		return true;
	}
	if (side == 1) {
		append(crossing);
		OVERLAY_CHECK(inside != 2);
		inside = 2;
		a++;
		if (!intersectionMode && !isClosed() && !done) {
			append(pEdge.end);
		}
		return true;
	}
	if (side == -1) {
		append(crossing);
		OVERLAY_CHECK(inside != 1);
		inside = 1;
		if (!intersectionMode && !isClosed() && !done) {
			append(qEdge.end);
		}
		b++;
		return true;
	}
	const CFloatVector r = directionOf(pEdge);
	const CFloatVector s = directionOf(qEdge);
	OVERLAY_CHECK(areParallel(r, s));
	if (DotProduct(r, s) < 0) {
		return handleOppositeOverlap();
	}
	if (AreEqual(pEdge.end, qEdge.end)) {
		append(pEdge.end);
		inside = 0;
	} else {
		const double toP = SquaredDistance(crossing, pEdge.end);
		const double toQ = SquaredDistance(crossing, qEdge.end);
		OVERLAY_CHECK(std::fmin(toP, toQ) > LeastOverlapEnd);
		if (toP < toQ) {
			append(intersectionMode ? pEdge.end : qEdge.end);
			inside = 1;
		} else {
			append(intersectionMode ? qEdge.end : pEdge.end);
			inside = 2;
		}
	}
	a++;
	b++;
	return true;
}

bool CConvexPolygonOverlay::handleOppositeOverlap()
{
	if (intersectionMode) {
		return false;
	}
	if (output.IsEmpty()) {
		if (AreEqual(pEdge.end, qEdge.start)) {
			inside = 1;
			append(qEdge.end);
			b++;
		} else {
			inside = 2;
			append(pEdge.end);
			a++;
		}
		return true;
	}
	const bool afterP = AreEqual(output.Last(), pEdge.start);
	const bool afterQ = AreEqual(output.Last(), qEdge.start);
	OVERLAY_CHECK(afterP || afterQ);
	if (afterP && afterQ) {
		done = true;
		return false;
	}
	if (afterQ) {
		OVERLAY_CHECK(!AreEqual(qEdge.start, pEdge.end));
		inside = 2;
		append(pEdge.end);
		a++;
	} else {
		OVERLAY_CHECK(!AreEqual(qEdge.end, pEdge.start));
		inside = 1;
		append(qEdge.end);
		b++;
	}
	return true;
}

bool CConvexPolygonOverlay::handleVertexContact(const CFPoint& crossing)
{
	const bool startsP = AreEqual(crossing, pEdge.start);
	const bool endsP = AreEqual(crossing, pEdge.end);
	const bool startsQ = AreEqual(crossing, qEdge.start);
	const bool endsQ = AreEqual(crossing, qEdge.end);
	if (!startsP && !endsP && !startsQ && !endsQ) {
		return false;
	}
	OVERLAY_CHECK(!(startsP && endsP) && !(startsQ && endsQ));
	const CFloatVector r = directionOf(pEdge);
	const CFloatVector s = directionOf(qEdge);

	// One edge ends where the other starts: the boundaries chain through the point.
	if ((endsP && startsQ) || (startsP && endsQ)) {
		inside = 0;
		if (!areParallel(r, s)) {
			append(crossing);
		}
		if (endsP) {
			a++;
		} else {
			b++;
		}
		return true;
	}

	// Both edges end at the point.
	if (endsP && endsQ) {
		OVERLAY_CHECK(!goesStraightOn(r, s));
		const CFloatVector nextP = directionOf(p.GetSide((a + 1) % p.GetVertexCount()));
		const CFloatVector nextQ = directionOf(q.GetSide((b + 1) % q.GetVertexCount()));
		if (intersectionMode || !(goesStraightOn(nextP, r) || goesStraightOn(nextQ, s))) {
			append(crossing);
		}
		a++;
		b++;
		inside = 0;
		return true;
	}

	if (startsP && startsQ) {
		return handleBothStart();
	}

	const double theta = SignedAngle(r, s);
	OVERLAY_CHECK(!areParallel(r, s));
	// The point starts exactly one edge.
	if (startsP || startsQ) {
		if (!intersectionMode && (output.IsEmpty() || !AreEqual(output.Last(), crossing)) &&
			((startsP && theta > 0) || (startsQ && theta < 0))) {
			append(crossing);
		}
		if (isClosed() || done) {
			return true;
		}
		const int k = sideOf(pEdge, qEdge.end);
		OVERLAY_CHECK(k != 0);
		if (k == 1) {
			inside = 2;
			if (!intersectionMode) {
				append(pEdge.end);
			}
			a++;
		} else {
			inside = 1;
			if (!intersectionMode) {
				append(qEdge.end);
			}
			b++;
		}
		return true;
	}

	// The point ends exactly one edge.
	if (intersectionMode || (endsQ && theta > 0) || (endsP && theta < 0)) {
		append(crossing);
	}
	if (endsP) {
		a++;
	} else {
		b++;
	}
	inside = 0;
	return true;
}

bool CConvexPolygonOverlay::handleBothStart()
{
	const CFloatVector r = directionOf(pEdge);
	const CFloatVector s = directionOf(qEdge);
	const int nP = p.GetVertexCount();
	const int nQ = q.GetVertexCount();
	const CFloatVector previousP = directionOf(p.GetSide((a + nP - 1) % nP));
	const CFloatVector previousQ = directionOf(q.GetSide((b + nQ - 1) % nQ));
	const double cornerP = SignedAngle(previousP, r);
	const double cornerQ = SignedAngle(previousQ, s);
	OVERLAY_CHECK(cornerP > 0 && cornerP < Pi && cornerQ > 0 && cornerQ < Pi);
	const double theta = SignedAngle(r, s);
	if (theta > 0 && theta < Pi - cornerP) {
		// Q's edge enters P's corner.
		inside = 2;
		if (!intersectionMode) {
			append(pEdge.end);
		}
		a++;
	} else if (theta < 0 && -theta < Pi - cornerQ) {
		// P's edge enters Q's corner.
		inside = 1;
		if (!intersectionMode) {
			append(qEdge.end);
		}
		b++;
	} else if (areParallel(r, previousQ) && DotProduct(r, previousQ) <= 0) {
		inside = 1;
		if (!intersectionMode) {
			append(qEdge.end);
		}
		b++;
	} else if (!areParallel(s, previousP) || DotProduct(s, previousP) > 0) {
		// The polygons touch only at this point.
		done = true;
	} else {
		inside = 2;
		if (!intersectionMode) {
			append(pEdge.end);
		}
		a++;
	}
	return true;
}

bool CConvexPolygonOverlay::enclosesBoth() const
{
	const CFPolygon outline(output.GetPtr(), output.Size());
	auto onOutline = [&outline](const CFPoint& point) {
		for (int i = 0; i < outline.GetVertexCount(); i++) {
			if (SquaredDistance(point, outline.GetSide(i)) < GeometryTolerance * GeometryTolerance) {
				return true;
			}
		}
		return false;
	};
	// Half-open crossing count, which a ray running along a side cannot fool.
	auto inside = [&outline](const CFPoint& point) {
		bool odd = false;
		for (int i = 0; i < outline.GetVertexCount(); i++) {
			const CFSegment side = outline.GetSide(i);
			if ((side.start.y > point.y) != (side.end.y > point.y) &&
				point.x < side.start.x + (point.y - side.start.y) * (side.end.x - side.start.x) / (side.end.y - side.start.y)) {
				odd = !odd;
			}
		}
		return odd;
	};
	auto encloses = [&](const CFPolygon& polygon) {
		for (int k = 0; k < polygon.GetVertexCount(); k++) {
			if (!onOutline(polygon[k]) && !inside(polygon[k])) {
				return false;
			}
		}
		return true;
	};
	return encloses(p) && encloses(q);
}

void CConvexPolygonOverlay::openOutput()
{
	OVERLAY_CHECK(output.Size() > 1 && AreEqual(output[0], output.Last()));
	output.DeleteLast();
}

CFPolygon CConvexPolygonOverlay::GetIntersection()
{
	reset(true);
	if (Run()) {
		openOutput();
		if (output.Size() < 3) {
			output.DeleteAll();
		}
		return CFPolygon(output.GetPtr(), output.Size());
	}
	if (!p.IsEmpty() && IsPointInConvexPolygon(p[0], q, true)) {
		return p;
	}
	if (!q.IsEmpty() && IsPointInConvexPolygon(q[0], p, true)) {
		return q;
	}
	return CFPolygon();
}

void CConvexPolygonOverlay::GetUnion(ZObj::CArray<CFPolygon>& result)
{
	OVERLAY_CHECK(result.IsEmpty());
	reset(false);
	if (Run()) {
		openOutput();
		const int least = p.GetVertexCount() < q.GetVertexCount() ? p.GetVertexCount() : q.GetVertexCount();
		OVERLAY_CHECK(output.Size() >= least);
		if (enclosesBoth()) {
			result.Add(CFPolygon(output.GetPtr(), output.Size()));
			return;
		}
		// The walk closed around one polygon only: at a contact in a single point the local tests cannot
		// tell the chains apart. Polygons that only touch unite into both pieces; polygons that overlap
		// must never come back as two pieces.
		OVERLAY_CHECK(!(IntersectConvexPolygons(p, q).GetArea() > 0));
		result.Add(p);
		result.Add(q);
		return;
	}
	if (!p.IsEmpty() && IsPointInConvexPolygon(p[0], q, true)) {
		result.Add(q);
	} else if (!q.IsEmpty() && IsPointInConvexPolygon(q[0], p, true)) {
		result.Add(p);
	} else {
		if (!p.IsEmpty()) {
			result.Add(p);
		}
		if (!q.IsEmpty()) {
			result.Add(q);
		}
	}
}

CFPolygon IntersectConvexPolygons(const CFPolygon& polygon1, const CFPolygon& polygon2)
{
	CConvexPolygonOverlay overlay(polygon1, polygon2);
	return overlay.GetIntersection();
}

void UniteConvexPolygons(const CFPolygon& polygon1, const CFPolygon& polygon2, ZObj::CArray<CFPolygon>& result)
{
	CConvexPolygonOverlay overlay(polygon1, polygon2);
	overlay.GetUnion(result);
}

} // namespace Geometry
} // namespace Morvane
