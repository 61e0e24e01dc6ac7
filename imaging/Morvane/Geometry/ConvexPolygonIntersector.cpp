#include "Morvane/Geometry/ConvexPolygonIntersector.h"

namespace Morvane {
namespace Geometry {

const char* const ConvexPolygonIntersectorSource = "Morvane/src/Geometry.ConvexPolygonIntersector";

CConvexPolygonIntersector::CConvexPolygonIntersector(const CFPolygon& p, const CFPolygon& q)
	: P(p), Q(q), Exchanged(false), StepP(0), StepQ(0), Inside(I_Unknown), WorkValues{0, 0},
	  Finished(false), WorkFlags{false, false}
{}

void CConvexPolygonIntersector::Restart()
{
	Inside = I_Unknown;
	StepP = 0;
	StepQ = 0;
	Finished = false;
	WorkFlags[0] = false;
	WorkFlags[1] = false;
	Output.DeleteAll();
}

bool CConvexPolygonIntersector::IsFinished() const
{
	if (Output.Size() >= 2 && AreEqual(Output.Last(), Output[0])) {
		return true;
	}
	return Finished;
}

void CConvexPolygonIntersector::AdvanceP()
{
	if (Inside == (Exchanged ? I_QInner : I_PInner)) {
		Output.Add(EdgeP.end);
	}
	StepP = WrapAdd(StepP, 1);
}

void CConvexPolygonIntersector::AdvanceQ()
{
	if (Inside == (Exchanged ? I_PInner : I_QInner)) {
		Output.Add(EdgeQ.end);
	}
	StepQ = WrapAdd(StepQ, 1);
}

CFSegment CConvexPolygonIntersector::edgeFrom(const CFPolygon& polygon, int step, int offset)
{
	const int count = polygon.GetVertexCount();
	// Without vertices there is no edge, and the modulo below would divide by zero.
	MORVANE_GEOMETRY_CHECK(count > 0, ConvexPolygonIntersectorSource);
	// In 64 bits and brought into 0 ... count - 1, so that a counter near either end of its range still
	// names a vertex.
	ZObj::int64 index = (static_cast<ZObj::int64>(step) + offset) % count;
	if (index < 0) {
		index += count;
	}
	return polygon.GetSide(static_cast<int>(index));
}

} // namespace Geometry
} // namespace Morvane
