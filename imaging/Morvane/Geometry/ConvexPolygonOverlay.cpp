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

// Inside states: P's current chain lies inside Q, or Q's inside P.
const int PChainInner = CConvexPolygonIntersector::I_PInner;
const int QChainInner = CConvexPolygonIntersector::I_QInner;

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

CConvexPolygonOverlay::CConvexPolygonOverlay(const CFPolygon& p, const CFPolygon& q) : walk(p, q)
{
	walk.Exchanged = true;
}

void CConvexPolygonOverlay::reset(bool intersection)
{
	// The exchanged walk emits the outer chain.
	walk.Exchanged = !intersection;
	walk.Restart();
}

bool CConvexPolygonOverlay::isClosed() const
{
	return walk.Output.Size() > 1 && AreEqual(walk.Output.Last(), walk.Output[0]);
}

bool CConvexPolygonOverlay::Run()
{
	const int nP = walk.P.GetVertexCount();
	const int nQ = walk.Q.GetVertexCount();
	walk.StepP = walk.StepQ = 0;
	walk.Inside = CConvexPolygonIntersector::I_Unknown;
	walk.Finished = nP == 0 || nQ == 0;
	const int bound = 2 * (nP + nQ);
	for (int step = 0;; step++) {
		if (isClosed()) {
			return !walk.Finished;
		}
		if (walk.Finished) {
			return false;
		}
		OVERLAY_CHECK(walk.Output.Size() <= bound && step < bound);
		walk.EdgeP = walk.P.GetSide(walk.StepP);
		walk.EdgeQ = walk.Q.GetSide(walk.StepQ);
		const int side = sideOf(walk.EdgeP, walk.EdgeQ.end);
		CFPoint crossing;
		if (FindIntersection(walk.EdgeP, walk.EdgeQ, crossing)) {
			if (!HandleIntersection(crossing, side)) {
				return false;
			}
		} else {
			Advance(side);
		}
		if (walk.StepP >= nP) {
			walk.StepP %= nP;
			walk.WorkFlags[0] = true;
		}
		if (walk.StepQ >= nQ) {
			walk.StepQ %= nQ;
			walk.WorkFlags[1] = true;
		}
		const bool pWrapped = walk.WorkFlags[0];
		const bool qWrapped = walk.WorkFlags[1];
		if ((walk.StepP > 0 && pWrapped && walk.Output.IsEmpty()) ||
			(walk.StepQ > 0 && qWrapped && walk.Output.IsEmpty())) {
			walk.Finished = true;
		}
	}
}

bool CConvexPolygonOverlay::Aims(const CFSegment& edge1, const CFSegment& edge2) const
{
	const double x = CrossProduct(directionOf(edge1), directionOf(edge2));
	if (std::fabs(x) < GeometryTolerance) {
		return false;
	}
	const int k = sideOf(edge2, edge1.end);
	return !((x > 0 && k == -1) || (x < 0 && k == 1));
}

void CConvexPolygonOverlay::Advance(int side)
{
	const bool pAims = Aims(walk.EdgeP, walk.EdgeQ);
	const bool qAims = Aims(walk.EdgeQ, walk.EdgeP);
	bool advanceP;
	if (pAims != qAims) {
		advanceP = pAims;
	} else {
		OVERLAY_CHECK(walk.Inside >= 0 && walk.Inside <= 2);
		if (walk.Inside != CConvexPolygonIntersector::I_Unknown) {
			advanceP = walk.Inside == QChainInner;
		} else if (CrossProduct(directionOf(walk.EdgeP), directionOf(walk.EdgeQ)) >= 0) {
			advanceP = side == 1;
		} else {
			// Turning the other way, the edge whose end lies outside the other's half-plane moves on.
			advanceP = sideOf(walk.EdgeQ, walk.EdgeP.end) != 1;
		}
	}
	// The walk state emits the edge's end while that polygon's chain is the one being traced.
	if (advanceP) {
		walk.AdvanceP();
	} else {
		walk.AdvanceQ();
	}
}

