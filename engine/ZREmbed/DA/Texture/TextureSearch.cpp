#include "TextureExtractor.h"

#include "TextureGrading.h"
#include "TextureRectCalculator.h"

#include <ZREmbed/DA/Core/DAParameters.h>
#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/PageObjects/ImageReader.h>
#include <ZREmbed/DA/PageObjects/Histogram.h>
#include <ZREmbed/DA/PageObjects/ShadowExp.h>
#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

// Grade of a cell without texture.
const int NoTexture = 4;
// Kind bits of words (the text kind) and of objects that stand alone in a line.
const uint32_t WordTextFlags = 0x200 | 0x1000;
const uint32_t WholeInLineFlag = 0x8000;

// Black runs and pixels of the rows inside the rectangle, between its columns.
void CountInRect(const CRleRowsView& rows, const ZObj::CRect& rect, long long& runs, long long& pixels)
{
	runs = 0;
	pixels = 0;
	const int top = std::max<int>(rect.top, 0);
	const int bottom = std::min<int>(rect.bottom, rows.Height());
	for (int y = top; y < bottom; y++) {
		int rowRuns = 0;
		int rowPixels = 0;
		PAVO4::RleLinesCountInColumns(rows.Row(y), 1, rect.left, rect.right, rowRuns, rowPixels);
		runs += rowRuns;
		pixels += rowPixels;
	}
}

long long BlackIn(const CRleRowsView& rows, const ZObj::CRect& rect)
{
	long long runs = 0;
	long long pixels = 0;
	CountInRect(rows, rect, runs, pixels);
	return pixels;
}

// The page with white gaps of at most `reach` pixels closed: black runs lengthened by `reach` downward in
// every column, then rightward in every row.
PAVO4::CRleImage ExtendedImage(const PAVO4::CRleImage& page, int reach)
{
	PAVO4::CRleImage columns = page.Transpose();
	columns.GrowRunsRight(reach);
	PAVO4::CRleImage extended = columns.Transpose();
	extended.GrowRunsRight(reach);
	ZOBJ_ASSERT(extended.Width() == page.Width() && extended.Height() == page.Height());
	return extended;
}

CRleRowsView RowsOf(const PAVO4::CRleImage& image)
{
	return CRleRowsView(image.IsNull() ? nullptr : image.Rows(), image.IsNull() ? 0 : image.Height(),
						image.IsNull() ? 0 : image.Width());
}

// The gains of closing gaps of 2 and 4 pixels inside the rectangle.
void MeasureGains(const CRleRowsView& page, const CRleRowsView& extended2, const CRleRowsView& extended4,
				  const ZObj::CRect& rect, int& gain2, int& gain4)
{
	const long long base = BlackIn(page, rect);
	gain2 = static_cast<int>(BlackIn(extended2, rect) - base);
	gain4 = static_cast<int>(BlackIn(extended4, rect) - base);
}

} // namespace

void CTextureExtractor::FindTextureAreas(CTextureAreaArray& areas)
{
	CSimpleConnAreaPoolScope pool;
	const CHugeRLEImage analysed = FillInvertedTextBoxes();
	const CRleRowsView page = RowsOf(analysed);
	const int width = page.Width();
	const int height = page.Height();
	const int gridWidth = (width + CellSize - 1) / CellSize;
	const int gridHeight = (height + CellSize - 1) / CellSize;
	if (width == 0 || height == 0) {
		return;
	}

	CTextureCellArray cells;
	cells.SetBufferSize(gridWidth * gridHeight);
	for (int i = 0; i < gridHeight; i++) {
		for (int j = 0; j < gridWidth; j++) {
			cells.Add(new CTextureCell(ZObj::CRect(j * CellSize, i * CellSize, std::min(width, (j + 1) * CellSize),
												   std::min(height, (i + 1) * CellSize))));
		}
	}

	// Specks per cell, then short runs and gaps.
	{
		CImageObjectDistributor distributor;
		distributor.SpeckMaxPixels = SpeckMaxPixels;
		distributor.SpeckMaxSize = SpeckMaxSize;
		distributor.Cells = cells.GetPtr();
		distributor.CellCount = cells.Size();
		distributor.GridWidth = gridWidth;
		distributor.CellIndex = CellIndex.GetPtr();
		distributor.CellIndexSize = CellIndex.Size();
		LabelAreas8(CellSize, page, distributor, ZObj::CRect(0, 0, width, height));
	}
	const CTextureGrid grid{CellSize, gridWidth, TinyRunMax, CellIndex.GetPtr()};
	CountTinyRuns(page, grid, cells, 0);
	bool candidates = false;
	for (int k = 0; k < cells.Size() && !candidates; k++) {
		candidates = ClassifyCell(*cells[k]) < NoTexture;
	}
	if (!candidates) {
		return;
	}

	// Closed gaps: short runs again, then the gains of two closings.
	const PAVO4::CRleImage pageImage = PAVO4::CRleImage::FromRows(page.Row(0), height, width);
	const PAVO4::CRleImage closed = ExtendedImage(pageImage, ClosingReach);
	const CRleRowsView closedRows = RowsOf(closed);
	CountTinyRuns(closedRows, grid, cells, 1);
	for (int k = cells.Size() - 1; k >= 0; k--) {
		if (ClassifyCell(*cells[k]) == NoTexture) {
			cells.DeleteAt(k);
		}
	}
	const PAVO4::CRleImage closed2 = ExtendedImage(pageImage, 2);
	const PAVO4::CRleImage closed4 = ClosingReach == 4 ? closed : ExtendedImage(pageImage, 4);
	const CRleRowsView rows2 = RowsOf(closed2);
	const CRleRowsView rows4 = RowsOf(closed4);
	for (int k = 0; k < cells.Size(); k++) {
		MeasureGains(page, rows2, rows4, cells[k]->Rect, cells[k]->Gain2, cells[k]->Gain4);
	}

	ExpandCandidates(cells);

	const int half = CellSize / 2;
	for (int k = 0; k < cells.Size(); k++) {
		ZObj::CRect& rect = cells[k]->Rect;
		rect.left -= half;
		rect.top -= half;
		rect.right = std::max(rect.right + half, rect.left);
		rect.bottom = std::max(rect.bottom + half, rect.top);
		rect.IntersectRect(rect, ZObj::CRect(0, 0, width, height));
	}
	for (int k = 0; k < cells.Size(); k++) {
		CTextureArea area{};
		if (EvaluateCandidate(*cells[k], page, closedRows, rows2, rows4, area)) {
			areas.Add(area);
		}
	}
	RemoveCoveredAreas(areas);
	for (CTextureArea& area : areas) {
		CalculateAreaRect(area, page);
	}
}

