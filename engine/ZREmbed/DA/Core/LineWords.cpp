#include "LineWords.h"

#include "DAParameters.h"
#include "ImageObject.h"

#include <ZREmbed/DA/Segmentation/ConnectedComponents.h>
#include <ZREmbed/DA/Segmentation/WordBuilder.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using ZObj::CRect;

void CutLineWords(const PAVO4::CTextLineImage& line, ZObj::CArray<CRect>& words)
{
	words.DeleteAll();
	if (line.Image.IsNull() || line.Image.Width() <= 0 || line.Image.Height() <= 0) {
		return;
	}
	CImageObject letters;
	ExtractComponents(line.Image, &letters, false);
	const CWordBuilderParams params(0);
	CWordBuilder builder(&letters, &params, true);
	builder.Build();
	letters.SortChildren(CompareImageObjectsByLeft);

	// Pieces that overlap a word's columns (dots, accents, a broken letter) are part of it; small marks
	// (commas, periods) close to the word on their left join it too.
	ZObj::CArray<CRect> pieces;
	for (const CImageObject* o = letters.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		pieces.Add(o->Rect());
	}
	for (int i = 0; i < pieces.Size(); i++) {
		const CRect& piece = pieces[i];
		const bool small = std::max(piece.Width(), piece.Height()) < params.MinCrossSize;
		if (words.Size() > 0) {
			CRect& last = words[words.Size() - 1];
			if (piece.left < last.right || (small && piece.left - last.right <= params.AlignedGap)) {
				last.UnionRect(last, piece);
				continue;
			}
		}
		words.Add(piece);
	}
	for (int i = 0; i < words.Size(); i++) {
		words[i].OffsetRect(line.Rect.left, line.Rect.top);
	}
}

void CutLayoutWords(const PAVO4::CTextLayout& layout, int32_t resolution, PAVO4::CPrebuiltTextLayoutInfo& target)
{
	if (target.Blocks.Size() != layout.Blocks.Size()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: target.Blocks.Size() != layout.Blocks.Size()", 0);
	}
	CDAParameters frame(resolution, false, false, false);
	CComponentPoolScope pool;
	for (int b = 0; b < layout.Blocks.Size(); b++) {
		const PAVO4::CTextBlock& block = layout.Blocks[b];
		PAVO4::CPrebuiltTextBlockInfo& info = target.Blocks[b];
		if (info.Lines.Size() != block.LineImages.Size()) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: info.Lines.Size() != block.LineImages.Size()", 0);
		}
		for (int l = 0; l < block.LineImages.Size(); l++) {
			CutLineWords(block.LineImages[l], info.Lines[l].WordRects);
		}
	}
}

} // namespace DAEmbed_PAVO4
