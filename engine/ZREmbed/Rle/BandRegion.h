#pragma once
// Exact pixel sets: the plane is cut into horizontal bands (band i covers rows [y(i), y(i + 1))), each with
// the sorted list of column intervals [left, right) inside the region on every row of the band. Every list
// ends with the sentinel {0x7FFFFFFF, 0x80000000}. The first band starts at 0x80000000 (minus infinity),
// the last is the closing band {0x7FFFFFFF, interval count} without a list of its own. Band starts increase,
// intervals are non-empty and neither overlap nor touch, and two consecutive bands never have equal lists,
// so two regions covering the same pixels have the same representation.

#include "RleLines.h"

#include <ZObj/Array.h>
#include <ZObj/Rational.h>
#include <ZObj/Rect.h>

#include <climits>
#include <cstdint>

namespace PAVO4 {

struct TBandHeader {
	int32_t Y;
	int32_t First;
};

struct TBandInterval {
	int32_t Left;
	int32_t Right;
};

const int32_t BandMinusInfinity = INT32_MIN;
const int32_t BandPlusInfinity = INT32_MAX;
inline TBandInterval BandSentinel()
{
	return TBandInterval{BandPlusInfinity, BandMinusInfinity};
}
inline bool IsBandSentinel(const TBandInterval& interval)
{
	return interval.Left == BandPlusInfinity;
}

// An interval-list operation: writes the combined list (sentinel included) and returns its length. The
// output has room for both lists' lengths plus one.
typedef int (*TIntervalListOperation)(const TBandInterval* a, const TBandInterval* b, TBandInterval* out);
int UnionIntervalLists(const TBandInterval* a, const TBandInterval* b, TBandInterval* out);
int IntersectIntervalLists(const TBandInterval* a, const TBandInterval* b, TBandInterval* out);
int SubtractIntervalLists(const TBandInterval* a, const TBandInterval* b, TBandInterval* out);
int XorIntervalLists(const TBandInterval* a, const TBandInterval* b, TBandInterval* out);
// The columns not in the list (the second list is ignored).
int ComplementIntervalList(const TBandInterval* a, const TBandInterval* b, TBandInterval* out);
// Total length of the columns in both lists.
long long IntervalListsOverlap(const TBandInterval* a, const TBandInterval* b);
// Halving of one list in place: outer [floor(l / 2), ceil(r / 2)), inner [ceil(l / 2), floor(r / 2)),
// joining intervals that touch afterwards and dropping empty ones; gives the new length.
typedef int (*TIntervalListHalving)(TBandInterval* list);
int HalveIntervalListOuter(TBandInterval* list);
int HalveIntervalListInner(TBandInterval* list);
// The outer halving of [left + leftOffset, right + rightOffset).
int HalveIntervalListShifted(TBandInterval* list, int leftOffset, int rightOffset);

class CBandRegion;

// Regions handed out by the component and hole queries.
typedef ZObj::CArray<CBandRegion> CBandRegionArray;

class CBandRegion {
public:
	// The empty region.
	CBandRegion();
	// A region without bands: set it with AppendRect (from 0x80000000) or a combination before use.
	static CBandRegion Blank();
	CBandRegion(const CBandRegion& a, const CBandRegion& b, TIntervalListOperation operation);
	CBandRegion(const CBandRegion& other);
	CBandRegion(CBandRegion&& other) noexcept;
	CBandRegion& operator=(const CBandRegion& other);
	CBandRegion& operator=(CBandRegion&& other) noexcept;

	int BandCount() const { return bands.Size(); }
	const TBandHeader* Bands() const { return bands.GetPtr(); }
	const TBandInterval* Intervals() const { return intervals.GetPtr(); }
	const TBandInterval* BandList(int band) const { return intervals.GetPtr() + bands.GetPtr()[band].First; }
	bool IsEmpty() const;

	// Construction.
	void AppendRect(const ZObj::CRect& rect, int fromRow);
	void AddRect(const ZObj::CRect& rect);
	void SetFromRects(const ZObj::CArray<ZObj::CRect>& rects);
	void SetRowsFromRuns(const TRleRun* runs, int y, int height);
	void Combine(const CBandRegion& other, TIntervalListOperation operation);
	TBandInterval* AppendBand(int y, int room);
	void CloseBand(int count);
	void CopyBands(const CBandRegion& source, int first, int end);

