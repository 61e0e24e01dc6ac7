#pragma once
// The list of barcode candidates of one page: the optional size limits of the search (as multiples of the
// page's text height, in pixels or in points) become two pixel limits, the six family locators run over
// the page objects in a fixed order (linear, patch code, Postnet, PDF417, square 2D, MaxiCode), their
// candidates are concatenated in that order and the ones below the limits are dropped.

#include "BarcodeArea.h"

#include <ZObj/Array.h>
#include <ZObj/Object.h>
#include <ZObj/Rational.h>

namespace DAEmbed_PAVO4 {

// Size limits of a barcode search. Every field starts unset: the rational -1/1 or the integer -1. The length
// is a candidate's extent along its reading direction, the bar length its extent across it.
class IBarcodesFinderParams : public ZObj::IObject {
public:
	virtual void SetMinLengthInHeights(const ZObj::rational& value) = 0;
	virtual ZObj::rational GetMinLengthInHeights() const = 0;
	virtual void SetMinBarLengthInHeights(const ZObj::rational& value) = 0;
	virtual ZObj::rational GetMinBarLengthInHeights() const = 0;
	virtual void SetMinLengthInPixels(int32_t value) = 0;
	virtual int32_t GetMinLengthInPixels() const = 0;
	virtual void SetMinBarLengthInPixels(int32_t value) = 0;
	virtual int32_t GetMinBarLengthInPixels() const = 0;
	virtual void SetMinLengthInPoints(const ZObj::rational& value) = 0;
	virtual ZObj::rational GetMinLengthInPoints() const = 0;
	virtual void SetMinBarLengthInPoints(const ZObj::rational& value) = 0;
	virtual ZObj::rational GetMinBarLengthInPoints() const = 0;
};

// A rational field is unset when its numerator plus its denominator is 0 (the -1/1 it starts with).
inline bool IsSetLimit(const ZObj::rational& value)
{
	return value.Numerator() + value.Denominator() != 0;
}

class CBarcodesFinderParams : public IBarcodesFinderParams {
public:
	CBarcodesFinderParams();
	CBarcodesFinderParams(const CBarcodesFinderParams& other);
	CBarcodesFinderParams& operator=(const CBarcodesFinderParams&) = delete;

	void SetMinLengthInHeights(const ZObj::rational& value) override { minLengthInHeights = value; }
	ZObj::rational GetMinLengthInHeights() const override { return minLengthInHeights; }
	void SetMinBarLengthInHeights(const ZObj::rational& value) override { minBarLengthInHeights = value; }
	ZObj::rational GetMinBarLengthInHeights() const override { return minBarLengthInHeights; }
	void SetMinLengthInPixels(int32_t value) override { minLengthInPixels = value; }
	int32_t GetMinLengthInPixels() const override { return minLengthInPixels; }
	void SetMinBarLengthInPixels(int32_t value) override { minBarLengthInPixels = value; }
	int32_t GetMinBarLengthInPixels() const override { return minBarLengthInPixels; }
	void SetMinLengthInPoints(const ZObj::rational& value) override { minLengthInPoints = value; }
	ZObj::rational GetMinLengthInPoints() const override { return minLengthInPoints; }
	void SetMinBarLengthInPoints(const ZObj::rational& value) override { minBarLengthInPoints = value; }
	ZObj::rational GetMinBarLengthInPoints() const override { return minBarLengthInPoints; }

	// Rational fields compare as numbers (2/4 equals 1/2).
	bool operator==(const CBarcodesFinderParams& other) const;
	bool operator!=(const CBarcodesFinderParams& other) const { return !(*this == other); }

private:
	ZObj::rational minLengthInHeights;
	ZObj::rational minBarLengthInHeights;
	int32_t minLengthInPixels;
	int32_t minBarLengthInPixels;
	ZObj::rational minLengthInPoints;
	ZObj::rational minBarLengthInPoints;
};

class CBarcodeHypothesesFinder : public CDebugInfoLogger {
public:
	// Reads `params` only here; `searchArea` is in object coordinates.
	CBarcodeHypothesesFinder(const CBarcodePage& page, const IBarcodesFinderParams& params, const TRect16& searchArea);
	virtual ~CBarcodeHypothesesFinder() {}

	// Empties `candidates` and fills it with every family's candidates that pass the limits.
	void FindHypotheses(const CBarcodeRecognitionParams& request, ZObj::CArray<TBarcodeHypothesis>& candidates);
	// The size filter alone (nothing when both limits are unset).
	void ApplySizeLimits(ZObj::CArray<TBarcodeHypothesis>& candidates) const;

	// Pixel limits, -1 when unset.
	int32_t MinLength() const { return minLength; }
	int32_t MinBarLength() const { return minBarLength; }

	// Drops the candidates shorter than `minLength` along their reading direction or `minBarLength` across
	// it (both at least 0); the others keep their order.
	static void FilterBySize(ZObj::CArray<TBarcodeHypothesis>& candidates, int32_t minLength, int32_t minBarLength);
	// The width-weighted mean height of the rectangles, rounded to nearest with halves away from zero;
	// false when there is none.
	static bool AverageHeight(const ZObj::CArray<ZObj::CRect>& rects, int32_t& height);

private:
	const CBarcodePage& page;
	TRect16 searchArea;
	int32_t minLength;
	int32_t minBarLength;

	void gatherMeasuredObjects(ZObj::CArray<ZObj::CRect>& rects) const;
	void computeSizeLimits(const IBarcodesFinderParams& params);
	void runExtractors(const CBarcodeRecognitionParams& request, ZObj::CArray<TBarcodeHypothesis>& candidates);
};

} // namespace DAEmbed_PAVO4
