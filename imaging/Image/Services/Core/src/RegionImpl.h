#pragma once
// CRegionImpl: the one implementation of the region object, over one run-length region.

#include <Image/ImageRegion.h>
#include <Image/Libraries/ImageStructs/Region.h>

namespace Image {

class CRegionImpl : public IRegion {
public:
	CRegionImpl() {}
	explicit CRegionImpl(const ZObj::CRect& rect);
	explicit CRegionImpl(const ZObj::CArray<ZObj::CRect>& rects);
	CRegionImpl(const ZObj::CArray<TBitRow>& rows, const ZObj::CPoint& origin);
	CRegionImpl(const CRleStroke* lines, int count, const ZObj::CPoint& origin);
	CRegionImpl(const CRegionImpl& other);
	explicit CRegionImpl(const IRegion* other);
	explicit CRegionImpl(const Rgn::CRegion& region) : region(region) {}

	CRegionImpl& operator=(const CRegionImpl& other);
	bool operator==(const CRegionImpl& other) const { return region.IsEqual(other.region); }
	bool operator!=(const CRegionImpl& other) const { return !region.IsEqual(other.region); }
	CRegionImpl& operator|=(const CRegionImpl& other);
	CRegionImpl& operator^=(const CRegionImpl& other);
	CRegionImpl& operator&=(const CRegionImpl& other);
	CRegionImpl& operator-=(const CRegionImpl& other);

	const Rgn::CRegion& GetRegion() const { return region; }

	void SetRect(const ZObj::CRect& rect) override;
	void SetRects(const ZObj::CArray<ZObj::CRect>& rects) override;
	void SetFromBitRows(const ZObj::CArray<TBitRow>& rows, const ZObj::CPoint& origin) override;
	void SetFromRLELines(const CRleStroke* lines, int count, const ZObj::CPoint& origin) override;
	void Assign(const IRegion* other) override;
	void SetConvexPolygonRegion(const ZObj::CPoint* points, int count) override;
	void SetPolygonRegion(const ZObj::CPoint* points, int count) override;
	ZObj::CPtr<IRegion> Clone() const override;
	bool IsEqual(const IRegion* other) const override;
	void GetRects(ZObj::CArray<ZObj::CRect>& rects) const override;
	void GetBandBoxes(ZObj::CArray<ZObj::CRect>& boxes) const override;
	void GetConnectedBandBoxes(ZObj::CArray<ZObj::CRect>& boxes) const override;
	bool IsRowConvexConnected() const override;
	void FillRowGaps() override;
	void FillRowGapsAndBridgeRows() override;
	void FillRowGapsAndConnect() override;
	void Intersect(const IRegion* other) override;
	void IntersectRect(const ZObj::CRect& rect) override;
	void Unite(const IRegion* other) override;
	void AddRect(const ZObj::CRect& rect) override;
	void Xor(const IRegion* other) override;
	void XorRect(const ZObj::CRect& rect) override;
	void Subtract(const IRegion* other) override;
	void SubtractRect(const ZObj::CRect& rect) override;
	void StretchTwice() override;
	void ShrinkTwice() override;
	void ZoomOutTwiceAny() override;
	void ZoomOutTwiceAll() override;
	void Scale(const ZObj::rational& horizontal, const ZObj::rational& vertical) override;
	void Offset(int dx, int dy) override;
	void Inflate(int dx, int dy) override;
	void InflateHorizontally(int dx) override;
	void InflateVertically(int dy) override;
	bool IsEmpty() const override { return region.IsEmpty(); }
	bool IsRectangle() const override { return region.IsRectangle(); }
	ZObj::CRect GetBoundingRect() const override;
	void GetConvexHull(ZObj::CArray<ZObj::CPoint>& points) const override;
	int GetArea() const override { return region.GetArea(); }
	bool Intersects(const IRegion* other) const override;
	bool IntersectsRect(const ZObj::CRect& rect) const override { return region.IntersectsRect(rect); }
	bool Contains(const IRegion* other) const override;
	bool ContainsRect(const ZObj::CRect& rect) const override { return region.ContainsRect(rect); }
	bool ContainsPoint(const ZObj::CPoint& point) const override { return region.ContainsPoint(point.x, point.y); }
	int GetIntersectionArea(const IRegion* other) const override;
	int GetIntersectionAreaWithRect(const ZObj::CRect& rect) const override { return region.GetAreaInRect(rect); }
	const CRleStroke* GetRLELine(int y) override { return region.GetRleLine(y); }
	void Transpose() override { region.Transpose(); }
	void GetConnectedComponents(ZObj::CArray<ZObj::CPtr<IRegion>>& components) const override;
	void GetHoles(ZObj::CArray<ZObj::CPtr<IRegion>>& holes) const override;
	void FillHoles() override;

	void Serialize(ZObj::CArchive& archive) override { region.Serialize(archive); }

	// The region behind a region argument; null or another class is an internal error.
	static const CRegionImpl& Of(const IRegion* region);

private:
	Rgn::CRegion region;

	void combineRect(const ZObj::CRect& rect, Rgn::TLineOperation operation);
	void setFromBoxes(ZObj::CArray<ZObj::CRect>& boxes) { region.SetFromRects(boxes); }
};

} // namespace Image
