#pragma once
// Rgn::CRegion: a pixel set on the 32-bit plane, held as rows of strokes compressed into bands of equal
// rows.
//
// Representation (canonical, so structural equality is set equality):
// - the band index holds (first row, first stroke) entries; the first entry is (INT32_MIN, 0), the last
//   is the end entry (INT32_MAX, stroke count) and describes no band; rows strictly increase;
// - every band pattern is zero or more strokes [start, end) separated by at least one free column,
//   closed by the terminator stroke (INT32_MAX, INT32_MIN); patterns lie back to back in band order;
// - neighbouring bands never have equal patterns.
// The empty region is [(INT32_MIN, 0), (INT32_MAX, 1)] with the terminator alone. Row INT32_MAX belongs to
// no band. Coordinates are not range-checked: callers keep moved or scaled results in 32 bits.
//
// Bounding box, area and the run-length line of one band are cached; every change drops the caches.
// Operations that rebuild the arrays build them in temporaries and swap them in, so a failure leaves the
// region unchanged. A region serves one thread at a time (even queries fill caches).

#include "RleLine.h"

#include <ZObj/Array.h>
#include <ZObj/BitSet.h>
#include <ZObj/FastArray.h>
#include <ZObj/Rect.h>

namespace ZObj {
class CArchive;
}

namespace Rgn {

using ZObj::int32;
using ZObj::int64;

const int32 MinRow = static_cast<int32>(0x80000000);
const int32 MaxRow = 0x7fffffff;

struct CStroke {
	int32 Start;
	int32 End;
	// Left unset on purpose: combining reserves room for a band's worst case before writing it, and
	// zeroing that room first would cost as much as the writing.
	CStroke() {}
	CStroke(int32 start, int32 end) : Start(start), End(end) {}
	bool operator==(const CStroke& other) const { return Start == other.Start && End == other.End; }
	bool operator!=(const CStroke& other) const { return !(*this == other); }
};
inline CStroke MakeStroke(int32 start, int32 end)
{
	CStroke stroke;
	stroke.Start = start;
	stroke.End = end;
	return stroke;
}
// Closes every band pattern; the end INT32_MIN is what the scans test.
inline CStroke TerminatorStroke()
{
	return MakeStroke(MaxRow, MinRow);
}
inline bool IsTerminator(const CStroke& stroke)
{
	return stroke.End == MinRow;
}

struct CBandEntry {
	int32 Row;
	int32 FirstStroke;
};

// Per-line operations over band patterns: inputs are canonical patterns, the output is written canonical
// and the result is the number of strokes written, terminator included. The output needs room for the
// strokes of both inputs plus one.
typedef int (*TLineOperation)(const CStroke* a, const CStroke* b, CStroke* output);
// Single-pattern operations of the same shape (a halving may write over its input).
typedef int (*TLineTransform)(const CStroke* a, CStroke* output);

IMAGESTRUCTS_API int IntersectLines(const CStroke* a, const CStroke* b, CStroke* output);
IMAGESTRUCTS_API int UniteLines(const CStroke* a, const CStroke* b, CStroke* output);
IMAGESTRUCTS_API int XorLines(const CStroke* a, const CStroke* b, CStroke* output);
IMAGESTRUCTS_API int SubtractLines(const CStroke* a, const CStroke* b, CStroke* output);
IMAGESTRUCTS_API int ComplementLine(const CStroke* a, CStroke* output);
IMAGESTRUCTS_API int HalveLineExpand(const CStroke* a, CStroke* output);
IMAGESTRUCTS_API int HalveLineShrink(const CStroke* a, CStroke* output);
IMAGESTRUCTS_API int HalveLine(const CStroke* a, CStroke* output, int32 startOffset, int32 endOffset);
IMAGESTRUCTS_API int DilateLine(const CStroke* a, CStroke* output, int32 amount);

// Rectangle list helpers.
IMAGESTRUCTS_API void InflateRects(ZObj::CArray<ZObj::CRect>& rects, int32 dx, int32 dy);
IMAGESTRUCTS_API void AddVerticalConnectors(ZObj::CArray<ZObj::CRect>& boxes);
IMAGESTRUCTS_API void AddRowConnectors(ZObj::CArray<ZObj::CRect>& boxes);
IMAGESTRUCTS_API bool IsRunChain(const ZObj::CArray<ZObj::CRect>& rects);

class IMAGESTRUCTS_API CRegion {
public:
	typedef ZObj::CDynamicBitSet<> TBitRow;

	CRegion();
	CRegion(const CRegion& other);
	CRegion(CRegion&& other) noexcept;
	CRegion& operator=(const CRegion& other);
	CRegion& operator=(CRegion&& other) noexcept;
	~CRegion();

	// Construction.
	// The region becomes exactly the rectangle (an empty rectangle gives the empty region).
	void SetRect(const ZObj::CRect& rect);
	void SetToRect(const ZObj::CRect& rect) { SetRect(rect); }
	void SetEmpty();
	void SetFromRects(const ZObj::CArray<ZObj::CRect>& rects);
	void SetFromRects(const ZObj::CRect* rects, int count);
	void BuildFromBitRows(const ZObj::CArray<TBitRow>& rows, const ZObj::CPoint& offset);
	void BuildFromRleLines(const Image::CRleStroke* lines, int count, const ZObj::CPoint& offset);
	void SetRleLine(const Image::CRleStroke* line, int32 y, int32 height);
	void Serialize(ZObj::CArchive& archive);

