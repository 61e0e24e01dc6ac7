#include "TextureExtractor.h"

#include "SpotFilter.h"
#include "TextureTests.h"

#include <ZREmbed/DA/PageObjects/Histogram.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

const int KindCount = 4;
// Dominant run lengths below these leave an area dotted after the first cleaning.
const int DottedRunLength = 4;
const int CoarseDottedRunLength = 5;
// Look-ahead of the speck filter in speck sizes: the cleaned copy, and the second cleaning of dotted
// areas of kinds 0 and 1.
const int CleanCopyLookAhead = 5;
const int RecleanLookAhead = 4;

// The working image becomes the cleaned image inside the area's rectangle.
void Recompose(CHugeRLEImage& working, const CHugeRLEImage& cleaned, const ZObj::CRect& rect)
{
	CHugeRLEImage result;
	CHugeRLEImage::BuildClipped(result, cleaned, working, rect);
	working = result;
}

CHugeRLEImage FilterSpecks(const CHugeRLEImage& image, const CTextureAreaArray& areas, int lookAhead,
						   const CConnectedChecker& checker)
{
	ZObj::CArray<TRleRun> rows;
	RemoveSpecksInAreas(RowsOf(image), areas, lookAhead, checker, rows);
	CHugeRLEImage result;
	MakePageImage(result, rows, image.Height(), image.Width());
	return result;
}

} // namespace

CRleRowsView RowsOf(const CHugeRLEImage& image)
{
	if (image.IsEmpty() || image.Height() == 0) {
		return CRleRowsView(nullptr, 0, image.Width());
	}
	return CRleRowsView(image.Line(0), image.Height(), image.Width());
}

void MakePageImage(CHugeRLEImage& result, const ZObj::CArray<TRleRun>& rows, int height, int width)
{
	CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
	try {
		body->Init(rows.Size() - height, height, width);
		body->AppendLines(rows.GetPtr(), height);
	} catch (...) {
		CHugeRLEImageBuilder::Destroy(body);
		throw;
	}
	CHugeRLEImage::AssignBuilt(result, body);
}

CTextureExtractor::CTextureExtractor(const CHugeRLEImage& pageImage, int resolution)
	: CTextureSizes(resolution), PageImage(pageImage), Resolution(resolution)
{
	BuildCellIndex(CellSize, pageImage.Width(), pageImage.Height(), CellIndex);
}

void CTextureExtractor::setLimits(CImageObjectPropertiesCalculator& calculator, int factor) const
{
	calculator.SpeckMaxPixels = factor * SpeckMaxPixels;
	calculator.SpeckMaxSize = factor * SpeckMaxSize;
	calculator.SpeckPixelTotal = 0;
}

CHugeRLEImage CTextureExtractor::CleanTextureAreas(const CTextureAreaArray& areas)
{
	if (areas.IsEmpty()) {
		return PageImage;
	}
	CSimpleConnAreaPoolScope pool;
	return CleanAreasByKind(PageImage, areas);
}

CHugeRLEImage CTextureExtractor::CleanAreasByKind(const CHugeRLEImage& page, const CTextureAreaArray& areas)
{
	CHugeRLEImage working(page);
	CTextureAreaArray lists[KindCount];
	for (const CTextureArea& area : areas) {
		if (area.Kind >= 0 && area.Kind < KindCount) {
			lists[area.Kind].Add(area);
		}
	}
	// Strong-gain kinds first: a later pass sees what the earlier ones cleaned.
	for (int kind = KindCount - 1; kind >= 0; kind--) {
		CleanKindList(working, lists[kind], kind);
	}
	return working;
}

void CTextureExtractor::CleanKindList(CHugeRLEImage& working, const CTextureAreaArray& list, int kind)
{
	if (list.IsEmpty()) {
		return;
	}
	if (kind <= 1) {
		CleanWeakGainAreas(working, list);
	} else {
		CleanStrongGainAreas(working, list);
	}
}

