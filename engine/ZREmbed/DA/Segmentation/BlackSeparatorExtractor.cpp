#include "BlackSeparatorExtractor.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Structure/BoxSeparatorExtractor.h>

#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

CBlackSeparatorExtractor::CBlackSeparatorExtractor(CHugeRLEPageImages* pageImages)
	: PageImages(pageImages), DarkAreas(nullptr)
{
	ZOBJ_ASSERT(pageImages != nullptr && pageImages->ReducedResolution == CDAParameters::Current().Resolution);
}

void CBlackSeparatorExtractor::Run(CImageObject* target, CImageObject* darkAreas)
{
	DarkAreas = darkAreas;
	Extract();
	target->MergeSortedChildren(&HorzLines);
	target->MergeSortedChildren(&VertLines);
}

void CBlackSeparatorExtractor::MarkRules(CImageObject& rules, uint32_t flags)
{
	// The counts of a solid bar: one run per row and one per column.
	for (CImageObject* rule = rules.GetFirstChild(); rule != nullptr; rule = rule->GetNextSibling()) {
		rule->RunCount = rule->Height();
		rule->TopEdgePixelCount = rule->Width();
		rule->KindFlags = flags;
	}
}

void CBlackSeparatorExtractor::Extract()
{
	FindHorizontalLines();
	MarkRules(HorzLines, IOF_SolidLine | IOF_HorzSeparator);
	if (!HorzSecondary.HasChildren()) {
		EraseHorizontalLinesFromTransposed();
	}
	FindVerticalLines();
	MarkRules(VertLines, IOF_SolidLine | IOF_VertSeparator);
	CBoxSideParams sides;
	ConfirmBoxSides(sides, &HorzSecondary, &VertSecondary, &HorzLines, &VertLines);
	MarkRules(VertLines, IOF_SolidLine | IOF_VertSeparator);
	MarkRules(HorzLines, IOF_SolidLine | IOF_HorzSeparator);
	CleanPageImage();
}

void CBlackSeparatorExtractor::FindHorizontalLines()
{
	const int32_t r = PageImages->ReducedResolution;
	CBoxSeparatorExtractor pass(r);
	pass.Image = PageImages->ReducedImage;
	pass.Resolution = r;
	pass.MinLineRun = ScaleByResolution(1, 7);
	pass.LineGapClose = 0;
	pass.MinPieceRun = ScaleByResolution(1, 15);
	pass.MinLength = ScaleByResolution(1, 2);
	pass.JoinParams.AlignTolerance = ScaleByResolution(1, 20);
	pass.JoinParams.GapUnit = ScaleByResolution(1, 20);
	CImageObject given;
	CImageObject noAreas;
	pass.ExtractLines(&given, &given, DarkAreas != nullptr ? DarkAreas : &noAreas, &HorzLines, &HorzSecondary,
					  &HorzTertiary);
	HorzLines.SortChildrenByPosition();
	HorzSecondary.SortChildrenByPosition();
}

void CBlackSeparatorExtractor::FindVerticalLines()
{
	for (CImageObject* o = HorzLines.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		TransposeSeparatorObject(o);
	}
	CImageObject masks;
	if (DarkAreas != nullptr) {
		DarkAreas->CopyChildrenTo(&masks);
	}
	masks.MergeSortedChildren(&HorzTertiary);
	for (CImageObject* o = masks.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		TransposeSeparatorObject(o);
	}
	masks.SortChildrenByPosition();
	const int32_t r = PageImages->ReducedResolution;
	CBoxSeparatorExtractor pass(r);
	pass.Image = PageImages->TransposedReducedImage;
	pass.Resolution = r;
	pass.LineGapClose = ScaleByResolution(1, 100);
	pass.MinPieceRun = ScaleByResolution(1, 12);
	pass.MinLength = ScaleByResolution(1, 3);
	pass.MinAspect = 10;
	pass.MinShortLength = ScaleByResolution(1, 8);
	pass.JoinParams.GapUnit = ScaleByResolution(1, 15);
	pass.JoinParams.MinLength = ScaleByResolution(1, 3);
	pass.PieceJoinParams.GapUnit = ScaleByResolution(1, 70);
	pass.MaxThickness = ScaleByResolution(1, 5);
	CImageObject given;
	pass.ExtractLines(&given, &HorzLines, &masks, &VertLines, &VertSecondary, nullptr);
	for (CImageObject* container : {&VertLines, &VertSecondary, &HorzLines}) {
		for (CImageObject* o = container->GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
			TransposeSeparatorObject(o);
		}
	}
	VertLines.SortChildrenByPosition();
	VertSecondary.SortChildrenByPosition();
}

void CBlackSeparatorExtractor::EraseHorizontalLinesFromTransposed()
{
	if (!HorzLines.HasChildren()) {
		return;
	}
	CImageObject rules;
	HorzLines.CopyChildrenTo(&rules);
	for (CImageObject* o = rules.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
		TransposeSeparatorObject(o);
	}
	CImageObject noAreas;
	EditRunLengthImage(PageImages->TransposedReducedImage, rules, noAreas);
}

void CBlackSeparatorExtractor::CleanPageImage()
{
	if (HorzLines.HasChildren()) {
		EraseHorizontalLinesFromTransposed();
		// The page image comes back from its transposed copy, which no longer holds the horizontal rules.
		PAVO4::CRleImage transposed;
		CHugeRLEImage::ToRleImage(transposed, PageImages->TransposedReducedImage);
		if (!transposed.IsNull()) {
			CHugeRLEImage::FromRleImage(PageImages->ReducedImage, transposed.Transpose());
		} else {
			// Nothing but the rules was black: erase them from the page image itself.
			CImageObject noAreas;
			EditRunLengthImage(PageImages->ReducedImage, HorzLines, noAreas);
		}
	}
	CHugeRLEImage::Assign(PageImages->TransposedReducedImage, CHugeRLEImage());
	CImageObject rules;
	VertLines.CopyChildrenTo(&rules);
	CImageObject noAreas;
	EditRunLengthImage(PageImages->ReducedImage, rules, DarkAreas != nullptr ? *DarkAreas : noAreas);
}

} // namespace DAEmbed_PAVO4
