#pragma once
// A homogeneous 3-vector: a point (x, y, w) standing for (x / w, y / w), or a line (a, b, c). Every point
// built through the constructor keeps w >= 0, so "w > tolerance" reads as "finite".

#include "Morvane/Geometry/GeometryTypes.h"

namespace Morvane {
namespace Geometry {

class CFloatLine;

extern const char* const HomogeneousPointSource;

class CHomogeneousPoint {
public:
	double x;
	double y;
	double w;

	CHomogeneousPoint() : x(0), y(0), w(0) {}
	// A negative w negates all three (a w of -0.0 or NaN leaves them as they are).
	CHomogeneousPoint(double x_, double y_, double w_) : x(x_), y(y_), w(w_)
	{
		if (w < 0) {
			x = -x;
			y = -y;
			w = -w;
		}
	}

	void Clear() { x = y = w = 0; }
	void Assign(const CHomogeneousPoint& other)
	{
		x = other.x;
		y = other.y;
		w = other.w;
	}
	// Equal up to scale, by cross multiplication.
	bool IsEqual(const CHomogeneousPoint& other) const;
	bool IsAtInfinity() const { return !(w > GeometryTolerance) && !(w < -GeometryTolerance); }
	// (x / w, y / w); a point at infinity is an internal error.
	CFPoint ToCartesian() const;

	// Where two lines meet; (−b1, a1, 0), line1's direction at infinity, when both are the same line.
	static CHomogeneousPoint Cross(const CFloatLine& line1, const CFloatLine& line2);
};

} // namespace Geometry
} // namespace Morvane
