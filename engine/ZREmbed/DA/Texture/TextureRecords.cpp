#include "TextureRecords.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdint>

namespace DAEmbed_PAVO4 {

int ScaleTextureLength(int resolution, int k)
{
	const int64_t product = static_cast<int64_t>(resolution) * k;
	int64_t quotient = product / 300;
	if (product % 300 != 0 && product < 0) {
		quotient--;
	}
	ZOBJ_ASSERT(quotient >= INT32_MIN && quotient <= INT32_MAX);
	return static_cast<int>(quotient);
}

CTextureCell* CTextureCell::CopyCounters() const
{
	CTextureCell* copy = new CTextureCell(Rect);
	copy->SpeckCount = SpeckCount;
	copy->TinyRuns = TinyRuns;
	copy->TinyRunsClosed = TinyRunsClosed;
	copy->Gain2 = Gain2;
	copy->Gain4 = Gain4;
	return copy;
}

void CTextureCellArray::Add(CTextureCell* cell)
{
	ZOBJ_ASSERT(cell != nullptr);
	cells.Add(cell);
}

CTextureCell* CTextureCellArray::Detach(int index)
{
	CTextureCell* cell = cells[index];
	cells.DeleteAt(index);
	return cell;
}

void CTextureCellArray::DeleteAt(int index, int count)
{
	ZOBJ_ASSERT(count >= 0 && index >= 0 && index <= cells.Size() - count);
	for (int i = index; i < index + count; i++) {
		delete cells[i];
	}
	cells.DeleteAt(index, count);
}

void CTextureCellArray::DeleteAll()
{
	DeleteAt(0, cells.Size());
}

void CTextureCellArray::TakeAll(CTextureCellArray& other)
{
	cells.SetBufferSize(cells.Size() + other.cells.Size());
	for (int i = 0; i < other.cells.Size(); i++) {
		cells.Add(other.cells[i]);
	}
	other.cells.DeleteAll();
}

CTextureSizes::CTextureSizes(int resolution)
	: CellSize(ScaleTextureLength(resolution, 72)), ClosingReach(ScaleTextureLength(resolution, 4)),
	  SpeckMaxPixels(ScaleTextureLength(resolution, 16)), SpeckMaxSize(ScaleTextureLength(resolution, 5)),
	  TinyRunMax(0), PropertyLimit(ScaleTextureLength(resolution, 20))
{
	TinyRunMax = ScaleTextureLength(resolution, 3);
}

void BuildCellIndex(int cellSize, int width, int height, ZObj::CArray<int16_t>& cellIndex)
{
	ZOBJ_ASSERT(cellSize >= 1);
	ZOBJ_ASSERT(width >= 0 && height >= 0);
	const int last = std::max(width, height);
	ZOBJ_ASSERT(last / cellSize <= INT16_MAX && last < INT32_MAX);
	cellIndex.SetSize(last + 1);
	for (int x = 0; x <= last; x++) {
		cellIndex[x] = static_cast<int16_t>(x / cellSize);
	}
}

} // namespace DAEmbed_PAVO4
