#pragma once
// Areas of a page described by rectangles: the caller's region of interest, the outline of a text block,
// the areas page analysis compares. The rectangles are kept sorted by rows without sharing rows, so each
// row is covered by at most one span; a union keeps, row by row, the smallest span covering both operands
// (the row hull), an intersection the exact overlap.
//
// Normalised form, expected from operands and left in results unless an operation says otherwise: every
// rectangle is non-empty; rect[k].bottom <= rect[k + 1].top; touching neighbours never have both the same
// left and the same right edge.

#include <ZObj/Array.h>
#include <ZObj/Rational.h>
#include <ZObj/Rect.h>

namespace PAVO4 {

using ZObj::CRect;

// One entry of an outline profile: a rectangle's rows and the value of the edge being smoothed.
struct TEdgeProfileEntry {
	int Top;
	int Bottom;
	int Value;
};

class CRectRegion {
public:
	CRectRegion() {}
	CRectRegion(const CRectRegion& other) { other.rects.CopyTo(rects); }
	CRectRegion& operator=(const CRectRegion& other)
	{
		other.rects.CopyTo(rects);
		return *this;
	}

	int Size() const { return rects.Size(); }
	bool IsEmpty() const { return rects.Size() == 0; }
	const CRect& operator[](int index) const { return rects[index]; }
	CRect& operator[](int index) { return rects[index]; }
	const CRect* GetPtr() const { return rects.GetPtr(); }
	ZObj::CArray<CRect>& Rects() { return rects; }
	const ZObj::CArray<CRect>& Rects() const { return rects; }
	void Empty() { rects.DeleteAll(); }
	// The region takes over the array's rectangles as they are; the array is left empty.
	void TakeRects(ZObj::CArray<CRect>& source) { source.MoveTo(rects); }

	// First top and last bottom; 0 for an empty region.
	int FirstTop() const { return rects.Size() == 0 ? 0 : rects.GetPtr()[0].top; }
	int LastBottom() const { return rects.Size() == 0 ? 0 : rects.GetPtr()[rects.Size() - 1].bottom; }

	void AddRect(const CRect& rect);
	void AppendRect(const CRect& rect);
	void AppendFrom(const CRectRegion& source, int row, int startIndex);
	void Unite(const CRectRegion& other);
	void SetUnion(const CRectRegion& a, const CRectRegion& b);
	void SetUnion(const CRectRegion& source, const CRect& rect);
	void Intersect(const CRectRegion& other);
	void SetIntersection(const CRectRegion& a, const CRectRegion& b);
	void IntersectRect(const CRect& rect);
	void SetClipped(const CRectRegion& source, const CRect& rect);
	void CropRows(int top, int bottom);

	bool ContainsRect(const CRect& rect) const;
	bool ContainsRegion(const CRectRegion& other) const;
	bool IntersectsRect(const CRect& rect) const;
	bool IntersectsRegion(const CRectRegion& other) const;
	int GetInnerLeft(int top, int bottom) const;
	int GetInnerRight(int top, int bottom) const;
	CRect GetInnerRect() const;
	CRect GetBoundingRect() const;
	CRect GetBoundingRectUnion(const CRect& rect) const;
	static CRect GetUnionBoundingRect(const CRectRegion& a, const CRectRegion& b);
	static CRect GetIntersectionBoundingRect(const CRectRegion& a, const CRectRegion& b);
	CRect GetBoundingRectWithin(const CRect& rect) const;

	void BridgeGaps();
	void MergeEqualNeighbours();
	void RemoveEmptyRects();
	bool IsNormalized() const;
	int FindRowIndex(int startIndex, int row) const;
	int FindRectAtRow(int startIndex, int row) const;
	bool CoversColumns(const CRect& rect, int first, int last) const;
	bool OverlapsColumns(const CRect& rect, int first, int last) const;

	// Transformations; each leaves the normalised form unless said otherwise.
	void ScaleDown(int divisor);
	void Scale(const ZObj::rational& xFactor, const ZObj::rational& yFactor);
	void Transpose();
	void ShearHorizontally(const ZObj::rational& slope);
	void SetShearedHorizontally(const CRectRegion& source, const ZObj::rational& slope);
	void BuildShearedHorizontally(const CRectRegion& source, const ZObj::rational& slope);
	void ShearVertically(const ZObj::rational& slope);
	void SetShearedVertically(const CRectRegion& source, const ZObj::rational& slope);
	void BuildShearedVertically(const CRectRegion& source, const ZObj::rational& slope);
	void Inflate(int dx, int dy);
	void InflateHorizontally(int dx);
	void DeflateHorizontally(int dx);
	void InflateVertically(int dy);
	void DeflateVertically(int dy);
	// May leave touching neighbours with equal spans unjoined (MergeEqualNeighbours joins them).
	void FillNotches(int maxHeight);
	void CutSpikes(int maxHeight);
	void TrimNarrowEnds(int maxWidth, int maxHeight);
	static void FillProfileDips(TEdgeProfileEntry* profile, int count, int maxHeight);
	// Order of Transpose: ascending top, bottom, left, right; negative, zero or positive.
	static int CompareRects(const CRect& a, const CRect& b);

private:
	ZObj::CArray<CRect> rects;

	void buildUnion(const CRectRegion& a, const CRectRegion& b);
	void buildIntersection(const CRectRegion& a, const CRectRegion& b);
	void rebuildFrom(const CRect* source, int count);
};

} // namespace PAVO4
