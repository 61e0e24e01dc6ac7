// A sampled function with linear interpolation.

#include "../SimpleFunctionInterpolation.h"

#include <ZObj/Exceptions.h>

#include <cmath>

namespace Image {
namespace Math {

namespace {

const char* const InterpolationSource = "Image/Libraries/Math/src/SimpleFunctionInterpolation";
const int ErrRangeStep = 35;
const int ErrRangeEmpty = 41;
const int ErrValuesStep = 51;
const int ErrValuesCount = 52;
const int ErrValuesEmpty = 55;
// Fewer samples leave nothing to interpolate between.
const int MinimumSamples = 2;

void check(bool condition, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, L"bad interpolation table", L"", InterpolationSource, line, 0);
	}
}

} // namespace

CSimpleFunctionInterpolation::CSimpleFunctionInterpolation() : minArgument(0), maxArgument(0), step(0), count(0) {}

CSimpleFunctionInterpolation::CSimpleFunctionInterpolation(const CSimpleFunctionInterpolation& other)
	: minArgument(other.minArgument), maxArgument(other.maxArgument), step(other.step), count(other.count)
{
	other.values.CopyTo(values);
}

CSimpleFunctionInterpolation& CSimpleFunctionInterpolation::operator=(const CSimpleFunctionInterpolation& other)
{
	if (this != &other) {
		minArgument = other.minArgument;
		maxArgument = other.maxArgument;
		step = other.step;
		count = other.count;
		other.values.CopyTo(values);
	}
	return *this;
}

void CSimpleFunctionInterpolation::Init(double minimum, double maximum, double step_)
{
	// The first argument and a positive step.
	minArgument = minimum;
	step = step_;
	check(step > 0, ErrRangeStep);
	// Room for the samples, at least the minimum count.
	const int n = std::max(MinimumSamples, static_cast<int>(std::ceil((maximum - minimum) / step)));
	count = n;
	values.Add(0.0, n);
	// The last sampled argument; the range must not be empty.
	maxArgument = minimum + (n - 1) * step;
	check(maxArgument > minArgument, ErrRangeEmpty);
}

void CSimpleFunctionInterpolation::Init(double minimum, double step_, const ZObj::CArray<double>& newValues)
{
	// The first argument, step and samples given.
	minArgument = minimum;
	step = step_;
	if (&newValues != &values) {
		newValues.CopyTo(values);
	}
	count = values.Size();
	// A positive step, enough samples and a range that is not empty.
	check(step > 0, ErrValuesStep);
	check(count >= MinimumSamples, ErrValuesCount);
	maxArgument = minimum + (count - 1) * step;
	check(maxArgument > minArgument, ErrValuesEmpty);
}

double CSimpleFunctionInterpolation::GetValue(double x) const
{
	const double* v = values.GetPtr();
	const double t = (x - minArgument) / step;
	if (t < 0) {
		return v[0];
	}
	// Beyond the int range the argument is past the last sample anyway.
	if (t >= count - 1) {
		return v[count - 1];
	}
	const int i = static_cast<int>(t);
	if (i + 1 >= count) {
		return v[count - 1];
	}
	const double f = t - i;
	return (1 - f) * v[i] + f * v[i + 1];
}

} // namespace Math
} // namespace Image
