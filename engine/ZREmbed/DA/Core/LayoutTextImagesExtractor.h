#pragma once
// Turns an analysed document tree into the engine text layout that recognition consumes: one text block per
// text object with its region and the images of its lines cut from the page image, one picture block per
// picture object. Areas of light-on-dark text are complemented in the analysis images first, so that every
// line is cut as dark text on a light ground. Document objects are in reduced analysis coordinates; the
// layout is written in page coordinates (larger by the reduction factor of the page images).

#include "DocumentObject.h"
#include "HugeRLEImageCreator.h"

#include <ZREmbed/TextLayout/TextLayout.h>

#include <memory>

namespace DAEmbed_PAVO4 {

// Attribute of a text block that holds a picture and no lines.
const uint32_t PictureBlockAttribute = 0x80;

// Options handed on to the line cutter.
struct LineCutSettings {
	bool LineOption = false;
	int32_t Values[4] = {0, 0, -1, 0};
};

// What the line cutter reads of the analysis besides the images: the letters of the page (offered to every
// block) and the objects that are not line text (their runs are taken off the line profiles). Either may
// be null.
struct CLineCutObjects {
	const CImageObject* Letters = nullptr;
	const CImageObject* NonText = nullptr;
};

class CLayoutTextImagesExtractor {
public:
	// `root` is only read; the page images are copied (shared handles), so inversions stay private.
	CLayoutTextImagesExtractor(const CDocumentObject* root, const CHugeRLEPageImages& images,
							   const CLineCutObjects& objects, bool lineOption);
	~CLayoutTextImagesExtractor();
	CLayoutTextImagesExtractor(const CLayoutTextImagesExtractor&) = delete;
	CLayoutTextImagesExtractor& operator=(const CLayoutTextImagesExtractor&) = delete;

	// The layout of the tree; the caller owns it.
	PAVO4::CTextLayout* Extract();

	// The region of the inverted text objects (reduced coordinates).
	void CollectTextRegion(PAVO4::CRectRegion& region) const;
	void InvertTextRegions(const PAVO4::CRectRegion& region);
	PAVO4::CRectRegion ScaleRegionToPage(const PAVO4::CRectRegion& region) const;
	PAVO4::CRectRegion GetObjectRegion(const CDocumentObject& object) const;
	void BuildLayout();

	const CHugeRLEPageImages& Images() const { return images; }

private:
	const CDocumentObject* root;
	CLineCutObjects objects;
	CHugeRLEPageImages images;
	LineCutSettings settings;
	std::unique_ptr<PAVO4::CTextLayout> layout;

	void AddTextBlock(const CDocumentObject& object);
	void AddPictureBlock(const CDocumentObject& object);
	void CutBlockLines(const PAVO4::CRectRegion& region, ZObj::CArray<PAVO4::CTextLineImage>& lines);
};

// Sorts rectangles into descending order of their top edge (ties in any order).
void OrderRectsByTop(ZObj::CArray<ZObj::CRect>& rects);

// Rebuilds the image with every pixel inside the region's rectangles complemented (overlaps once).
void InvertImageInRegion(const PAVO4::CRectRegion& region, CHugeRLEImage& image);

} // namespace DAEmbed_PAVO4
