#include "DocumentBuilder.h"

#include "DAParameters.h"

#include <ZREmbed/DA/Layout/LayoutBuilder.h>
#include <ZREmbed/DA/Layout/LineBuilder.h>
#include <ZREmbed/DA/Layout/ParagraphBuilder.h>
#include <ZREmbed/DA/Segmentation/BlockSplitter.h>
#include <ZREmbed/DA/Segmentation/RXYCBlock.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

using ZObj::CPoint;

namespace {

// Text of any kind: excluded objects, paragraphs, frames, vertical and horizontal lines.
const uint32_t TextKinds = IOF_Excluded | IOF_Paragraph | IOF_Frame | IOF_VertLine | IOF_HorzLine;
// Objects whose bounding box is the text area of the page.
const uint32_t TextAreaKinds = IOF_Paragraph | IOF_Frame | IOF_VertWord | IOF_Word;

CPoint centreOf(const CRect& r)
{
	return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool contains(const CRect& r, const CPoint& p)
{
	return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

} // namespace

void CParagraphSteps::BuildParagraphs(CImageObject* text, CImageObject* separators, const TParagraphParamValues& values)
{
	CParagraphBuilderParams params;
	params.LineHeightRatio = values.LineHeightRatio;
	params.SpacingRatio = values.SpacingRatio;
	params.OverlapRatio = values.OverlapRatio;
	params.PitchRatio = values.PitchRatio;
	params.SeparatorMargin = values.SeparatorMargin;
	params.BaseWideGapFloor = values.BaseWideGapFloor;
	params.SeparatorRatio = values.SeparatorRatio;
	params.BaseWideGapRatio = values.BaseWideGapRatio;
	params.MinimumPitch = values.MinPitch;
	params.MaximumPitch = values.MaxPitch;
	params.GutterMargin = values.GutterMargin;
	params.WideContainer = values.WideContainer;
	params.GapFloor = values.GapFloor;
	params.GapRatio = values.GapRatio;
	params.WideGapFloor = values.WideGapFloor;
	params.WideGapRatio = values.WideGapRatio;
	CParagraphBuilder builder(text, separators, &params);
	builder.Build();
}

void CWordMergeStep::MergeWords(CImageObject* paragraph)
{
	if (paragraph == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: paragraph == nullptr", 0);
	}
	CWordMerger merger(paragraph);
	merger.Build();
}

CDocumentBuilder::CDocumentBuilder(CRXYCBlock* tree, CImageObject* target, const CImageObject* invertedAreas,
								   uint8_t builderFlag)
	: CBuilder(tree, target, invertedAreas, builderFlag), dropCaps(tree)
{
	Paragraphs = &paragraphSteps;
	DropCaps = &dropCaps;
}

void CDocumentBuilder::FinishDocument()
{
	MovePictureStrips();
	RemoveSeparatorsInText();
	BuildLines();
	MoveMarkedObjects();
	SeparateNonText();
	BuildBlocks();
	SplitParagraphs();
}

void CDocumentBuilder::MovePictureStrips()
{
	CImageObject& objects = root->Words;
	for (CImageObject* x = objects.GetFirstChild(); x != nullptr; x = x->GetNextSibling()) {
		x->KindFlags &= ~static_cast<uint32_t>(IOF_LargeObject);
	}
	const CRect text = objects.ChildrenBoundingRect(TextAreaKinds);
	CImageObject* x = objects.GetFirstChild();
	while (x != nullptr) {
		CImageObject* next = x->GetNextSibling();
		if ((x->KindFlags & IOF_Picture) != 0 && (x->KindFlags & IOF_Persistent) == 0 &&
			x->Width() > 4 * static_cast<int64_t>(x->Height()) && !contains(text, centreOf(*x))) {
			x->Detach();
			target->AddChildLast(x);
		}
		x = next;
	}
}

void CDocumentBuilder::RemoveSeparatorsInText()
{
	CImageObject& others = root->Objects;
	for (const CImageObject* x = root->Words.GetFirstChild(); x != nullptr; x = x->GetNextSibling()) {
		if ((x->KindFlags & TextKinds) == 0) {
			continue;
		}
		CImageObject* u = others.GetFirstChild();
		while (u != nullptr) {
			CImageObject* next = u->GetNextSibling();
			if ((u->KindFlags & IOF_VertWhiteSeparator) != 0) {
				if (u->top > x->bottom) {
					break;
				}
				if (contains(*x, centreOf(*u))) {
					delete u;
				}
			}
			u = next;
		}
	}
}

void CDocumentBuilder::BuildLines()
{
	// The marks the shared stages set aside join the text again; the marked ones leave it in the next step.
	root->Words.MergeSortedChildren(&marks);
	const int32_t r = CDAParameters::Current().Resolution;
	CLineBuilderParams params(lineMode);
	params.MinGap = ScaleByResolution(1, 8);
	params.MaxGap = r;
	params.BaseRatio = ZObj::rational(3, 1);
	params.ThickLineRatio = ZObj::rational(3, 1);
	params.LooseAlignment = ZObj::rational(2, 3);
	params.TightAlignment = ZObj::rational(1, 2);
	params.FurtherRatio1 = ZObj::rational(5, 2);
	params.OverlapRatio = ZObj::rational(2, 1);
	params.ThickLineHeight = ScaleByResolution(1, 5);
	// The block's mean text height stands for its line size and typical height.
	const int32_t height = root->TextHeight;
	params.WordGap = std::max(height, params.MinGap);
	params.GapRatio = ZObj::rational(3, 1);
	CImageObject setAside;
	CLineBuilder builder(&root->Words, &root->Objects, &setAside, &params, true);
	builder.Build();
}

void CDocumentBuilder::MoveMarkedObjects()
{
	// A letter alone in a ruled cell ("x", "7") keeps the mark class of small shapes, as no line took it in,
	// but it is an entry of the table.
	const CFinalTextFilterParams params;
	CFinalTextFilter cells(target, &params);
	cells.Rules = &root->Objects;
	for (CImageObject* x = root->Words.GetFirstChild(); x != nullptr; x = x->GetNextSibling()) {
		if ((x->KindFlags & IOF_LetterClass8000) != 0 && (x->KindFlags & IOM_AnyWord) != 0 &&
			cells.IsRuledCellEntry(*x)) {
			x->KindFlags &= ~static_cast<uint32_t>(IOF_LetterClass8000);
		}
	}
	if (CDAParameters::Current().Flag20) {
		CImageObject* x = root->Words.GetFirstChild();
		while (x != nullptr) {
			CImageObject* next = x->GetNextSibling();
			if ((x->KindFlags & (IOF_LetterClass8000 | IOF_VertWord | IOF_Word)) == IOF_LetterClass8000) {
				x->Detach();
				target->AddChildLast(x);
			}
			x = next;
		}
		target->SortChildrenByPosition();
	} else {
		root->Words.TransferChildrenTo(target, IOF_LetterClass8000);
	}
}

void CDocumentBuilder::SeparateNonText()
{
	const CFinalTextFilterParams params;
	CFinalTextFilter filter(target, &params);
	// Short words alone in the cells of a ruled table are text, whatever their height.
	filter.Rules = &root->Objects;
	filter.Apply(&root->Words);
	const int64_t meanHeight = root->TextHeight;
	CImageObject* x = root->Words.GetFirstChild();
	while (x != nullptr) {
		CImageObject* next = x->GetNextSibling();
		const int64_t w = x->Width();
		const int64_t h = x->Height();
		if ((x->KindFlags & TextKinds) != 0 || std::max(w, h) > 3 * std::min(w, h) ||
			((x->KindFlags & IOF_Picture) != 0 && h > 4 * meanHeight)) {
			x = next;
			continue;
		}
		// A small compact object sitting on the end of a vertical separator is part of it.
		for (const CImageObject* u = root->Objects.GetFirstChild(); u != nullptr; u = u->GetNextSibling()) {
			if ((u->KindFlags & IOF_VertSeparator) == 0) {
				continue;
			}
			if (u->top > x->bottom + 1) {
				break;
			}
			if (u->top >= x->bottom - 2 && x->top - 1 <= u->bottom && u->bottom <= x->top + 2 && u->right >= x->left &&
				u->left <= x->right) {
				x->Detach();
				target->AddChildLast(x);
				break;
			}
		}
		x = next;
	}
}

void CDocumentBuilder::BuildBlocks()
{
	CImageObject barriers;
	root->Objects.CopyMatchingChildrenTo(&barriers, IOF_VertSeparator);
	const CLayoutBuilderParams params;
	CLayoutBuilder builder(&root->Words, &barriers, &params);
	builder.Build();
}

void CDocumentBuilder::SplitParagraphs()
{
	const int32_t r = CDAParameters::Current().Resolution;
	CBlockSplitParams params;
	params.MinHeight = r;
	params.MinWidth = r;
	params.MinOverlapArea = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(r) * r, 2147483647));
	params.MaxAreaShare = ZObj::rational(4, 5);
	params.MinEdgeShift = ScaleByResolution(2, 3);
	CBlockSplitter(&params, &root->Words).SplitBlocks();
}

} // namespace DAEmbed_PAVO4