	// Whole-region queries.
	ZObj::CRect GetBoundingRect() const;
	int GetArea() const;
	bool IsEqual(const CBandRegion& other) const;
	void Offset(int dx, int dy);

	// Queries of the region against rectangles, points and other regions.
	int GetTop() const;
	int GetBottom() const;
	bool IntersectsRect(const ZObj::CRect& rect) const;
	bool IntersectsRegion(const CBandRegion& other) const;
	bool ContainsRect(const ZObj::CRect& rect) const;
	bool ContainsRegion(const CBandRegion& other) const;
	bool ContainsPoint(int x, int y) const;
	bool IsRectangle() const;
	bool IsInsideRect(const ZObj::CRect& rect) const;
	int GetAreaInRect(const ZObj::CRect& rect) const;
	int GetMaxBandLength() const;
	// Fills the run cache with the runs of the row (a run-length row) and gives the number of runs.
	int GetRowRuns(int row);
	const TRleRun* CachedRuns() const { return cachedRuns.GetPtr(); }
	int CachedBand() const { return cachedBand; }
	// Moves rows firstRow, firstRow + 1 ... each by its own offset.
	void ShiftRows(int firstRow, const int* offsets, int count);
	void GetConnectedComponents(CBandRegionArray& components) const;
	void GetHoles(CBandRegionArray& holes) const;
	bool IsValid() const;

	// Conversions and transformations.
	void GetRects(ZObj::CArray<ZObj::CRect>& rects) const;
	void GetBandHullRects(ZObj::CArray<ZObj::CRect>& rects) const;
	void GetConnectedHullRects(ZObj::CArray<ZObj::CRect>& rects) const;
	void Scale(const ZObj::rational& xFactor, const ZObj::rational& yFactor);
	void ScaleUpByTwo();
	void HalveRows(TIntervalListOperation mergeOperation, TIntervalListHalving halveOperation);
	void Transpose();
	void InflateIntervals(int dx);
	void InflateVertically(int dy);
	void Inflate(int dx, int dy);

	// The band holding a row: the last whose start is not greater than the row.
	int FindBand(int row) const;

private:
	ZObj::CArray<TBandHeader> bands;
	ZObj::CArray<TBandInterval> intervals;
	int cachedBand;
	ZObj::CArray<TRleRun> cachedRuns;

	struct TBlankTag {};
	explicit CBandRegion(TBlankTag);
	int listLength(int band) const { return bands.GetPtr()[band + 1].First - bands.GetPtr()[band].First; }
	void appendEmptyBand(int y);
	void appendClosingBand();
	void takeArrays(CBandRegion& built);
	template <class TWriteRows> void replaceRows(int y, int height, TWriteRows writeRows);
};

// Walks the bands of `a` and `b` together, top to bottom, handing every pair of bands (i of `a`, j of `b`)
// that share rows to `visit(i, j)` while it returns true. True when every pair was visited.
template <class TVisit> bool ForEachBandPair(const CBandRegion& a, const CBandRegion& b, TVisit visit)
{
	const int na = a.BandCount() - 1;
	const int nb = b.BandCount() - 1;
	int i = 0;
	int j = 0;
	while (i < na && j < nb) {
		if (!visit(i, j)) {
			return false;
		}
		const int nextA = a.Bands()[i + 1].Y;
		const int nextB = b.Bands()[j + 1].Y;
		if (nextA <= nextB) {
			i++;
		}
		if (nextB <= nextA) {
			j++;
		}
	}
	return true;
}

bool IsValidRect(const ZObj::CRect& rect);
bool AreValidRects(const ZObj::CArray<ZObj::CRect>& rects);
bool IsRectChain(const ZObj::CArray<ZObj::CRect>& rects);
// Scales every rectangle (rounding down), widening collapsed ones by one pixel within the scaled limits and
// deleting those that stay collapsed.
void ScaleRects(ZObj::CArray<ZObj::CRect>& rects, const ZObj::rational& xFactor, const ZObj::rational& yFactor,
				int bottomLimit, int rightLimit);
void InflateRects(ZObj::CArray<ZObj::CRect>& rects, int dx, int dy);
void BridgeRectGaps(ZObj::CArray<ZObj::CRect>& rects);
void ConnectRectCorners(ZObj::CArray<ZObj::CRect>& rects);

} // namespace PAVO4