void CTextureExtractor::ExpandCandidates(CTextureCellArray& cells)
{
	CTextureCellArray dense;
	CTextureCellArray denseSources;
	for (int k = cells.Size() - 1; k >= 0; k--) {
		const int grade = ClassifyCell(*cells[k]);
		if (grade == 0) {
			dense.Add(cells.Detach(k));
		} else if (grade == 1) {
			denseSources.Add(cells[k]->CopyCounters());
		}
	}
	const CShadowExpander expander;
	expander.Expand(dense.Pointers(), denseSources.Pointers());

	CTextureCellArray speckled;
	for (int k = cells.Size() - 1; k >= 0; k--) {
		const CTextureCell& cell = *cells[k];
		const int grade = ClassifyCell(cell);
		const bool strong = cell.SpeckCount > 39 || (cell.TinyRuns >= 400 && static_cast<long long>(cell.TinyRuns) >=
																				 80LL * cell.TinyRunsClosed);
		if (grade == 3 || (grade == 1 && !strong)) {
			speckled.Add(cells.Detach(k));
		}
	}
	expander.Expand(cells.Pointers(), speckled.Pointers());
	cells.TakeAll(dense);
}

bool CTextureExtractor::EvaluateCandidate(const CTextureCell& cell, const CRleRowsView& page,
										  const CRleRowsView& closed, const CRleRowsView& closed2,
										  const CRleRowsView& closed4, CTextureArea& area) const
{
	const ZObj::CRect& rect = cell.Rect;
	int gain2 = 0;
	int gain4 = 0;
	MeasureGains(page, closed2, closed4, rect, gain2, gain4);
	const long long specks = cell.SpeckCount;
	const long long tiny = cell.TinyRuns;
	const long long tinyClosed = cell.TinyRunsClosed;
	if (5LL * gain2 > 4LL * gain4) {
		CImageObjectPropertiesCalculator calculator(0, 4 * SpeckMaxPixels, 0, 4 * SpeckMaxSize);
		setLimits(calculator, 1);
		LabelAreas4(CellSize, page, calculator, rect);
		const long long cells = static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top) /
								(static_cast<long long>(CellSize) * CellSize);
		int kind = 2;
		if (specks < 10 * cells) {
			kind = 3;
		} else if (specks > 120 * cells || tiny <= 80 * tinyClosed) {
			kind = 2;
		} else if (8LL * gain2 > 7LL * gain4) {
			kind = 3;
		}
		return MakeTextureArea(rect, kind, calculator.PixelCountPeakEnd(), calculator.SizePeakEnd(), *this, area);
	}
	CImageObjectPropertiesCalculator eight(0, 4 * SpeckMaxPixels, 0, 4 * SpeckMaxSize);
	setLimits(eight, 1);
	const long long areas8 = LabelAreas8(CellSize, page, eight, rect);
	long long runs0 = 0, pixels0 = 0, runs1 = 0, pixels1 = 0;
	CountInRect(page, rect, runs0, pixels0);
	CountInRect(closed, rect, runs1, pixels1);
	const long long speckPixels = eight.SpeckPixelTotal;
	const bool dense = pixels1 - pixels0 + speckPixels < 10 * speckPixels && 13 * runs1 > 10 * runs0;
	CImageObjectPropertiesCalculator four(0, 4 * SpeckMaxPixels, 0, 4 * SpeckMaxSize);
	setLimits(four, 1);
	const long long areas4 = LabelAreas4(CellSize, page, four, rect);
	if (dense || (3LL * gain2 <= 2LL * gain4 && 10 * areas8 >= 9 * areas4)) {
		return MakeTextureArea(rect, 0, eight.PixelCountPeakEnd(), eight.SizePeakEnd(), *this, area);
	}
	return MakeTextureArea(rect, 1, four.PixelCountPeakEnd(), four.SizePeakEnd(), *this, area);
}

