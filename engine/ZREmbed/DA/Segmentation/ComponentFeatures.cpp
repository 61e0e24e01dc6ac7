#include "ComponentFeatures.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

using ZObj::int64;
using ZObj::rational;

namespace {

// The integer inputs of one component, widened once so every product below is exact in 64 bits.
struct TInputs {
	int64 w, h, B, H, V, L, P, M, m;
	int64 scaleNum, scaleDen;

	TInputs(const ZObj::CRect& rect, const int* words, const rational& scale)
		: w(rect.Width()), h(rect.Height()), B(words[MW_Black]), H(words[MW_HorzRuns]), V(words[MW_VertRuns]),
		  L(words[MW_LongestRun]), P(words[MW_Loops]), M(std::max(w, h)), m(std::min(H, V)),
		  scaleNum(scale.Numerator()), scaleDen(scale.Denominator())
	{}
	int64 area() const { return std::llabs(w * h); }
	// h minus the rounded mean run: the height a single mean run leaves over.
	int64 heightLeft() const { return h - RoundedMeanRun(static_cast<int>(B), static_cast<int>(H)); }
};

typedef rational (*TFeatureFunction)(const TInputs& in);

rational f0(const TInputs& in)
{
	return rational(in.w, in.h);
}
rational f1(const TInputs& in)
{
	return rational(in.B * in.scaleDen, in.H * in.scaleNum);
}
rational f2(const TInputs& in)
{
	return rational(in.B, in.h * in.H);
}
rational f3(const TInputs& in)
{
	return rational(in.B, in.area());
}
rational f4(const TInputs& in)
{
	return rational(in.H * in.scaleNum, in.area() * in.scaleDen);
}
rational f5(const TInputs& in)
{
	return rational(in.H, in.w);
}
rational f6(const TInputs& in)
{
	return rational(in.H, in.h);
}
rational f7(const TInputs& in)
{
	return rational(in.H, in.M);
}
rational f8(const TInputs& in)
{
	return rational(in.B, in.M * in.M);
}
rational f9(const TInputs& in)
{
	return rational(in.area() - in.B, in.h * (in.h + in.H));
}
rational f10(const TInputs& in)
{
	return rational(in.V, in.w);
}
rational f11(const TInputs& in)
{
	return rational(in.V, in.H);
}
rational f12(const TInputs& in)
{
	return rational(in.B, in.h * in.V);
}
rational f13(const TInputs& in)
{
	return rational(in.L, in.h);
}
rational f14(const TInputs& in)
{
	return rational(in.L * std::max(in.H, in.V), in.B);
}
rational f15(const TInputs& in)
{
	return rational(in.H + in.V, in.M);
}
// The loop features are 0 without loops; no division is attempted then.
rational f16(const TInputs& in)
{
	return in.P == 0 ? rational() : rational(in.P * in.h, in.w);
}
rational f17(const TInputs& in)
{
	return in.P == 0 ? rational() : rational(in.heightLeft() * in.P, in.w);
}
rational f18(const TInputs& in)
{
	return in.P == 0 ? rational() : rational(in.P * in.h, in.m);
}
rational f19(const TInputs& in)
{
	return in.P == 0 ? rational() : rational(in.heightLeft() * in.P, in.m);
}
rational f20(const TInputs& in)
{
	return in.P == 0 ? rational() : rational(in.P, in.m);
}
rational f21(const TInputs& in)
{
	return in.P == 0 ? rational() : rational(in.P, in.B);
}
rational f22(const TInputs& in)
{
	return rational(32 * in.B, in.H + in.V);
}
rational f23(const TInputs& in)
{
	return rational(2 * in.w * in.scaleDen, in.scaleNum);
}
rational f24(const TInputs& in)
{
	return rational(2 * in.h * in.scaleDen, in.scaleNum);
}

struct TFeatureEntry {
	int Id;
	TFeatureFunction Function;
};

// Entry i computes feature i; the id of every entry equals its position.
const TFeatureEntry FeatureTable[ComponentFeatureCount] = {
	{0, f0},   {1, f1},	  {2, f2},	 {3, f3},	{4, f4},   {5, f5},	  {6, f6},	 {7, f7},	{8, f8},
	{9, f9},   {10, f10}, {11, f11}, {12, f12}, {13, f13}, {14, f14}, {15, f15}, {16, f16}, {17, f17},
	{18, f18}, {19, f19}, {20, f20}, {21, f21}, {22, f22}, {23, f23}, {24, f24}};

} // namespace

int RoundedMeanRun(int black, int horzRuns)
{
	const int64 b = black;
	const int64 n = horzRuns;
	if (n == 0) {
		// Raises the divide-by-zero check error like every other quotient of the features.
		(void)rational(b, n);
	}
	return static_cast<int>(b > 0 ? (b + n / 2) / n : (b - n / 2) / n);
}

rational ComponentScale(int resolution)
{
	return rational(resolution, 75);
}

void ComputeComponentFeatures(const ZObj::CRect& rect, const int* measurements, const rational& scale,
							  rational* features)
{
	const TInputs in(rect, measurements, scale);
	for (int i = 0; i < ComponentFeatureCount; i++) {
		features[i] = FeatureTable[i].Function(in);
	}
}

rational ComputeComponentFeature(int index, const ZObj::CRect& rect, const int* measurements, const rational& scale)
{
	return FeatureTable[index].Function(TInputs(rect, measurements, scale));
}

bool FeaturesInBox(const rational* features, const TFeatureBox& box)
{
	for (int i = 0; i < ComponentFeatureCount; i++) {
		const TFeatureBound& bound = box.Bounds[i];
		if (features[i] < rational(bound.LowNumerator, bound.LowDenominator)) {
			return false;
		}
		if (features[i] > rational(bound.HighNumerator, bound.HighDenominator)) {
			return false;
		}
	}
	return true;
}

} // namespace DAEmbed_PAVO4
