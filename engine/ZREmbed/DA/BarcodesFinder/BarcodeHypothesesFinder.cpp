#include "BarcodeHypothesesFinder.h"

#include "Barcode1DExtractor.h"
#include "BarcodePDF417Extractor.h"
#include "MaxiCodeExtractor.h"
#include "Square2DBarcodeExtractor.h"

#include <ZREmbed/DA/PageObjects/PointsToPixels.h>

#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

namespace {

// Objects whose kind pair (p, q) has 5p > 3q measure the text height: only text words (kind 1) do.
bool IsMeasuredKind(const CImageObject& object)
{
	const TImageObjectKindWeight kind = GetImageObjectKind(object);
	return 5 * kind.Numerator > 3 * kind.Denominator;
}

// floor((p + trunc(d / 2)) / d) for d > 0: the nearest integer with halves rounded up.
int64_t RoundHalfUp(int64_t p, int64_t d)
{
	const int64_t q = p + d / 2;
	return q >= 0 ? q / d : -((-q + d - 1) / d);
}

// max(round(height x fraction), -1), the product reduced first when it does not fit 32 bits.
int32_t HeightMultiple(int32_t height, const ZObj::rational& fraction)
{
	int64_t numerator = fraction.Numerator();
	int64_t denominator = fraction.Denominator();
	int64_t product = static_cast<int64_t>(height) * numerator;
	if (product > INT32_MAX || product < INT32_MIN) {
		ZObj::rational::reduce(numerator, denominator);
		product = static_cast<int64_t>(height) * numerator;
	}
	const int64_t value = RoundHalfUp(product, denominator);
	return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(value, INT32_MAX), -1));
}

template <class TExtractor> void AppendFrom(TExtractor& extractor, ZObj::CArray<TBarcodeHypothesis>& candidates)
{
	ZObj::CArray<TBarcodeHypothesis> found;
	extractor.Extract(found);
	candidates.AddArray(found);
}

} // namespace

// ---- CBarcodesFinderParams

CBarcodesFinderParams::CBarcodesFinderParams()
	: minLengthInHeights(-1, 1), minBarLengthInHeights(-1, 1), minLengthInPixels(-1), minBarLengthInPixels(-1),
	  minLengthInPoints(-1, 1), minBarLengthInPoints(-1, 1)
{}

CBarcodesFinderParams::CBarcodesFinderParams(const CBarcodesFinderParams& other)
	: IBarcodesFinderParams(), minLengthInHeights(other.minLengthInHeights),
	  minBarLengthInHeights(other.minBarLengthInHeights), minLengthInPixels(other.minLengthInPixels),
	  minBarLengthInPixels(other.minBarLengthInPixels), minLengthInPoints(other.minLengthInPoints),
	  minBarLengthInPoints(other.minBarLengthInPoints)
{}

bool CBarcodesFinderParams::operator==(const CBarcodesFinderParams& other) const
{
	return minLengthInHeights == other.minLengthInHeights && minBarLengthInHeights == other.minBarLengthInHeights &&
		   minLengthInPixels == other.minLengthInPixels && minBarLengthInPixels == other.minBarLengthInPixels &&
		   minLengthInPoints == other.minLengthInPoints && minBarLengthInPoints == other.minBarLengthInPoints;
}

// ---- CBarcodeHypothesesFinder

CBarcodeHypothesesFinder::CBarcodeHypothesesFinder(const CBarcodePage& page, const IBarcodesFinderParams& params,
												   const TRect16& searchArea)
	: page(page), searchArea(searchArea), minLength(0), minBarLength(0)
{
	computeSizeLimits(params);
}

void CBarcodeHypothesesFinder::gatherMeasuredObjects(ZObj::CArray<ZObj::CRect>& rects) const
{
	const CImageObject& words = page.Root(CBarcodePage::WordRoot);
	for (const CImageObject* child = words.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const bool overlaps = child->right > searchArea.left && child->left < searchArea.right &&
							  child->bottom > searchArea.top && child->top < searchArea.bottom;
		if (overlaps && IsMeasuredKind(*child)) {
			rects.Add(child->Rect());
		}
	}
}

bool CBarcodeHypothesesFinder::AverageHeight(const ZObj::CArray<ZObj::CRect>& rects, int32_t& height)
{
	if (rects.IsEmpty()) {
		return false;
	}
	int64_t width = 0;
	int64_t area = 0;
	for (const ZObj::CRect& r : rects) {
		width += r.right - r.left;
		area += static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top);
	}
	if (width == 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: width == 0", 0);
	}
	const int64_t half = area > 0 ? width / 2 : -(width / 2);
	height = static_cast<int32_t>((area + half) / width);
	return true;
}

