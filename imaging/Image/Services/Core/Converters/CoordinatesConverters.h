#pragma once
// The converters of the simple relations between two versions of an image: identity, mirror, shift (a
// window of the source), stretch (a resized source), transposition and shear, and the inverse of any
// converter. Each is created by its factory name in its default state and filled by Serialize, or built
// from its values by the converters creator.

#include "ConverterTools.h"

namespace Image {

// Maps nothing; with clip everything is pulled into the one size.
class CIdenticalCoordinatesConverter : public ICoordinatesConverter {
public:
	CIdenticalCoordinatesConverter() {}
	explicit CIdenticalCoordinatesConverter(const ZObj::CSize& size) : size(size) {}

	ZObj::CSize GetSourceSize() const override { return size; }
	ZObj::CSize GetTargetSize() const override { return size; }
	bool IsExact() const override { return true; }
	void MapPointForward(ZObj::CPoint& point, bool clip) const override { ClipPoint(point, size, clip); }
	void MapPointBackward(ZObj::CPoint& point, bool clip) const override { ClipPoint(point, size, clip); }
	void MapFPointForward(CFPoint& point, bool clip) const override { ClipPoint(point, size, clip); }
	void MapFPointBackward(CFPoint& point, bool clip) const override { ClipPoint(point, size, clip); }
	void MapRectForward(ZObj::CRect& rect, bool clip) const override { ClipRect(rect, size, clip); }
	void MapRectBackward(ZObj::CRect& rect, bool clip) const override { ClipRect(rect, size, clip); }
	void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const override { MapRegionForward(region, clip); }
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::CSize size;
};

// Left and right (or top and bottom) exchanged; its own inverse, so both directions are one mapping.
class CMirrorCoordinatesConverter : public ICoordinatesConverter {
public:
	CMirrorCoordinatesConverter() : leftRightMirror(true) {}
	CMirrorCoordinatesConverter(const ZObj::CSize& size, bool leftRightMirror)
		: size(size), leftRightMirror(leftRightMirror)
	{}

	ZObj::CSize GetSourceSize() const override { return size; }
	ZObj::CSize GetTargetSize() const override { return size; }
	bool IsExact() const override { return true; }
	void MapPointForward(ZObj::CPoint& point, bool clip) const override;
	void MapPointBackward(ZObj::CPoint& point, bool clip) const override { MapPointForward(point, clip); }
	void MapFPointForward(CFPoint& point, bool clip) const override;
	void MapFPointBackward(CFPoint& point, bool clip) const override { MapFPointForward(point, clip); }
	void MapRectForward(ZObj::CRect& rect, bool clip) const override;
	void MapRectBackward(ZObj::CRect& rect, bool clip) const override { MapRectForward(rect, clip); }
	void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const override { MapRegionForward(region, clip); }
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::CSize size;
	bool leftRightMirror;

	void mirrorRect(ZObj::CRect& rect) const;
};

// The target is the window of the source whose origin lies at `offset`: a source point (x, y) becomes
// (x - offset.x, y - offset.y).
class CShiftCoordinatesConverter : public ICoordinatesConverter {
public:
	CShiftCoordinatesConverter() {}
	CShiftCoordinatesConverter(const ZObj::CSize& sourceSize, const ZObj::CSize& targetSize, const ZObj::CPoint& offset)
		: sourceSize(sourceSize), targetSize(targetSize), offset(offset)
	{}

	ZObj::CSize GetSourceSize() const override { return sourceSize; }
	ZObj::CSize GetTargetSize() const override { return targetSize; }
	bool IsExact() const override { return true; }
	void MapPointForward(ZObj::CPoint& point, bool clip) const override;
	void MapPointBackward(ZObj::CPoint& point, bool clip) const override;
	void MapFPointForward(CFPoint& point, bool clip) const override;
	void MapFPointBackward(CFPoint& point, bool clip) const override;
	void MapRectForward(ZObj::CRect& rect, bool clip) const override;
	void MapRectBackward(ZObj::CRect& rect, bool clip) const override;
	void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::CSize sourceSize;
	ZObj::CSize targetSize;
	ZObj::CPoint offset;
};

// The source resized to the target: points map centre to centre (first and last pixels onto first and
// last), rectangle edges and regions by the ratio of the sizes. Every extent of a built converter is at
// least 1.
class CStretchCoordinatesConverter : public ICoordinatesConverter {
public:
	CStretchCoordinatesConverter() {}
	CStretchCoordinatesConverter(const ZObj::CSize& sourceSize, const ZObj::CSize& targetSize);

	ZObj::CSize GetSourceSize() const override { return sourceSize; }
	ZObj::CSize GetTargetSize() const override { return targetSize; }
	bool IsExact() const override { return true; }
	void MapPointForward(ZObj::CPoint& point, bool clip) const override;
	void MapPointBackward(ZObj::CPoint& point, bool clip) const override;
	void MapFPointForward(CFPoint& point, bool clip) const override;
	void MapFPointBackward(CFPoint& point, bool clip) const override;
	void MapRectForward(ZObj::CRect& rect, bool clip) const override;
	void MapRectBackward(ZObj::CRect& rect, bool clip) const override;
	void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::CSize sourceSize;
	ZObj::CSize targetSize;

