#pragma once
// Where the content of a page begins and ends along one axis, found from projection profiles (shadows) of
// the page's run-length lines, with margin strips for what lies outside. The calculators look for dark
// borders along the page edges: thick dark bands at the ends of the profile, peaks of the black count near
// the edges followed by a light gap, and solid lines of long runs.

#include <ZREmbed/DA/Core/DAHistogram.h>
#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <ZObj/FastArray.h>
#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

struct CShadowCalculatorParams {
	// Fills the defaults at the current resolution; `secondBorderSearch` enables the second border search.
	explicit CShadowCalculatorParams(bool secondBorderSearch);

	// Share of the band width a line must exceed to count as a peak.
	ZObj::rational PeakLevel;
	// Share of the band width above which a line counts as dark border.
	ZObj::rational BorderLevel;
	// Share of the line length left out at each end of every line.
	ZObj::rational SideMargin;
	// Share of the line count in which edge peaks are looked for.
	ZObj::rational PeakZone;
	// Share of the band width below which a line counts as light.
	ZObj::rational LightLevel;
	// Share of the band width above which a line counts as content.
	ZObj::rational ContentLevel;
	// Most light lines allowed between the content and a peak.
	int32_t MaxLightLines;
	// Shortest light gap after a peak that ends a border.
	int32_t MinGap;
	// Gap length from which the cut is placed at the gap's valley.
	int32_t ValleyGap;
	bool SecondBorderSearch;
	// Share of the line length searched for dark borders.
	ZObj::rational BorderDepth;
};

class CShadowCalculator {
public:
	virtual ~CShadowCalculator();
	CShadowCalculator(const CShadowCalculator&) = delete;
	CShadowCalculator& operator=(const CShadowCalculator&) = delete;

	// Calculate, then merges the margin strips into `target` in position order.
	void Run(CImageObject* target);
	// Afterwards ContentStart and ContentEnd hold the content range [start, end) along the lines.
	void Calculate();

	int32_t ContentStart;
	int32_t ContentEnd;
	// The margin strips of the last Calculate.
	CImageObject& Margins() { return margins; }

protected:
	CShadowCalculator(const CHugeRLEImage* image, const CShadowCalculatorParams* params);

	virtual int32_t FindContentEnd();
	virtual int32_t FindContentStart();
	virtual void EmitMargins(int32_t start, int32_t end) = 0;

	const CShadowCalculatorParams* params;
	const CHugeRLEImage* image;
	CImageObject margins;
	// Black pixels and mean run length per line within the band; 0 at index N and outside.
	CDAHistogram Black;
	CDAHistogram AvgRun;
	// Peaks near the start and near the end, innermost first.
	ZObj::CFastArray<int32_t, 100> leadingPeaks;
	ZObj::CFastArray<int32_t, 100> trailingPeaks;
	// N and W: lines and pixels per line.
	int32_t lineCount;
	int32_t lineLength;

private:
	int32_t x0, x1;
	int32_t borderLevel, peakLevel, lightLevel, contentLevel;
	int32_t depth, zone, startLimit, endLimit;

	void DeriveLevels();
	void BuildProfiles();
	int32_t FindBorderStart() const;
	int32_t FindBorderEnd() const;
	void CollectLeadingPeaks(int32_t s);
	void CollectTrailingPeaks(int32_t e);
	// A line position, or NoPosition.
	int32_t GapAfterPeak(int32_t p, int32_t limit) const;
	int32_t ValleyInGap(int32_t a, int32_t n, int32_t step) const;
	bool IsSolid(int32_t line) const;
	void AdjustStartBySolidLines();
	void AdjustEndBySolidLines();
};

// Works on the page image: lines are rows, so it finds the top and bottom of the content.
class CHorizontalShadowCalculator : public CShadowCalculator {
public:
	CHorizontalShadowCalculator(const CHugeRLEImage* image, const CShadowCalculatorParams* params)
		: CShadowCalculator(image, params)
	{}

protected:
	void EmitMargins(int32_t start, int32_t end) override;
};

// Works on the transposed page image: lines are columns, so it finds the left and right of the content.
class CVerticalShadowCalculator : public CShadowCalculator {
public:
	CVerticalShadowCalculator(const CHugeRLEImage* image, const CShadowCalculatorParams* params)
		: CShadowCalculator(image, params)
	{}

protected:
	void EmitMargins(int32_t start, int32_t end) override;
};

} // namespace DAEmbed_PAVO4
