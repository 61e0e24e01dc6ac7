#pragma once
// Image curves: thin, roughly straight chains of edge pixels (a document side, for example) with a sparse
// polyline of vertices, a length, the ends of the weighted line fitted through the pixels (found lazily
// and cached) and the colours sampled on either side ("Image.ImageCurve").
//
// A pair of points is horizontal when |dx| > |dy|; its canonical order puts the point with the smaller
// coordinate on the main axis first. Fixed curves (two-point sides of a quadrangle) refuse Init, SetEnds
// and the weight queries.

#include <ZObj/Archive.h>
#include <ZObj/Object.h>
#include <ZObj/Rect.h>

namespace Image {

struct TCurvePoint {
	ZObj::int32 X = 0;
	ZObj::int32 Y = 0;
	// Evidence 0..255; the line fit weighs a point by Weight / 256.
	ZObj::uint8 Weight = 0;
	// Signed derivatives at the pixel: left minus right, above minus below.
	ZObj::int32 GradientX = 0;
	ZObj::int32 GradientY = 0;
};

class IImageCurve : public virtual ZObj::IObject {
public:
	// More than one point and node, a positive length, a curve that is not fixed.
	virtual void Init(const ZObj::CArray<TCurvePoint>& points, const ZObj::CArray<ZObj::CPoint>& nodes, double length) = 0;
	virtual int GetPointsCount() const = 0;
	virtual const ZObj::CArray<TCurvePoint>& GetPoints() const = 0;
	virtual TCurvePoint GetFirstPoint() const = 0;
	virtual TCurvePoint GetLastPoint() const = 0;
	virtual int GetTotalWeight() const = 0;
	virtual double GetAverageWeight() const = 0;
	virtual double GetLength() const = 0;
	virtual bool IsHorizontal() const = 0;
	virtual bool IsFixed() const = 0;
	virtual void GetEnds(ZObj::CPoint& first, ZObj::CPoint& second) const = 0;
	// Stores the pair in canonical order; the next fit replaces it while the fitted ends are not valid.
	virtual void SetEnds(const ZObj::CPoint& p, const ZObj::CPoint& q) = 0;
	virtual const ZObj::CArray<ZObj::CPoint>& GetNodes() const = 0;
	virtual ZObj::CPtr<IImageCurve> CreateReversed() const = 0;
	virtual ZObj::CPtr<IImageCurve> CreateTransposed() const = 0;
	virtual ZObj::CPtr<IImageCurve> CreateScaled(double scale) const = 0;
	virtual int GetFirstSideColor() const = 0;
	virtual void SetFirstSideColor(int color) = 0;
	virtual int GetSecondSideColor() const = 0;
	virtual void SetSecondSideColor(int color) = 0;
};

class CImageCurve : public IImageCurve {
public:
	static const int CurrentVersion = 0;
	CImageCurve();

	void Init(const ZObj::CArray<TCurvePoint>& points, const ZObj::CArray<ZObj::CPoint>& nodes, double length) override;
	int GetPointsCount() const override { return points.Size(); }
	const ZObj::CArray<TCurvePoint>& GetPoints() const override { return points; }
	TCurvePoint GetFirstPoint() const override { return points.First(); }
	TCurvePoint GetLastPoint() const override { return points.Last(); }
	int GetTotalWeight() const override;
	double GetAverageWeight() const override;
	double GetLength() const override { return length; }
	bool IsHorizontal() const override;
	bool IsFixed() const override { return fixed; }
	void GetEnds(ZObj::CPoint& first, ZObj::CPoint& second) const override;
	void SetEnds(const ZObj::CPoint& p, const ZObj::CPoint& q) override;
	const ZObj::CArray<ZObj::CPoint>& GetNodes() const override { return nodes; }
	ZObj::CPtr<IImageCurve> CreateReversed() const override;
	ZObj::CPtr<IImageCurve> CreateTransposed() const override;
	ZObj::CPtr<IImageCurve> CreateScaled(double scale) const override;
	int GetFirstSideColor() const override { return firstSideColor; }
	void SetFirstSideColor(int color) override { firstSideColor = color; }
	int GetSecondSideColor() const override { return secondSideColor; }
	void SetSecondSideColor(int color) override { secondSideColor = color; }

	void SetFixed(bool value);
	void Serialize(ZObj::CArchive& archive) override;

private:
	int totalWeight;
	bool fixed;
	ZObj::CArray<TCurvePoint> points;
	double length;
	// The fitted ends are cached: the queries that fit them are const.
	mutable ZObj::CPoint firstEnd;
	mutable ZObj::CPoint secondEnd;
	mutable bool endsValid;
	ZObj::CArray<ZObj::CPoint> nodes;
	int firstSideColor;
	int secondSideColor;

	void fitEnds() const;
	void ensureEnds() const;
};

// A fixed two-point curve from p to q (p and q must differ).
ZObj::CPtr<IImageCurve> CreateImageCurveFromSegment(const ZObj::CPoint& p, const ZObj::CPoint& q);

} // namespace Image