void CTextureExtractor::CalculateAreaRect(CTextureArea& area, const CRleRowsView& page) const
{
	ZObj::CRect tight;
	if (area.Kind >= 2) {
		CTextureRunRectCalculator calculator(area.Rect, CellSize);
		calculator.Fill(page);
		tight = calculator.CalculateRect();
	} else {
		CTextureObjectRectCalculator calculator(area, CellSize);
		if (area.Kind == 0) {
			LabelAreas8(CellSize, page, calculator, area.Rect);
		} else {
			LabelAreas4(CellSize, page, calculator, area.Rect);
		}
		tight = calculator.CalculateRect();
	}
	ZOBJ_ASSERT(area.Rect.Contains(tight));
	area.Rect = tight;
}

void FillWordBoxes(const CHugeRLEImage& page, const CImageObject& areaObjects, CHugeRLEImage& result)
{
	ZObj::CArray<ZObj::CRect> boxes;
	for (const CImageObject* word = areaObjects.GetFirstChild(); word != nullptr; word = word->GetNextSibling()) {
		const bool text = (word->KindFlags & (WordTextFlags)) != 0 && (word->KindFlags & WholeInLineFlag) == 0;
		if (text && static_cast<long long>(word->Width()) >= 4LL * word->Height()) {
			boxes.Add(word->Rect());
		}
	}
	if (boxes.IsEmpty() || page.IsEmpty()) {
		result = page;
		return;
	}
	std::stable_sort(boxes.begin(), boxes.end(), [](const ZObj::CRect& a, const ZObj::CRect& b) {
		return a.top != b.top ? a.top < b.top : a.left < b.left;
	});
	const int width = page.Width();
	const int height = page.Height();
	ZObj::CArray<TRleRun> rows;
	rows.SetBufferSize(CHugeRLEImage::RunCount(page) + height);
	ZObj::CArray<TRleRun> filled;
	ZObj::CArray<TRleRun> joined;
	filled.SetSize(boxes.Size() + 1);
	joined.SetSize((width + 3) / 2 + boxes.Size() + 1);
	int first = 0;
	for (int y = 0; y < height; y++) {
		// Boxes that end above the row are passed for good.
		while (first < boxes.Size() && boxes[first].bottom <= y) {
			first++;
		}
		// The spans of the boxes on this row, joined where they overlap or touch.
		ZObj::CArray<std::pair<int, int>> spans;
		for (int k = first; k < boxes.Size() && boxes[k].top <= y; k++) {
			if (boxes[k].bottom > y) {
				spans.Add(std::make_pair(std::max<int>(boxes[k].left, 0), std::min<int>(boxes[k].right, width)));
			}
		}
		std::sort(spans.begin(), spans.end());
		TRleRun* out = filled.GetPtr();
		for (const std::pair<int, int>& span : spans) {
			if (span.first >= span.second) {
				continue;
			}
			if (out != filled.GetPtr() && span.first <= out[-1].End) {
				out[-1].End = static_cast<int16_t>(std::max<int>(out[-1].End, span.second));
			} else {
				*out++ = TRleRun{static_cast<int16_t>(span.first), static_cast<int16_t>(span.second)};
			}
		}
		*out = PAVO4::RleTerminator();
		const TRleRun* end = PAVO4::RleLinesUnion(page.Line(y), filled.GetPtr(), joined.GetPtr());
		for (const TRleRun* run = joined.GetPtr(); run < end; run++) {
			rows.Add(*run);
		}
	}
	MakePageImage(result, rows, height, width);
}

CHugeRLEImage CTextureExtractor::FillInvertedTextBoxes() const
{
	const CDAResolutionFrame frame(Resolution);
	CImageObjectsReader reader(&PageImage);
	reader.Read();
	CHugeRLEImage filled;
	FillWordBoxes(PageImage, reader.areaObjects, filled);
	return filled;
}

} // namespace DAEmbed_PAVO4
