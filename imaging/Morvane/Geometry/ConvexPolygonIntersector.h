#pragma once
// The state of one walk that intersects two convex float polygons P and Q: a step counter per polygon
// (its current vertex is the counter modulo its vertex count), the current edge of each, which boundary is
// currently the inner one, and the vertices found so far. The walk itself decides the steps; this state
// emits the inner chain's vertices as the walk passes them, and tells when the outline has closed.

#include "Morvane/Geometry/Polygon.h"
#include "Morvane/src/MorvaneApi.h"

#include <ZObj/Array.h>

namespace Morvane {
namespace Geometry {

extern const char* const ConvexPolygonIntersectorSource;

class MORVANE_API CConvexPolygonIntersector {
public:
	// Values of `Inside`. With the exchange flag clear, advancing along Q emits while Q is inner and
	// advancing along P while P is inner; the exchange flag swaps the two.
	enum TInside { I_Unknown = 0, I_QInner = 1, I_PInner = 2 };

	// Copies share the callers' vertex bodies.
	CFPolygon P;
	CFPolygon Q;
	bool Exchanged;
	ZObj::CArray<CFPoint> Output;
	int StepP;
	int StepQ;
	int Inside;
	CFSegment EdgeP;
	CFSegment EdgeQ;
	// Scratch of the walk, kept across Restart.
	int WorkValues[2];
	bool Finished;
	// Scratch of the walk, cleared by Restart.
	bool WorkFlags[2];

	CConvexPolygonIntersector(const CFPolygon& p, const CFPolygon& q);

	// Starts the walk again over the same polygons: inside state, counters and flags cleared, the output
	// emptied with its storage kept; the exchange flag and the current edges stay.
	void Restart();
	// The output has closed (at least two points, the last equal to the first) or the walk said so.
	bool IsFinished() const;
	void SetFinished() { Finished = true; }

	// Emits the end of the current edge when this polygon is the inner one, then steps on.
	void AdvanceP();
	void AdvanceQ();

	// The edge from the vertex after the current one, and the edge that ends at the current vertex. A
	// polygon without vertices is an internal error.
	CFSegment GetNextEdgeP() const { return edgeFrom(P, StepP, 1); }
	CFSegment GetNextEdgeQ() const { return edgeFrom(Q, StepQ, 1); }
	CFSegment GetPreviousEdgeP() const { return edgeFrom(P, StepP, -1); }
	CFSegment GetPreviousEdgeQ() const { return edgeFrom(Q, StepQ, -1); }

private:
	static CFSegment edgeFrom(const CFPolygon& polygon, int step, int offset);
};

} // namespace Geometry
} // namespace Morvane
