#include "LayoutTextImagesExtractor.h"

#include <ZREmbed/DA/Orientation/RecLinesExtractor.h>
#include <ZREmbed/DA/Texture/SimpleConnArea.h>

#include <ZObj/Exceptions.h>
#include <ZObj/FastArray.h>
#include <ZObj/Sort.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using PAVO4::CRectRegion;
using ZObj::CRect;

namespace {

const CDocumentObject& documentObjectOf(const CImageObject* object)
{
	const CDocumentObject* document = object->GetConstDocumentObject();
	if (document == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: document == nullptr", 0);
	}
	return *document;
}

CRect boundsOf(const CRectRegion& region)
{
	if (region.IsEmpty()) {
		return CRect();
	}
	int32_t left = region[0].left;
	int32_t right = region[0].right;
	for (int k = 1; k < region.Size(); k++) {
		left = std::min(left, region[k].left);
		right = std::max(right, region[k].right);
	}
	return CRect(left, region[0].top, right, region[region.Size() - 1].bottom);
}

CRecLineObject lineObjectOf(const CImageObject& object)
{
	return CRecLineObject{object.Rect(), object.PixelCount, object.RunCount, object.KindFlags};
}

} // namespace

CLayoutTextImagesExtractor::CLayoutTextImagesExtractor(const CDocumentObject* root, const CHugeRLEPageImages& images,
													   const CLineCutObjects& objects, bool lineOption)
	: root(root), objects(objects), images(images)
{
	ZOBJ_ASSERT(root != nullptr);
	settings.LineOption = lineOption;
}

CLayoutTextImagesExtractor::~CLayoutTextImagesExtractor() {}

PAVO4::CTextLayout* CLayoutTextImagesExtractor::Extract()
{
	{
		CRectRegion region;
		CollectTextRegion(region);
		InvertTextRegions(region);
	}
	BuildLayout();
	return layout.release();
}

void CLayoutTextImagesExtractor::CollectTextRegion(CRectRegion& region) const
{
	region.Empty();
	for (const CImageObject* child = root->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const CDocumentObject& object = documentObjectOf(child);
		const bool inverted = (object.KindFlags & IOF_Inverted) != 0;
		if ((object.Kind == DOK_Paragraph || object.Kind == DOK_Text) && inverted) {
			region.AddRect(object.Rect());
		} else if (object.Kind == DOK_Frame && inverted && object.HasChildren()) {
			region.AddRect(object.Rect());
		}
	}
}

void CLayoutTextImagesExtractor::InvertTextRegions(const CRectRegion& region)
{
	if (region.IsEmpty()) {
		return;
	}
	images.BuildReducedImages();
	InvertImageInRegion(region, images.ReducedImage);
	InvertImageInRegion(ScaleRegionToPage(region), images.PageImage);
}

CRectRegion CLayoutTextImagesExtractor::ScaleRegionToPage(const CRectRegion& region) const
{
	const int32_t f = images.Factor;
	CRectRegion scaled;
	for (int k = 0; k < region.Size(); k++) {
		const CRect& r = region[k];
		scaled.Rects().Add(CRect(r.left * f, r.top * f, r.right * f, r.bottom * f));
	}
	const CRect page(0, 0, images.PageImage.Width(), images.PageImage.Height());
	CRectRegion pageRegion;
	pageRegion.AddRect(page);
	if (!pageRegion.ContainsRegion(scaled)) {
		scaled.IntersectRect(page);
	}
	return scaled;
}

void OrderRectsByTop(ZObj::CArray<CRect>& rects)
{
	ZObj::Sort(rects.GetPtr(), rects.Size(), [](const CRect& a, const CRect& b) { return a.top > b.top; });
}

void InvertImageInRegion(const CRectRegion& region, CHugeRLEImage& image)
{
	if (region.IsEmpty() || image.IsEmpty()) {
		return;
	}
	const int32_t height = image.Height();
	const int32_t width = image.Width();
	// Rectangles by descending top: the next one to enter is always the last.
	ZObj::CArray<CRect> waiting;
	region.Rects().CopyTo(waiting);
	OrderRectsByTop(waiting);

	CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
	CHugeRLEImage built;
	body->Init(static_cast<int32_t>(std::min<int64_t>(
				   CHugeRLEImage::RunCount(image) + static_cast<int64_t>(region.Size()) * height + (width + 3) / 2,
				   0x1FFFFFFE)),
			   height, width);
	CHugeRLEImage::Attach(built, body);

	// Active rectangles by descending bottom: the first to leave is the last.
	ZObj::CArray<CRect> active;
	const int32_t maskWords = (width + 3) / 2 + 1;
	ZObj::CFastArray<TRleRun, 1> mask;
	ZObj::CFastArray<TRleRun, 1> scratch;
	ZObj::CFastArray<TRleRun, 1> single;
	mask.SetSize(maskWords);
	scratch.SetSize(maskWords);
	single.SetSize(2);
	mask[0] = PAVO4::RleTerminator();
	for (int32_t y = 0; y < height; y++) {
		bool changed = false;
		while (waiting.Size() > 0 && waiting.Last().top <= y) {
			const CRect entering = waiting.Last();
			waiting.DeleteLast();
			if (entering.bottom <= y) {
				ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: entering.bottom <= y", 0);
			}
			int position = active.Size();
			int lo = 0;
			int hi = active.Size();
			while (lo < hi) {
				const int mid = (lo + hi) / 2;
				if (active[mid].bottom >= entering.bottom) {
					lo = mid + 1;
				} else {
					hi = mid;
				}
			}
			position = lo;
			active.InsertAt(position, entering);
			changed = true;
		}
		while (active.Size() > 0 && active.Last().bottom <= y) {
			active.DeleteLast();
			changed = true;
		}
		if (changed) {
			mask[0] = PAVO4::RleTerminator();
			for (int k = 0; k < active.Size(); k++) {
				const CRect& r = active[k];
				if (r.top > y || r.bottom <= y) {
					ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: r.top > y || r.bottom <= y", 0);
				}
				const int left = std::max(0, r.left);
				const int right = std::min(width, r.right);
				if (left >= right) {
					continue;
				}
				single[0] = TRleRun{static_cast<int16_t>(left), static_cast<int16_t>(right)};
				single[1] = PAVO4::RleTerminator();
				PAVO4::CopyRleLine(mask.GetPtr(), 1, scratch.GetPtr());
				PAVO4::RleLinesUnion(scratch.GetPtr(), single.GetPtr(), mask.GetPtr());
			}
		}
		TRleRun* out = body->BeginLine();
		body->EndLine(PAVO4::RleLinesXor(image.Line(y), mask.GetPtr(), out));
	}
	image = built;
}