bool CConvexPolygonOverlay::HandleIntersection(const CFPoint& crossing, int side)
{
	if (HandleVertexContact(crossing)) {
		return true;
	}
	if (side == 1) {
		append(crossing);
		OVERLAY_CHECK(walk.Inside != QChainInner);
		walk.Inside = QChainInner;
		walk.StepP++;
		if (walk.Exchanged && !isClosed() && !walk.Finished) {
			append(walk.EdgeP.end);
		}
		return true;
	}
	if (side == -1) {
		append(crossing);
		OVERLAY_CHECK(walk.Inside != PChainInner);
		walk.Inside = PChainInner;
		if (walk.Exchanged && !isClosed() && !walk.Finished) {
			append(walk.EdgeQ.end);
		}
		walk.StepQ++;
		return true;
	}
	const CFloatVector r = directionOf(walk.EdgeP);
	const CFloatVector s = directionOf(walk.EdgeQ);
	OVERLAY_CHECK(areParallel(r, s));
	if (DotProduct(r, s) < 0) {
		return HandleOppositeOverlap();
	}
	if (AreEqual(walk.EdgeP.end, walk.EdgeQ.end)) {
		append(walk.EdgeP.end);
		walk.Inside = CConvexPolygonIntersector::I_Unknown;
	} else {
		const double toP = SquaredDistance(crossing, walk.EdgeP.end);
		const double toQ = SquaredDistance(crossing, walk.EdgeQ.end);
		OVERLAY_CHECK(std::fmin(toP, toQ) > LeastOverlapEnd);
		if (toP < toQ) {
			append(!walk.Exchanged ? walk.EdgeP.end : walk.EdgeQ.end);
			walk.Inside = PChainInner;
		} else {
			append(!walk.Exchanged ? walk.EdgeQ.end : walk.EdgeP.end);
			walk.Inside = QChainInner;
		}
	}
	walk.StepP++;
	walk.StepQ++;
	return true;
}

bool CConvexPolygonOverlay::HandleOppositeOverlap()
{
	if (!walk.Exchanged) {
		return false;
	}
	if (walk.Output.IsEmpty()) {
		if (AreEqual(walk.EdgeP.end, walk.EdgeQ.start)) {
			walk.Inside = PChainInner;
			append(walk.EdgeQ.end);
			walk.StepQ++;
		} else {
			walk.Inside = QChainInner;
			append(walk.EdgeP.end);
			walk.StepP++;
		}
		return true;
	}
	const bool afterP = AreEqual(walk.Output.Last(), walk.EdgeP.start);
	const bool afterQ = AreEqual(walk.Output.Last(), walk.EdgeQ.start);
	OVERLAY_CHECK(afterP || afterQ);
	if (afterP && afterQ) {
		walk.Finished = true;
		return false;
	}
	if (afterQ) {
		OVERLAY_CHECK(!AreEqual(walk.EdgeQ.start, walk.EdgeP.end));
		walk.Inside = QChainInner;
		append(walk.EdgeP.end);
		walk.StepP++;
	} else {
		OVERLAY_CHECK(!AreEqual(walk.EdgeQ.end, walk.EdgeP.start));
		walk.Inside = PChainInner;
		append(walk.EdgeQ.end);
		walk.StepQ++;
	}
	return true;
}

bool CConvexPolygonOverlay::HandleVertexContact(const CFPoint& crossing)
{
	const bool startsP = AreEqual(crossing, walk.EdgeP.start);
	const bool endsP = AreEqual(crossing, walk.EdgeP.end);
	const bool startsQ = AreEqual(crossing, walk.EdgeQ.start);
	const bool endsQ = AreEqual(crossing, walk.EdgeQ.end);
	if (!startsP && !endsP && !startsQ && !endsQ) {
		return false;
	}
	OVERLAY_CHECK(!(startsP && endsP) && !(startsQ && endsQ));
	const CFloatVector r = directionOf(walk.EdgeP);
	const CFloatVector s = directionOf(walk.EdgeQ);

	// One edge ends where the other starts: the boundaries chain through the point.
	if ((endsP && startsQ) || (startsP && endsQ)) {
		walk.Inside = CConvexPolygonIntersector::I_Unknown;
		if (!areParallel(r, s)) {
			append(crossing);
		}
		if (endsP) {
			walk.StepP++;
		} else {
			walk.StepQ++;
		}
		return true;
	}

	// Both edges end at the point.
	if (endsP && endsQ) {
		OVERLAY_CHECK(!goesStraightOn(r, s));
		const CFloatVector nextP = directionOf(walk.GetNextEdgeP());
		const CFloatVector nextQ = directionOf(walk.GetNextEdgeQ());
		if (!walk.Exchanged || !(goesStraightOn(nextP, r) || goesStraightOn(nextQ, s))) {
			append(crossing);
		}
		walk.StepP++;
		walk.StepQ++;
		walk.Inside = CConvexPolygonIntersector::I_Unknown;
		return true;
	}

	if (startsP && startsQ) {
		return handleBothStart();
	}

	const double theta = SignedAngle(r, s);
	OVERLAY_CHECK(!areParallel(r, s));
	// The point starts exactly one edge.
	if (startsP || startsQ) {
		if (walk.Exchanged && (walk.Output.IsEmpty() || !AreEqual(walk.Output.Last(), crossing)) &&
			((startsP && theta > 0) || (startsQ && theta < 0))) {
			append(crossing);
		}
		if (isClosed() || walk.Finished) {
			return true;
		}
		const int k = sideOf(walk.EdgeP, walk.EdgeQ.end);
		OVERLAY_CHECK(k != 0);
		if (k == 1) {
			walk.Inside = QChainInner;
			if (walk.Exchanged) {
				append(walk.EdgeP.end);
			}
			walk.StepP++;
		} else {
			walk.Inside = PChainInner;
			if (walk.Exchanged) {
				append(walk.EdgeQ.end);
			}
			walk.StepQ++;
		}
		return true;
	}

	// The point ends exactly one edge.
	if (!walk.Exchanged || (endsQ && theta > 0) || (endsP && theta < 0)) {
		append(crossing);
	}
	if (endsP) {
		walk.StepP++;
	} else {
		walk.StepQ++;
	}
	walk.Inside = CConvexPolygonIntersector::I_Unknown;
	return true;
}