void CBarcodeHypothesesFinder::computeSizeLimits(const IBarcodesFinderParams& params)
{
	ZObj::CArray<ZObj::CRect> measured;
	gatherMeasuredObjects(measured);
	int32_t height = -1;
	const bool haveHeight = AverageHeight(measured, height) && height != -1;
	const ZObj::rational lengthInHeights = params.GetMinLengthInHeights();
	const ZObj::rational barInHeights = params.GetMinBarLengthInHeights();
	if (haveHeight) {
		minLength = IsSetLimit(lengthInHeights) ? HeightMultiple(height, lengthInHeights) : -1;
		minBarLength = IsSetLimit(barInHeights) ? HeightMultiple(height, barInHeights) : -1;
	} else {
		minLength = IsSetLimit(lengthInHeights) ? 0 : -1;
		minBarLength = IsSetLimit(barInHeights) ? 0 : -1;
	}
	if (params.GetMinBarLengthInPixels() != -1) {
		minBarLength = std::max(minBarLength, params.GetMinBarLengthInPixels());
	}
	if (params.GetMinLengthInPixels() != -1) {
		minLength = std::max(minLength, params.GetMinLengthInPixels());
	}
	const ZObj::rational barInPoints = params.GetMinBarLengthInPoints();
	if (IsSetLimit(barInPoints)) {
		minBarLength = std::max(
			minBarLength, RationalPointsToPixels(barInPoints.Numerator(), barInPoints.Denominator(), page.Resolution));
	}
	const ZObj::rational lengthInPoints = params.GetMinLengthInPoints();
	if (IsSetLimit(lengthInPoints)) {
		minLength = std::max(minLength, RationalPointsToPixels(lengthInPoints.Numerator(), lengthInPoints.Denominator(),
															   page.Resolution));
	}
}

void CBarcodeHypothesesFinder::FindHypotheses(const CBarcodeRecognitionParams& request,
											  ZObj::CArray<TBarcodeHypothesis>& candidates)
{
	candidates.DeleteAll();
	runExtractors(request, candidates);
	ApplySizeLimits(candidates);
}

void CBarcodeHypothesesFinder::ApplySizeLimits(ZObj::CArray<TBarcodeHypothesis>& candidates) const
{
	if (minLength == -1 && minBarLength == -1) {
		return;
	}
	FilterBySize(candidates, std::max(minLength, 0), std::max(minBarLength, 0));
}

void CBarcodeHypothesesFinder::runExtractors(const CBarcodeRecognitionParams& request,
											 ZObj::CArray<TBarcodeHypothesis>& candidates)
{
	CBarcode1DExtractor linear(request, page, searchArea);
	CPatchCodeExtractor patchCodes(request, page, searchArea);
	CPostnetExtractor postnet(request, page, searchArea);
	CBarcodePDF417Extractor pdf417(page, searchArea, request);
	CSquare2DBarcodeExtractor square(page, searchArea, request, minLength, minBarLength);
	CMaxiCodeExtractor maxiCode(page, searchArea, request, minLength, minBarLength);
	linear.Extract(candidates, minLength, minBarLength);
	{
		ZObj::CArray<TBarcodeHypothesis> found;
		patchCodes.Extract(found, minLength, minBarLength);
		candidates.AddArray(found);
	}
	{
		ZObj::CArray<TBarcodeHypothesis> found;
		postnet.Extract(found, minLength, minBarLength);
		candidates.AddArray(found);
	}
	AppendFrom(pdf417, candidates);
	AppendFrom(square, candidates);
	AppendFrom(maxiCode, candidates);
}

void CBarcodeHypothesesFinder::FilterBySize(ZObj::CArray<TBarcodeHypothesis>& candidates, int32_t minLength,
											int32_t minBarLength)
{
	if (minLength < 0 || minBarLength < 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: minLength < 0 || minBarLength < 0", 0);
	}
	for (int i = candidates.Size() - 1; i >= 0; i--) {
		const TBarcodeHypothesis& c = candidates[i];
		const int32_t w = c.Rect.Width();
		const int32_t h = c.Rect.Height();
		bool remove;
		if (c.Request.OrientationMask == HorizontalReading) {
			remove = w < minLength || h < minBarLength;
		} else if (c.Request.OrientationMask == VerticalReading) {
			remove = h < minLength || w < minBarLength;
		} else {
			remove = std::max(w, h) < minLength || std::min(w, h) < minBarLength;
		}
		if (remove) {
			candidates.DeleteAt(i);
		}
	}
}

} // namespace DAEmbed_PAVO4