void CTextureExtractor::CleanWeakGainAreas(CHugeRLEImage& working, const CTextureAreaArray& list)
{
	const CHugeRLEImage cleaned = MakeCleanCopy(working, list, 0);
	const CRleRowsView cleanedRows = RowsOf(cleaned);
	CTextureAreaArray dotted;
	for (const CTextureArea& area : list) {
		if (HasShortDominantRun(cleanedRows, area.Rect, DottedRunLength)) {
			dotted.Add(area);
		} else {
			Recompose(working, cleaned, area.Rect);
		}
	}
	if (!dotted.IsEmpty()) {
		RecleanDottedAreas(working, dotted);
	}
}

void CTextureExtractor::RecleanDottedAreas(CHugeRLEImage& working, const CTextureAreaArray& dotted)
{
	const CConnected4Checker checker;
	const CHugeRLEImage recleaned = FilterSpecks(working, dotted, RecleanLookAhead * SpeckMaxSize, checker);
	const CRleRowsView recleanedRows = RowsOf(recleaned);
	for (const CTextureArea& area : dotted) {
		// A kind-0 area whose texture survives even this is left as it was.
		if (area.Kind == 1 || !HasShortDominantRun(recleanedRows, area.Rect, DottedRunLength)) {
			Recompose(working, recleaned, area.Rect);
		}
	}
}

void CTextureExtractor::CleanStrongGainAreas(CHugeRLEImage& working, const CTextureAreaArray& list)
{
	const int kind = list[0].Kind;
	ZOBJ_ASSERT(kind == 2 || kind == 3);
	const int margin = kind == 2 ? 1 : 2;
	const int runLength = kind == 2 ? DottedRunLength : CoarseDottedRunLength;
	const CHugeRLEImage cleaned = MakeCleanCopy(working, list, margin);
	const CRleRowsView cleanedRows = RowsOf(cleaned);
	CTextureAreaArray dotted;
	for (const CTextureArea& area : list) {
		const bool isDotted = HasShortDominantRun(cleanedRows, area.Rect, runLength) ||
							  (kind == 3 && HasSmallTypicalSize(area.Rect, cleaned));
		if (isDotted) {
			dotted.Add(area);
		} else {
			Recompose(working, cleaned, area.Rect);
		}
	}
	if (!dotted.IsEmpty()) {
		const CHugeRLEImage again = MakeCleanCopy(working, dotted, margin - 1);
		for (const CTextureArea& area : dotted) {
			Recompose(working, again, area.Rect);
		}
	}
}

CHugeRLEImage CTextureExtractor::MakeCleanCopy(const CHugeRLEImage& source, const CTextureAreaArray& list, int margin)
{
	CHugeRLEImage copy(source);
	ZObj::CRect bounds;
	for (const CTextureArea& area : list) {
		bounds.UnionRect(bounds, area.Rect);
	}
	CHugeRLEImage::ClipToRect(copy, bounds);
	if (margin > 0) {
		// Thin strokes and the edges of dots go before the filter looks at what is left.
		CHugeRLEImage::ExtendRuns(copy, -margin, 0);
		CHugeRLEImage eroded;
		CHugeRLEImage::ErodeDown(eroded, copy, margin);
		copy = eroded;
	}
	CHugeRLEImage supported;
	CHugeRLEImage::KeepVerticallyConnected(supported, copy);
	const CConnectedSinglePixelChecker checker;
	copy = FilterSpecks(supported, list, CleanCopyLookAhead * SpeckMaxSize, checker);
	if (margin > 0) {
		CHugeRLEImage dilated;
		CHugeRLEImage::DilateDown(dilated, copy, margin);
		copy = dilated;
		CHugeRLEImage::ExtendRuns(copy, margin, 0);
	}
	return copy;
}

bool CTextureExtractor::HasSmallTypicalSize(const ZObj::CRect& rect, const CHugeRLEImage& image) const
{
	// Limits and histograms a hundred times those of the search, so that letters and other objects far
	// larger than specks get bins of their own.
	CImageObjectPropertiesCalculator calculator(0, 400 * SpeckMaxPixels, 0, 400 * SpeckMaxSize);
	setLimits(calculator, 100);
	LabelAreas4(CellSize, RowsOf(image), calculator, rect);
	return calculator.SizePeakEnd() < PropertyLimit;
}

} // namespace DAEmbed_PAVO4
