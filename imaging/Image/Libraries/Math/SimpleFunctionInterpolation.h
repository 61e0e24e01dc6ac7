#pragma once
// A function sampled on an evenly spaced grid, read back by linear interpolation and clamped to its first
// and last samples outside the grid.

#include "MathApi.h"

#include <ZObj/Array.h>

namespace Image {
namespace Math {

class IMAGEMATH_API CSimpleFunctionInterpolation {
public:
	CSimpleFunctionInterpolation();
	CSimpleFunctionInterpolation(const CSimpleFunctionInterpolation& other);
	CSimpleFunctionInterpolation& operator=(const CSimpleFunctionInterpolation& other);

	// Samples minimum + k * step up to below the maximum (at least two), all zero; for a fresh object.
	void Init(double minimum, double maximum, double step);
	// Takes the sample values (at least two).
	void Init(double minimum, double step, const ZObj::CArray<double>& values);

	double GetValue(double x) const;
	double GetMinArgument() const { return minArgument; }
	double GetMaxArgument() const { return maxArgument; }
	int GetCount() const { return count; }
	ZObj::CArray<double>& Values() { return values; }
	const ZObj::CArray<double>& Values() const { return values; }

private:
	double minArgument;
	double maxArgument;
	double step;
	int count;
	ZObj::CArray<double> values;
};

} // namespace Math
} // namespace Image
