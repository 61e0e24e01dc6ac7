#pragma once
// The homogeneous 3-vector of the geometry code: a point (x, y, w) standing for (x / w, y / w), or a line
// a·x + b·y + c = 0 held as (a, b, c). A constructed point always has w >= 0.

#include "Morvane/Geometry/GeometryTypes.h"
#include "Morvane/src/MorvaneApi.h"

#include <ZObj/Archive.h>
#include <ZObj/Array.h>
#include <ZObj/Rect.h>

namespace Morvane {
namespace Geometry {

class MORVANE_API CHomogeneousPoint {
public:
	double X;
	double Y;
	double W;

	CHomogeneousPoint() : X(0), Y(0), W(0) {}
	// A negative w negates all three, so that w >= 0; -0.0 and NaN leave the numbers as they are.
	CHomogeneousPoint(double x, double y, double w)
	{
		if (w < 0) {
			X = -x;
			Y = -y;
			W = -w;
		} else {
			X = x;
			Y = y;
			W = w;
		}
	}

	void Clear() { X = Y = W = 0; }
	void Assign(const CHomogeneousPoint& other)
	{
		X = other.X;
		Y = other.Y;
		W = other.W;
	}
	// The same point at any scale: cross-multiplied coordinates within 1e-8; a NaN compares unequal.
	bool IsEqual(const CHomogeneousPoint& other) const;
};

// The three doubles in order, eight bytes each as they lie in memory; an archive of the other direction is
// an internal error.
MORVANE_API ZObj::CArchive& operator<<(ZObj::CArchive& archive, const CHomogeneousPoint& point);
MORVANE_API ZObj::CArchive& operator>>(ZObj::CArchive& archive, CHomogeneousPoint& point);

} // namespace Geometry

namespace TwoDimensionalGeometry {

// The signed distance of a normalised line (a, b, c) to a polygon: 0 when the line touches or crosses it,
// the smallest a·x + b·y + c when every vertex lies on the positive side, the largest (nearest, 0 or
// negative) when none does; 0 for no vertices.
MORVANE_API double GetDistanceToPolygon(const ZObj::CArray<ZObj::CPoint>& polygon,
										const Geometry::CHomogeneousPoint& line);
MORVANE_API double GetDistanceToPolygon(const ZObj::CArray<Geometry::CFPoint>& polygon,
										const Geometry::CHomogeneousPoint& line);

} // namespace TwoDimensionalGeometry
} // namespace Morvane