	// Comparison and inspection.
	bool IsEqual(const CRegion& other) const;
	bool operator==(const CRegion& other) const { return IsEqual(other); }
	bool operator!=(const CRegion& other) const { return !IsEqual(other); }
	bool IsValid() const;
	bool IsEmpty() const { return index.Size() == 2 && strokes.Size() == 1; }
	void GetRects(ZObj::CArray<ZObj::CRect>& rects) const;
	// The run-length line of row y (cached per band); internal error for strokes outside 0..32766.
	const Image::CRleStroke* GetRleLine(int32 y);

	// Algebra.
	void Combine(const CRegion& other, TLineOperation operation);
	static CRegion CombineToNew(const CRegion& a, const CRegion& b, TLineOperation operation);
	void AddRect(const ZObj::CRect& rect);
	void Offset(int32 dx, int32 dy);
	void ZoomIn2();
	void ZoomOut2(TLineOperation vertical, TLineTransform halving);
	// Factors are rationals numerator / denominator with a positive denominator.
	void Scale(int32 xNumerator, int32 xDenominator, int32 yNumerator, int32 yDenominator);
	void DilateHorizontally(int32 amount);
	void DilateVertically(int32 amount);
	void Dilate(int32 dx, int32 dy);
	void Transpose();
	void ShiftLines(const ZObj::CArray<int32>& offsets, int32 y);

	// Components.
	void GetConnectivityComponents(ZObj::CArray<CRegion>& components) const;
	void GetHoles(ZObj::CArray<CRegion>& holes) const;

	// Measures and predicates.
	ZObj::CRect GetBoundingBox() const;
	int32 GetTop() const;
	int32 GetBottom() const;
	int32 GetArea() const;
	bool IsRectangle() const;
	bool ContainsPoint(int32 x, int32 y) const;
	bool ContainsRect(const ZObj::CRect& rect) const;
	bool ContainsRegion(const CRegion& other) const;
	bool IntersectsRect(const ZObj::CRect& rect) const;
	bool IntersectsRegion(const CRegion& other) const;
	bool IsInsideRect(const ZObj::CRect& rect) const;
	int32 GetAreaInRect(const ZObj::CRect& rect) const;
	int32 GetIntersectionArea(const CRegion& other) const;
	int GetMaxLineStrokes() const;
	void GetBandBoxes(ZObj::CArray<ZObj::CRect>& boxes) const;
	void GetConnectedBandBoxes(ZObj::CArray<ZObj::CRect>& boxes) const;

	// Raw representation, for code that walks bands itself.
	int BandCount() const { return index.Size() - 1; }
	const CBandEntry* Bands() const { return index.GetPtr(); }
	const CStroke* Strokes() const { return strokes.GetPtr(); }

	// Two entries inline: the empty region and its moved-from husks allocate nothing.
	typedef ZObj::CFastArray<CBandEntry, 2> TIndex;
	typedef ZObj::CFastArray<CStroke, 2> TStrokes;

private:
	// A growable array of 16-bit strokes from the C heap: one band's run-length line.
	class CLineCache {
	public:
		CLineCache() : data(inlineData), size(0), capacity(InlineSize) {}
		~CLineCache();
		CLineCache(const CLineCache&) = delete;
		CLineCache& operator=(const CLineCache&) = delete;
		void Clear() { size = 0; }
		int Size() const { return size; }
		const Image::CRleStroke* Data() const { return data; }
		void Add(const Image::CRleStroke& stroke);
		void CopyFrom(const CLineCache& other);
		void Swap(CLineCache& other) noexcept;

	private:
		static const int InlineSize = 2;
		Image::CRleStroke inlineData[InlineSize];
		Image::CRleStroke* data;
		int size;
		int capacity;
		void grow(int needed);
	};

	mutable bool boxValid;
	mutable bool areaValid;
	mutable ZObj::CRect box;
	mutable int32 area;
	TIndex index;
	TStrokes strokes;
	int32 lineBand;
	CLineCache line;

	void changed()
	{
		boxValid = false;
		areaValid = false;
		line.Clear();
	}
	void initEmpty();
	// Appends the bands of one rectangle from row `firstRow` on, to arrays that hold no end entry.
	void appendRect(const ZObj::CRect& rect, int32 firstRow);
	void takeArrays(TIndex& newIndex, TStrokes& newStrokes);
	int findBand(int32 y) const;
	int patternSize(int band) const { return index[band + 1].FirstStroke - index[band].FirstStroke; }
	const CStroke* pattern(int band) const { return strokes.GetPtr() + index.GetPtr()[band].FirstStroke; }
	bool isBandEmpty(int band) const { return IsTerminator(*pattern(band)); }

	friend struct CRegionAccess;
};

} // namespace Rgn
