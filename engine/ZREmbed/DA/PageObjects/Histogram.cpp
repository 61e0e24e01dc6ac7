#include "Histogram.h"

#include "TextureCellFinalizer.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

int CImageObjectDistributor::cellOf(int coordinate) const
{
	ZOBJ_ASSERT(coordinate >= 0 && coordinate < CellIndexSize);
	return CellIndex[coordinate];
}

void CImageObjectDistributor::ProcessObjects(CSimpleConnAreaList& areas)
{
	for (const CSimpleConnArea* area = areas.First(); area != nullptr; area = CSimpleConnAreaList::Next(area)) {
		if (!IsSpeck(*area) || area->Width() <= 0 || area->Height() <= 0) {
			continue;
		}
		const int firstRow = cellOf(area->top);
		const int lastRow = cellOf(area->bottom - 1);
		const int firstColumn = cellOf(area->left);
		const int lastColumn = cellOf(area->right - 1);
		for (int i = firstRow; i <= lastRow; i++) {
			for (int j = firstColumn; j <= lastColumn; j++) {
				const int index = i * GridWidth + j;
				ZOBJ_ASSERT(j < GridWidth && index >= 0 && index < CellCount);
				CTextureCell& cell = *Cells[index];
				if (cell.SpeckCount++ < MaxSpeckCopies) {
					cell.Specks.AddLast(new CSimpleConnArea(*area, area->PixelCount));
				}
			}
		}
	}
	CConnectedObjectsDestructor::ProcessObjects(areas);
}

void CImageObjectDistributor::OnStripeDone(int y)
{
	if (GridWidth <= 0) {
		return;
	}
	for (int rowStart = 0; rowStart < CellCount; rowStart += GridWidth) {
		if (Cells[rowStart]->Rect.bottom != y) {
			continue;
		}
		for (int j = rowStart; j < std::min(rowStart + GridWidth, CellCount); j++) {
			FinalizeTextureCell(*Cells[j]);
		}
	}
}

void CSmallImageObjectCounter::countSpecks(const CSimpleConnAreaList& areas)
{
	for (const CSimpleConnArea* area = areas.First(); area != nullptr; area = CSimpleConnAreaList::Next(area)) {
		if (IsSpeck(*area)) {
			SpeckPixelTotal += area->PixelCount;
		}
	}
}

void CSmallImageObjectCounter::ProcessObjects(CSimpleConnAreaList& areas)
{
	countSpecks(areas);
	CConnectedObjectsDestructor::ProcessObjects(areas);
}

void CImageObjectPropertiesCalculator::ProcessObjects(CSimpleConnAreaList& areas)
{
	auto addClamped = [](CDAHistogram& histogram, int32_t position) {
		histogram.Counter(std::min(std::max(position, histogram.First()), histogram.Last()))++;
	};
	for (const CSimpleConnArea* area = areas.First(); area != nullptr; area = CSimpleConnAreaList::Next(area)) {
		addClamped(PixelCountHistogram, area->PixelCount);
		addClamped(SizeHistogram, std::max(area->Width(), area->Height()));
	}
	CSmallImageObjectCounter::ProcessObjects(areas);
}

int32_t CImageObjectPropertiesCalculator::PixelCountPeakEnd() const
{
	const CDAHistogram& h = PixelCountHistogram;
	return HistogramPeakEnd(h.First(), h.Last(), [&](int64_t x) { return h.At(static_cast<int32_t>(x)); });
}

int32_t CImageObjectPropertiesCalculator::SizePeakEnd() const
{
	const CDAHistogram& h = SizeHistogram;
	return HistogramPeakEnd(h.First(), h.Last(), [&](int64_t x) { return h.At(static_cast<int32_t>(x)); });
}

void FinalizeTextureCell(CTextureCell& cell)
{
	if (cell.SpeckCount >= 10 && cell.SpeckCount <= CImageObjectDistributor::MaxSpeckCopies) {
		ZObj::CArray<ZObj::CRect> specks;
		for (const CSimpleConnArea* s = cell.Specks.First(); s != nullptr; s = CSimpleConnAreaList::Next(s)) {
			specks.Add(*s);
		}
		cell.SpeckCount = DiscountAlignedSpecks(cell.SpeckCount, cell.Rect, specks);
	}
	cell.Specks.DeleteAll();
}

int32_t HistogramPeakEnd(const int32_t* counters, int32_t first, int32_t last)
{
	ZOBJ_ASSERT(counters != nullptr && first <= last);
	return HistogramPeakEnd(first, last, [&](int64_t x) -> int64_t { return counters[x - first]; });
}

int32_t GetMedian(int32_t* values, int count)
{
	ZOBJ_ASSERT(values != nullptr && count > 0);
	std::sort(values, values + count);
	return values[count / 2];
}

void AccumulateInPlace(int32_t* values, int start, int end)
{
	for (int i = start + 1; i < end; i++) {
		values[i] += values[i - 1];
	}
}

} // namespace DAEmbed_PAVO4
