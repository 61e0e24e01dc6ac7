#include "Morvane/Geometry/PolygonsSignedDistance.h"

#include <cmath>
#include <limits>

namespace Morvane {
namespace TwoDimensionalGeometry {

const char* const PolygonsSignedDistanceSource = "Morvane/src/TwoDimensionalGeometry.PolygonsSignedDistance";

#define SIGNED_DISTANCE_CHECK(condition) MORVANE_GEOMETRY_CHECK(condition, PolygonsSignedDistanceSource)

namespace {

// The nearest edge of the difference polygon to the origin: its index and distance. The smallest distance
// so far bounds the next edge, so edges facing away from the origin cost one line evaluation; an edge
// replaces an earlier one only when strictly nearer.
int findClosestEdge(const CIntegerPolygon& difference, double& smallest)
{
	const CFPoint origin(0.0, 0.0);
	const int count = difference.Size();
	smallest = std::numeric_limits<double>::max();
	int closest = 0;
	for (int k = 0; k < count; k++) {
		const CSegment edge{CFPoint(difference[k]), CFPoint(difference[k + 1 < count ? k + 1 : 0])};
		const double distance = LimitedDistanceToSegment(origin, edge, smallest);
		if (distance < smallest) {
			smallest = distance;
			closest = k;
		}
	}
	return closest;
}

// The vertex of polygon A or B that a source index of the difference names (the start of that edge).
const ZObj::CPoint& sourceVertex(const CIntegerPolygon& polygonA, const CIntegerPolygon& polygonB, int source)
{
	const int countA = polygonA.Size();
	SIGNED_DISTANCE_CHECK(source >= 0);
	if (source < countA) {
		return polygonA[source];
	}
	SIGNED_DISTANCE_CHECK(source - countA < polygonB.Size());
	return polygonB[source - countA];
}

// Crossings of the ray from the origin along +x with the outline; an odd count puts the origin inside. A
// point with y = 0 counts as not below, and the crossing point of an edge is placed exactly by the sign of
// the cross product of its ends, in 64 bits so that no coordinate range can overflow it.
bool isOriginInside(const CIntegerPolygon& difference)
{
	const int count = difference.Size();
	int crossings = 0;
	for (int k = 1; k <= count; k++) {
		const ZObj::CPoint& from = difference[k - 1];
		const ZObj::CPoint& to = difference[k < count ? k : 0];
		if ((from.y < 0) == (to.y < 0)) {
			continue;
		}
		if (from.x >= 0 && to.x >= 0) {
			crossings++;
			continue;
		}
		if (from.x < 0 && to.x < 0) {
			continue;
		}
		SIGNED_DISTANCE_CHECK(from.y != to.y);
		const ZObj::int64 cross = static_cast<ZObj::int64>(from.x) * to.y - static_cast<ZObj::int64>(to.x) * from.y;
		if (to.y > from.y ? cross >= 0 : cross <= 0) {
			crossings++;
		}
	}
	return (crossings & 1) != 0;
}

// The origin lies on the segment, decided exactly: collinear, and not beyond either end.
bool segmentHoldsOrigin(const ZObj::CPoint& from, const ZObj::CPoint& to)
{
	const ZObj::int64 cross = static_cast<ZObj::int64>(from.x) * to.y - static_cast<ZObj::int64>(to.x) * from.y;
	const ZObj::int64 dot = static_cast<ZObj::int64>(from.x) * to.x + static_cast<ZObj::int64>(from.y) * to.y;
	return cross == 0 && dot <= 0;
}

// The unit line along the edge through the touching vertex; its normal points to the edge's left, into a
// polygon in positive turning order, and is turned round when the polygon is B.
CLine lineAlongEdge(const Geometry::CSegment& edge, const ZObj::CPoint& vertex, bool edgeOfA)
{
	const double nx = static_cast<double>(edge.start.y) - edge.end.y;
	const double ny = static_cast<double>(edge.end.x) - edge.start.x;
	const double length = std::sqrt(nx * nx + ny * ny);
	SIGNED_DISTANCE_CHECK(length > 0);
	const double sign = edgeOfA ? 1.0 : -1.0;
	const double a = sign * nx / length;
	const double b = sign * ny / length;
	return CLine(a, b, -(a * vertex.x + b * vertex.y));
}

// The line's value at the polygon's vertex farthest from it.
double farthestValue(const CIntegerPolygon& polygon, const CLine& line)
{
	double farthest = 0;
	for (int i = 0; i < polygon.Size(); i++) {
		const double value = line.a * polygon[i].x + line.b * polygon[i].y + line.c;
		if (std::fabs(value) > std::fabs(farthest)) {
			farthest = value;
		}
	}
	return farthest;
}

} // namespace

double PolygonsSignedDistance(const CIntegerPolygon& polygonA, const CIntegerPolygon& polygonB,
							  Geometry::CHomogeneousPoint& separatingLine)
{
	const int countA = polygonA.Size();
	const int countB = polygonB.Size();
	SIGNED_DISTANCE_CHECK(countA > 0 && countB > 0);

	// The origin lies inside A + (-B) exactly when the polygons overlap, and its distance to the boundary
	// is the gap or the overlap depth.
	CIntegerPolygon difference;
	ZObj::CArray<int> sources;
	MinkowskiDifference(polygonA, polygonB, difference, sources);
	const int count = difference.Size();
	SIGNED_DISTANCE_CHECK(count > 0 && sources.Size() == count);

	double smallest = 0;
	const int closest = findClosestEdge(difference, smallest);

	// The polygon edge behind the closest edge of the difference.
	const int source = sources[closest];
	SIGNED_DISTANCE_CHECK(source >= 0);
	const bool edgeOfA = source < countA;
	Geometry::CSegment edge;
	if (edgeOfA) {
		edge = Geometry::CSegment(polygonA[source], polygonA[source + 1 < countA ? source + 1 : 0]);
	} else {
		const int j = source - countA;
		SIGNED_DISTANCE_CHECK(j < countB);
		edge = Geometry::CSegment(polygonB[j], polygonB[j + 1 < countB ? j + 1 : 0]);
	}

	// The vertex of the other polygon facing that edge: the first vertex after it, around the difference,
	// whose leaving edge belongs to the other polygon.
	int facing = -1;
	for (int step = 1; step < count && facing < 0; step++) {
		const int k = (closest + step) % count;
		if ((sources[k] < countA) != edgeOfA) {
			facing = sources[k];
		}
	}
	SIGNED_DISTANCE_CHECK(facing >= 0);
	const ZObj::CPoint& vertex = sourceVertex(polygonA, polygonB, facing);

	// When the polygons touch, the vertex lies on the edge; that is decided here exactly, because the
	// nearest point on the edge, computed in doubles, comes back off the vertex by rounding and would turn
	// the line in a direction of noise. The gap is then exactly 0.
	const bool touching = segmentHoldsOrigin(difference[closest], difference[closest + 1 < count ? closest + 1 : 0]);
	CLine line;
	if (touching) {
		line = lineAlongEdge(edge, vertex, edgeOfA);
		smallest = 0;
	} else {
		line = SeparatingLine(vertex, edge, edgeOfA);
	}
	const bool inside = isOriginInside(difference);
	// The edge's normal decides the orientation, and when the closest pair joins two vertices (at a sharp
	// corner or along an edge's line) it may point the wrong way across the pair and leave A on the
	// negative side. The line separates polygons that are apart, so A's vertex farthest from it tells the
	// side beyond rounding: A goes on the positive one.
	if (!inside && smallest > 0 && farthestValue(polygonA, line) < 0) {
		line = CLine(-line.a, -line.b, -line.c);
	}
	// Stored as is: a line's c keeps its sign, which the point constructor would not.
	separatingLine.X = line.a;
	separatingLine.Y = line.b;
	separatingLine.W = line.c;

	return inside ? -smallest : smallest;
}

double PolygonsSignedDistance(const ZObj::CArray<ZObj::CPoint>& polygonA, const ZObj::CArray<ZObj::CPoint>& polygonB,
							  Geometry::CHomogeneousPoint& separatingLine)
{
	CIntegerPolygon a;
	a.AddArray(polygonA);
	CIntegerPolygon b;
	b.AddArray(polygonB);
	return PolygonsSignedDistance(a, b, separatingLine);
}

} // namespace TwoDimensionalGeometry
} // namespace Morvane
