#pragma once
// The small statistics module of the page analysis: processors that the texture analysis feeds with
// closed connected areas (spreading specks over the texture cells, adding up speck pixels), and
// statistics on plain arrays of 32-bit integers used by the line builders and the line recognizer.
//
// A speck is an area with at most SpeckMaxPixels black pixels and at most SpeckMaxSize pixels in width
// and in height.

#include <ZREmbed/DA/Core/DAHistogram.h>
#include <ZREmbed/DA/Texture/TextureRecords.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

class CSmallObjectDeterminant {
public:
	CSmallObjectDeterminant() : SpeckMaxPixels(0), SpeckMaxSize(0) {}
	bool IsSpeck(const CSimpleConnArea& area) const
	{
		return area.PixelCount <= SpeckMaxPixels && area.Width() <= SpeckMaxSize && area.Height() <= SpeckMaxSize;
	}

	int32_t SpeckMaxPixels;
	int32_t SpeckMaxSize;
};

// Spreads the specks over the texture cells they fall in; each cell counts all its specks and keeps
// copies of its first ones for the finalisation of its cell row.
class CImageObjectDistributor : public CConnectedObjectsDestructor, public CSmallObjectDeterminant {
public:
	CImageObjectDistributor() : Cells(nullptr), CellCount(0), GridWidth(0), CellIndex(nullptr), CellIndexSize(0) {}

	void ProcessObjects(CSimpleConnAreaList& areas) override;
	// Finalises the cell row that ends at row y.
	void OnStripeDone(int y) override;

	// The cells of the grid, row-major, GridWidth a row; not owned.
	CTextureCell* const* Cells;
	int32_t CellCount;
	int32_t GridWidth;
	// CellIndex[x]: the cell row or column that coordinate x falls in; CellIndexSize entries; not owned.
	const int16_t* CellIndex;
	int32_t CellIndexSize;

	// A cell keeps copies of at most this many specks.
	static const int MaxSpeckCopies = 39;

private:
	int cellOf(int coordinate) const;
};

// Adds up the black pixels of the specks.
class CSmallImageObjectCounter : public CConnectedObjectsDestructor, public CSmallObjectDeterminant {
public:
	CSmallImageObjectCounter() : SpeckPixelTotal(0) {}

	void ProcessObjects(CSimpleConnAreaList& areas) override;

	int32_t SpeckPixelTotal;

protected:
	void countSpecks(const CSimpleConnAreaList& areas);
};

// Where the main peak of a histogram ends: the counters of positions first..last (counters[0] is position
// first). From the largest counter on, the first position below 1 % of it, unless a dip to at most a fifth
// of the maximum is followed by a steep rise (more than two steps, or to five times the dip): then the
// bottom of that dip.
int32_t HistogramPeakEnd(const int32_t* counters, int32_t first, int32_t last);

// The same over any counters: `at(x)` gives the counter of position x, first <= x <= last.
template <class TAt> int32_t HistogramPeakEnd(int32_t first, int32_t last, TAt counterAt)
{
	auto at = [&](int64_t x) -> int64_t { return x < first || x > last ? 0 : counterAt(x); };
	int64_t p = first;
	for (int64_t x = first + 1; x <= last; x++) {
		if (at(x) > at(p)) {
			p = x;
		}
	}
	const int64_t m = at(p);
	int64_t a = p;
	while (a <= last && at(a) >= m / 100) {
		a++;
	}
	// First position from `from` before a where the counter rises (respectively falls), or a.
	auto rise = [&](int64_t from) {
		int64_t x = from;
		while (x < a && at(x + 1) <= at(x)) {
			x++;
		}
		return x;
	};
	auto fall = [&](int64_t from) {
		int64_t x = from;
		while (x < a && at(x + 1) >= at(x)) {
			x++;
		}
		return x;
	};
	int64_t q = rise(p);
	while (q < a) {
		if (5 * at(q) > m) {
			// A shallow dip: the rise belongs to the peak.
			p = fall(q);
		} else {
			const int64_t r = fall(q);
			if (r - q > 2 || at(r) >= 5 * at(q)) {
				break;
			}
			p = r;
		}
		q = rise(p);
	}
	return static_cast<int32_t>(q);
}

// Counts every area in histograms of pixel counts and of sizes (positions clamped into each range) and,
// as the counter, the speck pixels; answers where the main peak of each histogram ends.
class CImageObjectPropertiesCalculator : public CSmallImageObjectCounter {
public:
	// The histograms' ranges.
	CImageObjectPropertiesCalculator(int32_t pixelFirst, int32_t pixelLast, int32_t sizeFirst, int32_t sizeLast)
		: PixelCountHistogram(pixelFirst, pixelLast), SizeHistogram(sizeFirst, sizeLast)
	{}

	void ProcessObjects(CSimpleConnAreaList& areas) override;
	int32_t PixelCountPeakEnd() const;
	int32_t SizePeakEnd() const;

	CDAHistogram PixelCountHistogram;
	CDAHistogram SizeHistogram;
};

// The texture-cell finalisation: lowers the speck count by the specks that line up in one narrow row or
// column band and deletes the cell's speck copies.
void FinalizeTextureCell(CTextureCell& cell);

// The median of `count` values: sorts the array ascending in place and returns the element at
// count / 2, so an even count gives the upper of the two middle values. An empty array is an internal
// error.
int32_t GetMedian(int32_t* values, int count);

// Running sums over [start, end): element i += element i - 1 for start < i < end, in increasing order.
void AccumulateInPlace(int32_t* values, int start, int end);

} // namespace DAEmbed_PAVO4