CRectRegion CLayoutTextImagesExtractor::GetObjectRegion(const CDocumentObject& object) const
{
	CRectRegion region;
	if (!object.Region.IsEmpty()) {
		region = object.Region;
	} else if (!object.Rect().IsEmpty()) {
		region.AddRect(object.Rect());
	}
	return ScaleRegionToPage(region);
}

void CLayoutTextImagesExtractor::BuildLayout()
{
	layout.reset(new PAVO4::CTextLayout());
	for (const CImageObject* child = root->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		const CDocumentObject& object = documentObjectOf(child);
		switch (object.Kind) {
		case DOK_Paragraph:
		case DOK_Text:
			AddTextBlock(object);
			break;
		case DOK_Picture:
			AddPictureBlock(object);
			break;
		case DOK_Frame:
			// Frames are dissolved by the analyzers before the tree is handed over.
			ZOBJ_INTERNAL_ERROR_TEXT(
				L"unreachable: frames are dissolved by the analyzers before the tree is handed over", 0);
		default:
			break;
		}
	}
}

void CLayoutTextImagesExtractor::AddTextBlock(const CDocumentObject& object)
{
	const CRectRegion region = GetObjectRegion(object);
	std::unique_ptr<PAVO4::CTextBlock> block(new PAVO4::CTextBlock(region.Rects()));
	CutBlockLines(region, block->LineImages);
	if ((object.KindFlags & IOF_Inverted) != 0) {
		block->Attributes |= PAVO4::CTextBlock::InvertedAttribute;
	}
	if (block->LineImages.Size() > 0) {
		layout->Blocks.Add(block.release());
	}
}

void CLayoutTextImagesExtractor::AddPictureBlock(const CDocumentObject& object)
{
	const CRectRegion region = GetObjectRegion(object);
	std::unique_ptr<PAVO4::CTextBlock> block(new PAVO4::CTextBlock(region.Rects()));
	block->Attributes |= PictureBlockAttribute;
	layout->Blocks.Add(block.release());
}

void CLayoutTextImagesExtractor::CutBlockLines(const CRectRegion& region, ZObj::CArray<PAVO4::CTextLineImage>& lines)
{
	lines.DeleteAll();
	const CHugeRLEImage& reduced = images.ReducedImage.IsEmpty() ? images.PageImage : images.ReducedImage;
	const int32_t f = images.ReducedImage.IsEmpty() ? 1 : images.Factor;
	if (reduced.IsEmpty() || region.IsEmpty()) {
		return;
	}
	const CRleRowsView rows(reduced.Line(0), reduced.Height(), reduced.Width());
	CRecLinesSettings cutSettings{settings.LineOption, false};
	CRecLinesExtractor cutter(rows, images.ReducedResolution > 0 ? images.ReducedResolution : images.Resolution, f,
							  false, region, cutSettings);
	if (objects.Letters != nullptr) {
		for (const CImageObject* letter = objects.Letters->GetFirstChild(); letter != nullptr;
			 letter = letter->GetNextSibling()) {
			cutter.OfferLetter(lineObjectOf(*letter));
		}
	}
	if (objects.NonText != nullptr) {
		for (const CImageObject* other = objects.NonText->GetFirstChild(); other != nullptr;
			 other = other->GetNextSibling()) {
			// Solid rules reach beyond the lines they cross; the cutter takes no such obstacle.
			if ((other->KindFlags & RecLineRunsOutsideLine) == 0) {
				cutter.AddNonTextObject(lineObjectOf(*other));
			}
		}
	}
	cutter.Extract();

	const CRect bounds = boundsOf(region);
	for (const CRecLineDescription* line = cutter.Lines().First(); line != nullptr; line = line->Next()) {
		const CRect scaled(line->Rect.left * f, line->Rect.top * f, line->Rect.right * f, line->Rect.bottom * f);
		CRect rect;
		if (!rect.IntersectRect(scaled, bounds)) {
			continue;
		}
		// The line's base is its last row; the letter body reaches from its first row to it.
		const int32_t base = line->Rect.bottom;
		const int32_t upper = line->Rect.top;
		PAVO4::CTextLineImage record;
		record.Baseline = std::min(std::max(base * f - f / 2, rect.top), rect.bottom) - rect.top;
		record.LetterHeight = (base - upper) * f;
		CHugeRLEImage part;
		CHugeRLEImage::ExtractArea(part, images.PageImage, rect);
		if (!part.IsEmpty()) {
			CHugeRLEImage::ToRleImage(record.Image, part);
		}
		record.Rect = rect;
		lines.Add(record);
	}
}

} // namespace DAEmbed_PAVO4
