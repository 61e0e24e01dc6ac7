#include "ColorDetectionManager.h"

#include <ZREmbed/Image/Binarizer/BinarizationFast.h>
#include <ZREmbed/Image/ColorDetector/TextBackgroundColorFinder.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace PAVO4 {

namespace {

using Image_PAVO4::CColorAreaDescription;
using Image_PAVO4::CColorRegion;

// Options of the finder: layout characters are counted in coarse colour bins, photo text in fine ones.
const int LayoutAreaFlags = 0;
const int PhotoAreaFlags = Image_PAVO4::CAF_HighResolutionColor;

void addArea(ZObj::CArray<CColorAreaDescription>& list, const CColorRegion& region, int flags)
{
	CColorAreaDescription description;
	description.Region = region;
	description.Flags = flags;
	list.Add(description);
}

} // namespace

CColorDetectionManager::CColorDetectionManager(const CZeltImage* image, const CRleImage* binarized)
	: image(image), binarized(binarized)
{
	ZOBJ_ASSERT(image != nullptr && binarized != nullptr);
}

void CColorDetectionManager::DetectLayoutColors(CTextLayout* layout, const CImageTransformationInfo& mapping)
{
	ZOBJ_ASSERT(layout != nullptr);
	// 1-2. One region per character: its rectangle grown by a pixel, back on the source, on the image.
	const ZObj::CRect clip(0, 0, image->ImageWidth - 1, image->ImageHeight - 1);
	ZObj::CArray<CColorAreaDescription> regions;
	for (int b = 0; b < layout->Blocks.Size(); b++) {
		const CTextBlock& block = layout->Blocks[b];
		for (int l = 0; l < block.Lines.Size(); l++) {
			for (const CTextChar& letter : block.Lines[l].Chars) {
				const ZObj::CRect& r = letter.Rect;
				ZObj::CRect grown(r.left - 1, r.top - 1, std::max(r.right + 1, r.left - 1),
								  std::max(r.bottom + 1, r.top - 1));
				mapping.UnmapRect(grown);
				ZObj::CRect onImage;
				onImage.IntersectRect(grown, clip);
				addArea(regions, CColorRegion::Rectangle(onImage), LayoutAreaFlags);
			}
		}
	}
	// 3. A layout without characters.
	if (regions.IsEmpty()) {
		return;
	}
	// 4. Measure.
	Image_PAVO4::CTextBackgroundColorFinder finder(image, binarized, regions);
	finder.FindTextAndBackgroundColors();
	// 5. Back to the characters in the same order; inverted blocks exchange the two.
	int n = 0;
	for (int b = 0; b < layout->Blocks.Size(); b++) {
		CTextBlock& block = layout->Blocks[b];
		const bool inverted = (block.Attributes & CTextBlock::InvertedAttribute) != 0;
		for (int l = 0; l < block.Lines.Size(); l++) {
			for (CTextChar& letter : block.Lines[l].Chars) {
				const int text = finder.GetTextColor(n);
				const int background = finder.GetBackgroundColor(n);
				letter.TextColor = inverted ? background : text;
				letter.BackgroundColor = inverted ? text : background;
				n++;
			}
		}
	}
}

void CColorDetectionManager::DetectTextLineColors(bool invertedArea, ZObj::CArray<CTextLineColors>& lines)
{
	if (lines.IsEmpty()) {
		return;
	}
	ZObj::CArray<CColorAreaDescription> regions;
	for (const CTextLineColors& line : lines) {
		addArea(regions, CColorRegion::Rectangle(line.Rect), PhotoAreaFlags);
	}
	Image_PAVO4::CTextBackgroundColorFinder finder(image, binarized, regions);
	finder.FindTextAndBackgroundColors();
	for (int i = 0; i < lines.Size(); i++) {
		const int text = finder.GetTextColor(i);
		const int background = finder.GetBackgroundColor(i);
		lines[i].TextColor = invertedArea ? ComplementColor(text) : text;
		lines[i].BackgroundColor = invertedArea ? ComplementColor(background) : background;
	}
}

void CColorDetectionManager::DetectColorInTextAreas(TPavoTextAreasOnPhoto& areas)
{
	ZOBJ_ASSERT(areas.Count >= 0 && (areas.Count == 0 || areas.Areas != nullptr));
	// 1. The area's quadrangle, then each segment's outline (bottom-left, top-left, top-right,
	// bottom-right), on the image.
	const ZObj::CRect clip(0, 0, image->ImageWidth, image->ImageHeight);
	ZObj::CArray<CColorAreaDescription> regions;
	for (int i = 0; i < areas.Count; i++) {
		const TPavoTextAreaOnPhoto* area = areas.Areas[i];
		ZOBJ_ASSERT(area != nullptr && area->SegmentCount >= 0 &&
					(area->SegmentCount == 0 || area->Segments != nullptr));
		addArea(regions, CColorRegion::Polygon(area->Quadrangle, 4, clip), PhotoAreaFlags);
		for (int j = 0; j < area->SegmentCount; j++) {
			const TPavoPoint* c = area->Segments[j].Quadrangle;
			const TPavoPoint outline[4] = {c[2], c[0], c[1], c[3]};
			addArea(regions, CColorRegion::Polygon(outline, 4, clip), PhotoAreaFlags);
		}
	}
	// 2. Measure.
	if (regions.IsEmpty()) {
		return;
	}
	Image_PAVO4::CTextBackgroundColorFinder finder(image, binarized, regions);
	finder.FindTextAndBackgroundColors();
	// 3. Back to the areas, their characters and their segments.
	int n = 0;
	for (int i = 0; i < areas.Count; i++) {
		TPavoTextAreaOnPhoto* area = areas.Areas[i];
		const bool inverted = area->Inverted != 0;
		auto oriented = [inverted](int color) { return inverted ? ComplementColor(color) : color; };
		const int text = oriented(finder.GetTextColor(n));
		const int background = oriented(finder.GetBackgroundColor(n));
		if (area->Line != nullptr && area->LineCount > 0) {
			TPavoTextLine& line = *area->Line;
			for (int k = 0; k < line.CharCount && line.Chars != nullptr; k++) {
				line.Chars[k].TextColor = text;
				line.Chars[k].BackgroundColor = background;
			}
		}
		for (int j = 0; j < area->SegmentCount; j++) {
			area->Segments[j].TextColor = oriented(finder.GetTextColor(n + 1 + j));
			area->Segments[j].BackgroundColor = oriented(finder.GetBackgroundColor(n + 1 + j));
		}
		n += 1 + area->SegmentCount;
	}
	// 4. Every region read.
	ZOBJ_ASSERT(n == regions.Size());
}

void DetectColorInTextAreasOnImage(const CZeltImage& image, TPavoTextAreasOnPhoto& areas)
{
	CRleImage mask;
	CFastBinarizer binarizer;
	binarizer.BinarizeFast(mask, image, ZObj::CRect(0, 0, image.ImageWidth, image.ImageHeight));
	CColorDetectionManager(&image, &mask).DetectColorInTextAreas(areas);
}

} // namespace PAVO4
