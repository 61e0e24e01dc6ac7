#include "TextureGrading.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace DAEmbed_PAVO4 {

namespace {

// The span [from, to) counts when it is short and lies in one cell.
bool IsTinySpan(int from, int to, const CTextureGrid& grid)
{
	return to != from && to - from <= grid.TinyRunMax && grid.CellIndex[from] == grid.CellIndex[to];
}

long long Area(const ZObj::CRect& rect)
{
	return static_cast<long long>(rect.right - rect.left) * (rect.bottom - rect.top);
}

} // namespace

void CountTinyRuns(const CRleRowsView& image, const CTextureGrid& grid, CTextureCellArray& cells, int pass)
{
	ZOBJ_ASSERT(pass == 0 || pass == 1);
	ZOBJ_ASSERT(grid.CellSize >= 1);
	const int width = image.Width();
	const auto count = [&](int base, int from) {
		CTextureCell* cell = cells[base + grid.CellIndex[from]];
		(pass == 0 ? cell->TinyRuns : cell->TinyRunsClosed)++;
	};
	for (int y = 0; y < image.Height(); y++) {
		const int base = (y / grid.CellSize) * grid.GridWidth;
		int previous = 0;
		for (const TRleRun* run = image.Row(y); !PAVO4::IsRleTerminator(*run); run++) {
			const int start = std::min<int>(run->Start, width);
			const int end = std::min<int>(run->End, width);
			if (start > previous && IsTinySpan(previous, start, grid)) {
				count(base, previous);
			}
			if (end > start && IsTinySpan(start, end, grid)) {
				count(base, start);
			}
			previous = std::max(previous, end);
		}
		if (width > previous && IsTinySpan(previous, width, grid)) {
			count(base, previous);
		}
	}
}

int ClassifyCell(const CTextureCell& cell)
{
	const long long n0 = cell.TinyRuns;
	const long long n1 = cell.TinyRunsClosed;
	const long long s = cell.SpeckCount;
	const long long a = cell.Gain2;
	const long long b = cell.Gain4;
	if (n0 >= 400 && n0 >= 80 * n1 && 7 * a > 6 * b) {
		return 0;
	}
	if (n0 >= 200 && n0 >= 30 * n1 && 3 * a > 2 * b) {
		return 1;
	}
	if (s >= 40) {
		return 2;
	}
	if (n0 >= 400 && n0 >= 80 * n1) {
		return 2;
	}
	if (s >= 10) {
		return 3;
	}
	if (n0 < 200) {
		return 4;
	}
	return n0 >= 30 * n1 ? 3 : 4;
}

bool MakeTextureArea(const ZObj::CRect& rect, int kind, int pixels, int size, const CTextureSizes& sizes,
					 CTextureArea& area)
{
	static const int Factors[] = {3, 4, 5, 5};
	ZOBJ_ASSERT(kind >= 0 && kind <= 3);
	const long long factor = Factors[kind];
	if (pixels > factor * sizes.SpeckMaxPixels || size > factor * sizes.SpeckMaxSize) {
		return false;
	}
	area = CTextureArea{rect, kind, pixels, size};
	return true;
}

void RemoveCoveredAreas(CTextureAreaArray& areas)
{
	std::stable_sort(areas.begin(), areas.end(), [](const CTextureArea& a, const CTextureArea& b) {
		return a.Rect.top != b.Rect.top ? a.Rect.top < b.Rect.top : a.Rect.left < b.Rect.left;
	});
	for (int i = 0; i < areas.Size(); i++) {
		for (int k = i + 1; k < areas.Size() && areas[k].Rect.top <= areas[i].Rect.bottom;) {
			const ZObj::CRect& outer = areas[i].Rect;
			const ZObj::CRect& inner = areas[k].Rect;
			const bool covered = inner.IsEmpty() || (inner.left >= outer.left && inner.top >= outer.top &&
													 inner.right <= outer.right && inner.bottom <= outer.bottom);
			const bool keeps = areas[k].Kind > areas[i].Kind && 16 * Area(inner) >= Area(outer);
			if (covered && !keeps) {
				areas.DeleteAt(k);
			} else {
				k++;
			}
		}
	}
}

} // namespace DAEmbed_PAVO4