	static void mapPoint(ZObj::CPoint& point, const ZObj::CSize& from, const ZObj::CSize& to);
	static void mapFPoint(CFPoint& point, const ZObj::CSize& from, const ZObj::CSize& to);
	static void mapRect(ZObj::CRect& rect, const ZObj::CSize& from, const ZObj::CSize& to);
	static void mapRegion(ZObj::CPtr<IRegion>& region, const ZObj::CSize& from, const ZObj::CSize& to);
};

// Rows and columns exchanged; the target size is the source size transposed.
class CTransposeCoordinatesConverter : public ICoordinatesConverter {
public:
	CTransposeCoordinatesConverter() {}
	CTransposeCoordinatesConverter(const ZObj::CSize& sourceSize, const ZObj::CSize& targetSize);

	ZObj::CSize GetSourceSize() const override { return sourceSize; }
	ZObj::CSize GetTargetSize() const override { return targetSize; }
	bool IsExact() const override { return true; }
	void MapPointForward(ZObj::CPoint& point, bool clip) const override;
	void MapPointBackward(ZObj::CPoint& point, bool clip) const override;
	void MapFPointForward(CFPoint& point, bool clip) const override;
	void MapFPointBackward(CFPoint& point, bool clip) const override;
	void MapRectForward(ZObj::CRect& rect, bool clip) const override;
	void MapRectBackward(ZObj::CRect& rect, bool clip) const override;
	void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::CSize sourceSize;
	ZObj::CSize targetSize;

	void mapRegion(ZObj::CPtr<IRegion>& region, const ZObj::CSize& from, const ZObj::CSize& to, bool clip) const;
};

// A shear by an exact slope: every row moves sideways in proportion to its index (shift rows), or every
// column up or down. The target grows just enough to hold the sheared source, so every shift is
// non-negative.
class CSkewCoordinatesConverter : public ICoordinatesConverter {
public:
	CSkewCoordinatesConverter() : shiftRows(true) {}
	CSkewCoordinatesConverter(const ZObj::CSize& size, bool shiftRows, const ZObj::rational& skew)
		: size(size), shiftRows(shiftRows), skew(skew)
	{}

	ZObj::CSize GetSourceSize() const override { return size; }
	ZObj::CSize GetTargetSize() const override;
	bool IsExact() const override { return true; }
	void MapPointForward(ZObj::CPoint& point, bool clip) const override;
	void MapPointBackward(ZObj::CPoint& point, bool clip) const override;
	void MapFPointForward(CFPoint& point, bool clip) const override;
	void MapFPointBackward(CFPoint& point, bool clip) const override;
	void MapRectForward(ZObj::CRect& rect, bool clip) const override;
	void MapRectBackward(ZObj::CRect& rect, bool clip) const override;
	void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const override;
	void Serialize(ZObj::CArchive& archive) override;

	// The shift of row (or column) u, between 0 and the growth of the target.
	int Shift(int u) const;

private:
	ZObj::CSize size;
	bool shiftRows;
	ZObj::rational skew;

	void mapFPoint(CFPoint& point, double sign) const;
	void mapRect(ZObj::CRect& rect, bool clip, bool forward) const;
	void mapRegion(ZObj::CPtr<IRegion>& region, bool clip, int sign) const;
};

// Turns a converter around: forward maps as the wrapped converter maps backward. Built from a converter
// (a null one is an internal error) or created by name empty, to be loaded; an empty one refuses every
// use.
class CInverseCoordinatesConverter : public ICoordinatesConverter {
public:
	CInverseCoordinatesConverter() {}
	explicit CInverseCoordinatesConverter(ICoordinatesConverter* converter);

	ZObj::CSize GetSourceSize() const override { return wrapped()->GetTargetSize(); }
	ZObj::CSize GetTargetSize() const override { return wrapped()->GetSourceSize(); }
	bool IsExact() const override { return wrapped()->IsExact(); }
	void MapPointForward(ZObj::CPoint& point, bool clip) const override { wrapped()->MapPointBackward(point, clip); }
	void MapPointBackward(ZObj::CPoint& point, bool clip) const override { wrapped()->MapPointForward(point, clip); }
	void MapFPointForward(CFPoint& point, bool clip) const override { wrapped()->MapFPointBackward(point, clip); }
	void MapFPointBackward(CFPoint& point, bool clip) const override { wrapped()->MapFPointForward(point, clip); }
	void MapRectForward(ZObj::CRect& rect, bool clip) const override { wrapped()->MapRectBackward(rect, clip); }
	void MapRectBackward(ZObj::CRect& rect, bool clip) const override { wrapped()->MapRectForward(rect, clip); }
	void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const override
	{
		wrapped()->MapRegionBackward(region, clip);
	}
	void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const override
	{
		wrapped()->MapRegionForward(region, clip);
	}
	void Serialize(ZObj::CArchive& archive) override;

	// The wrapped converter when it is an identity (its own inverse), else this object.
	ZObj::CPtr<ICoordinatesConverter> Simplify();

private:
	ZObj::CPtr<ICoordinatesConverter> converter;

	ICoordinatesConverter* wrapped() const;
};

} // namespace Image
