#pragma once
// The pixel-set object of the imaging library ("Image.Region"): an arbitrary set of integer pixel
// positions, held as a run-length region. Region arguments must be objects of the library's own class
// (internal error otherwise, before anything changes). Rectangles are (left, top, right, bottom) with
// right and bottom exclusive.

#include "Image.h"

#include <ZObj/Array.h>
#include <ZObj/BitSet.h>
#include <ZObj/Rational.h>
#include <ZObj/Rect.h>

namespace Image {

class IMAGE_API IRegion : public virtual ZObj::IObject {
public:
	typedef ZObj::CDynamicBitSet<> TBitRow;

	virtual void SetRect(const ZObj::CRect& rect) = 0;
	virtual void SetRects(const ZObj::CArray<ZObj::CRect>& rects) = 0;
	virtual void SetFromBitRows(const ZObj::CArray<TBitRow>& rows, const ZObj::CPoint& origin) = 0;
	virtual void SetFromRLELines(const CRleStroke* lines, int count, const ZObj::CPoint& origin) = 0;
	virtual void Assign(const IRegion* other) = 0;
	virtual void SetConvexPolygonRegion(const ZObj::CPoint* points, int count) = 0;
	virtual void SetPolygonRegion(const ZObj::CPoint* points, int count) = 0;
	virtual ZObj::CPtr<IRegion> Clone() const = 0;
	virtual bool IsEqual(const IRegion* other) const = 0;
	virtual void GetRects(ZObj::CArray<ZObj::CRect>& rects) const = 0;
	virtual void GetBandBoxes(ZObj::CArray<ZObj::CRect>& boxes) const = 0;
	virtual void GetConnectedBandBoxes(ZObj::CArray<ZObj::CRect>& boxes) const = 0;
	virtual bool IsRowConvexConnected() const = 0;
	virtual void FillRowGaps() = 0;
	virtual void FillRowGapsAndBridgeRows() = 0;
	virtual void FillRowGapsAndConnect() = 0;
	virtual void Intersect(const IRegion* other) = 0;
	virtual void IntersectRect(const ZObj::CRect& rect) = 0;
	virtual void Unite(const IRegion* other) = 0;
	virtual void AddRect(const ZObj::CRect& rect) = 0;
	virtual void Xor(const IRegion* other) = 0;
	virtual void XorRect(const ZObj::CRect& rect) = 0;
	virtual void Subtract(const IRegion* other) = 0;
	virtual void SubtractRect(const ZObj::CRect& rect) = 0;
	virtual void StretchTwice() = 0;
	virtual void ShrinkTwice() = 0;
	virtual void ZoomOutTwiceAny() = 0;
	virtual void ZoomOutTwiceAll() = 0;
	virtual void Scale(const ZObj::rational& horizontal, const ZObj::rational& vertical) = 0;
	virtual void Offset(int dx, int dy) = 0;
	virtual void Inflate(int dx, int dy) = 0;
	virtual void InflateHorizontally(int dx) = 0;
	virtual void InflateVertically(int dy) = 0;
	virtual bool IsEmpty() const = 0;
	virtual bool IsRectangle() const = 0;
	virtual ZObj::CRect GetBoundingRect() const = 0;
	virtual void GetConvexHull(ZObj::CArray<ZObj::CPoint>& points) const = 0;
	virtual int GetArea() const = 0;
	virtual bool Intersects(const IRegion* other) const = 0;
	virtual bool IntersectsRect(const ZObj::CRect& rect) const = 0;
	virtual bool Contains(const IRegion* other) const = 0;
	virtual bool ContainsRect(const ZObj::CRect& rect) const = 0;
	virtual bool ContainsPoint(const ZObj::CPoint& point) const = 0;
	virtual int GetIntersectionArea(const IRegion* other) const = 0;
	virtual int GetIntersectionAreaWithRect(const ZObj::CRect& rect) const = 0;
	// Valid until the region changes or a row of another band is asked for.
	virtual const CRleStroke* GetRLELine(int y) = 0;
	virtual void Transpose() = 0;
	virtual void GetConnectedComponents(ZObj::CArray<ZObj::CPtr<IRegion>>& components) const = 0;
	virtual void GetHoles(ZObj::CArray<ZObj::CPtr<IRegion>>& holes) const = 0;
	virtual void FillHoles() = 0;
};

} // namespace Image
