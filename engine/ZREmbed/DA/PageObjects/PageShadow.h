#pragma once
// The page shadow: the margin zone of an analysed region. It cuts margins off the region's rectangle,
// finds the long vertical separators along the left and right margins and the vertical ruling lines in
// the side bands, and tells for every object of a block whether it belongs to the margin zone (marks
// beyond the margin lines, thin strokes along the edges, solid elongated blobs, picture-like objects
// reaching into the margins) rather than to the page content.

#include <ZREmbed/DA/Core/ImageObject.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

struct TShadowRatio {
	int32_t Num;
	int32_t Den;
};

struct CPageShadowParams {
	// Margins as a share of the region's width and height; below 1/3.
	TShadowRatio MarginRatio = {1, 45};
	// Elongation of a thin stroke along an edge.
	TShadowRatio ThinRatio = {6, 1};
	// Picture tests of objects reaching beyond the inner rectangle.
	TShadowRatio CoverageSumLimit = {3, 1};
	TShadowRatio ProfileSumLow = {21, 2};
	TShadowRatio ProfileSumHigh = {17, 1};
	TShadowRatio PictureDensityLimit = {3, 5};
	// Share of black pixels of a solid object.
	TShadowRatio SolidDensity = {9, 10};
	// Paragraphs are never shadow when set.
	bool KeepParagraphs = false;
};

class CPageShadow {
public:
	// Built over the analysed region `bounds`, the block's separator holder, the size of the page
	// run-length image and the parameters (borrowed; they must outlive the shadow). A margin share of 1/3
	// or more is an internal error.
	CPageShadow(const ZObj::CRect& bounds, const CImageObject& separators, int32_t pageWidth, int32_t pageHeight,
				const CPageShadowParams& params);
	CPageShadow(const CPageShadow&) = delete;
	CPageShadow& operator=(const CPageShadow&) = delete;

	// Whether the object belongs to the margin zone.
	bool IsShadowObject(const CImageObject& object) const;
	// Whether a separator reaches the page edge within the distances.
	bool IsEdgeSeparator(const CImageObject& separator, int32_t dx, int32_t dy) const;

	// `Bounds` shrunk by the margins.
	ZObj::CRect Inner;
	ZObj::CRect Bounds;
	// x of the right and the left margin line.
	int32_t RightLine;
	int32_t LeftLine;
	// Long vertical ruling lines of the side bands left and right of the centre, children of EdgeLines.
	const CImageObject* LeftEdgeLine;
	const CImageObject* RightEdgeLine;
	// The joined vertical lines of the side bands (owned).
	CImageObject EdgeLines;
	int32_t PageWidth;
	int32_t PageHeight;
	const CPageShadowParams& Params;

private:
	void CollectEdgeLines(const CImageObject& separators);
	bool isBeyondEdgeLine(const CImageObject& object) const;
	bool IsCornerObject(const CImageObject& object) const;
	bool IsInSideBands(const CImageObject& object) const;
	bool IsThinMarginStroke(const CImageObject& object) const;
	bool IsSolidElongated(const CImageObject& object) const;
};

// The picture tests that end IsShadowObject for objects reaching beyond Inner on two sides (coverage by
// letter-like neighbours), respectively three or four (nearly full column and row profiles of the parts).
bool IsPictureByCoverage(const CPageShadow& shadow, const CImageObject& object);
bool IsPictureByProfiles(const CPageShadow& shadow, const CImageObject& object);

} // namespace DAEmbed_PAVO4