bool CConvexPolygonOverlay::handleBothStart()
{
	const CFloatVector r = directionOf(walk.EdgeP);
	const CFloatVector s = directionOf(walk.EdgeQ);
	const CFloatVector previousP = directionOf(walk.GetPreviousEdgeP());
	const CFloatVector previousQ = directionOf(walk.GetPreviousEdgeQ());
	const double cornerP = SignedAngle(previousP, r);
	const double cornerQ = SignedAngle(previousQ, s);
	OVERLAY_CHECK(cornerP > 0 && cornerP < Pi && cornerQ > 0 && cornerQ < Pi);
	const double theta = SignedAngle(r, s);
	if (theta > 0 && theta < Pi - cornerP) {
		// Q's edge enters P's corner.
		walk.Inside = QChainInner;
		if (walk.Exchanged) {
			append(walk.EdgeP.end);
		}
		walk.StepP++;
	} else if (theta < 0 && -theta < Pi - cornerQ) {
		// P's edge enters Q's corner.
		walk.Inside = PChainInner;
		if (walk.Exchanged) {
			append(walk.EdgeQ.end);
		}
		walk.StepQ++;
	} else if (areParallel(r, previousQ) && DotProduct(r, previousQ) <= 0) {
		walk.Inside = PChainInner;
		if (walk.Exchanged) {
			append(walk.EdgeQ.end);
		}
		walk.StepQ++;
	} else if (!areParallel(s, previousP) || DotProduct(s, previousP) > 0) {
		// The polygons touch only at this point.
		walk.Finished = true;
	} else {
		walk.Inside = QChainInner;
		if (walk.Exchanged) {
			append(walk.EdgeP.end);
		}
		walk.StepP++;
	}
	return true;
}

bool CConvexPolygonOverlay::enclosesBoth() const
{
	const CFPolygon outline(walk.Output.GetPtr(), walk.Output.Size());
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
				point.x < side.start.x +
							  (point.y - side.start.y) * (side.end.x - side.start.x) / (side.end.y - side.start.y)) {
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
	return encloses(walk.P) && encloses(walk.Q);
}

void CConvexPolygonOverlay::openOutput()
{
	OVERLAY_CHECK(walk.Output.Size() > 1 && AreEqual(walk.Output[0], walk.Output.Last()));
	walk.Output.DeleteLast();
}

CFPolygon CConvexPolygonOverlay::GetIntersection()
{
	reset(true);
	if (Run()) {
		openOutput();
		if (walk.Output.Size() < 3) {
			walk.Output.DeleteAll();
		}
		return CFPolygon(walk.Output.GetPtr(), walk.Output.Size());
	}
	if (!walk.P.IsEmpty() && IsPointInConvexPolygon(walk.P[0], walk.Q, true)) {
		return walk.P;
	}
	if (!walk.Q.IsEmpty() && IsPointInConvexPolygon(walk.Q[0], walk.P, true)) {
		return walk.Q;
	}
	return CFPolygon();
}

void CConvexPolygonOverlay::GetUnion(ZObj::CArray<CFPolygon>& result)
{
	OVERLAY_CHECK(result.IsEmpty());
	reset(false);
	if (Run()) {
		openOutput();
		// An outline that encloses both polygons is their union, however few vertices it kept: collinear
		// sides of the two merge, so two pentagons may unite into a rectangle.
		if (enclosesBoth()) {
			result.Add(CFPolygon(walk.Output.GetPtr(), walk.Output.Size()));
			return;
		}
		// The walk closed around one polygon only: at a contact in a single point the local tests cannot
		// tell the chains apart. Polygons that only touch unite into both pieces; polygons that overlap
		// must never come back as two pieces.
		OVERLAY_CHECK(!(IntersectConvexPolygons(walk.P, walk.Q).GetArea() > 0));
		result.Add(walk.P);
		result.Add(walk.Q);
		return;
	}
	if (!walk.P.IsEmpty() && IsPointInConvexPolygon(walk.P[0], walk.Q, true)) {
		result.Add(walk.Q);
	} else if (!walk.Q.IsEmpty() && IsPointInConvexPolygon(walk.Q[0], walk.P, true)) {
		result.Add(walk.P);
	} else {
		if (!walk.P.IsEmpty()) {
			result.Add(walk.P);
		}
		if (!walk.Q.IsEmpty()) {
			result.Add(walk.Q);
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
