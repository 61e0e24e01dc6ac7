#pragma once
// The texture analysis of one page: finds the rectangles covered by halftone, dither, dot patterns or dirt
// (many tiny black specks), reports each with a kind and its typical speck size, and cleans the specks out
// of the page image inside them, so that the layout builders see the text lying on the texture. Built on
// the stack of the object extraction for one search and one cleaning.

#include "SimpleConnArea.h"
#include "TextureRecords.h"

#include <ZREmbed/DA/Core/HugeRLEImage.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

class CImageObject;
class CImageObjectPropertiesCalculator;

// The page with the boxes of the white-on-black words among `areaObjects`' children filled black: the
// children of the text kind (flag 0x200 or 0x1000, not 0x8000) at least four times as wide as high.
void FillWordBoxes(const CHugeRLEImage& page, const CImageObject& areaObjects, CHugeRLEImage& result);

// The rows of a page image as a view (the image must outlive it).
CRleRowsView RowsOf(const CHugeRLEImage& image);
// A page image of `height` rows of `width` from rows stored one after another.
void MakePageImage(CHugeRLEImage& result, const ZObj::CArray<TRleRun>& rows, int height, int width);

class CTextureExtractor : public CTextureSizes {
public:
	// The page image of the object extraction and its resolution in dots per inch.
	CTextureExtractor(const CHugeRLEImage& pageImage, int resolution);
	CTextureExtractor(const CTextureExtractor&) = delete;
	CTextureExtractor& operator=(const CTextureExtractor&) = delete;

	// Appends the texture areas of the page to `areas` (empty on entry); the page image is not changed.
	// Installs its own area pool for the duration.
	void FindTextureAreas(CTextureAreaArray& areas);

	// The page image with the specks of the areas removed inside their rectangles; the page image as it is
	// without areas. Installs its own area pool for the duration.
	CHugeRLEImage CleanTextureAreas(const CTextureAreaArray& areas);

	// Whether the typical size of the 4-connected objects inside the rectangle is below PropertyLimit.
	// Needs an installed area pool.
	bool HasSmallTypicalSize(const ZObj::CRect& rect, const CHugeRLEImage& image) const;

	CHugeRLEImage PageImage;
	int Resolution;
	ZObj::CArray<int16_t> CellIndex;

private:
	// The page with the boxes of white-on-black words filled, so that inverted text looks like neither
	// specks nor short runs.
	CHugeRLEImage FillInvertedTextBoxes() const;
	// Grows graded cells into candidate rectangles.
	void ExpandCandidates(CTextureCellArray& cells);
	// Judges a candidate as a whole: its record when it is texture of some kind.
	bool EvaluateCandidate(const CTextureCell& cell, const CRleRowsView& page, const CRleRowsView& closed,
						   const CRleRowsView& closed2, const CRleRowsView& closed4, CTextureArea& area) const;
	// Tightens an area's rectangle to its texture.
	void CalculateAreaRect(CTextureArea& area, const CRleRowsView& page) const;

	// The calculator's speck limits: `factor` times the page's.
	void setLimits(CImageObjectPropertiesCalculator& calculator, int factor) const;

	CHugeRLEImage CleanAreasByKind(const CHugeRLEImage& page, const CTextureAreaArray& areas);
	void CleanKindList(CHugeRLEImage& working, const CTextureAreaArray& list, int kind);
	void CleanWeakGainAreas(CHugeRLEImage& working, const CTextureAreaArray& list);
	void CleanStrongGainAreas(CHugeRLEImage& working, const CTextureAreaArray& list);
	void RecleanDottedAreas(CHugeRLEImage& working, const CTextureAreaArray& dotted);
	CHugeRLEImage MakeCleanCopy(const CHugeRLEImage& source, const CTextureAreaArray& list, int margin);
};

} // namespace DAEmbed_PAVO4
