#pragma once
// Resolution-independent shape features of a connected component: 25 exact fractions of its rectangle, its
// five measurement words and a scale (resolution / 75), and constant boxes in that feature space that
// enclose one class of components each. Integer arithmetic only, so every platform classifies alike.

#include <ZObj/Rational.h>
#include <ZObj/Rect.h>

namespace DAEmbed_PAVO4 {

// Positions of the five measurement words of an image object, in their stored order.
enum TMeasurementWord {
	MW_Black = 0,	   // black-pixel count B
	MW_HorzRuns = 1,   // horizontal-run count H
	MW_VertRuns = 2,   // vertical-run count V (black pixels whose upper neighbour is white)
	MW_LongestRun = 3, // longest horizontal run L
	MW_Loops = 4,	   // loop count P
	MW_Count = 5
};

const int ComponentFeatureCount = 25;

// One feature's inclusive range: {feature id, low numerator, low denominator, high numerator, high
// denominator}.
struct TFeatureBound {
	int FeatureId;
	int LowNumerator;
	int LowDenominator;
	int HighNumerator;
	int HighDenominator;
};
struct TFeatureBox {
	TFeatureBound Bounds[ComponentFeatureCount];
};

// The scale fraction: resolution / 75, so that a length divided by it is in 1/75 inch.
ZObj::rational ComponentScale(int resolution);

// All 25 features into `features` (index order, see the table in the source).
void ComputeComponentFeatures(const ZObj::CRect& rect, const int* measurements, const ZObj::rational& scale,
							  ZObj::rational* features);
// One feature by its index (0 to 24; the caller keeps to the range).
ZObj::rational ComputeComponentFeature(int index, const ZObj::CRect& rect, const int* measurements,
									   const ZObj::rational& scale);
// Every feature within its bounds (inclusive); stops at the first one outside.
bool FeaturesInBox(const ZObj::rational* features, const TFeatureBox& box);

// Rounded mean horizontal run B / H, halves away from zero.
int RoundedMeanRun(int black, int horzRuns);

} // namespace DAEmbed_PAVO4
