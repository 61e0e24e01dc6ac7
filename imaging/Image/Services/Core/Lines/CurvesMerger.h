#pragma once
// Joins image curves that continue one another along one side of a document into longer curves
// ("Image.CurvesMerger", settings "Image.CurvesMergerParams"). Curves of one call share one orientation;
// the result is ordered by number of points, largest first.

#include "ImageCurve.h"

namespace Image {

class ICurvesMergerParams : public virtual ZObj::IObject {
public:
	virtual double GetMaxAngle() const = 0;
	virtual void SetMaxAngle(double value) = 0;
	virtual double GetMinLengthRatio() const = 0;
	virtual void SetMinLengthRatio(double value) = 0;
	virtual double GetReserveRatio() const = 0;
	virtual void SetReserveRatio(double value) = 0;
	virtual bool GetReserveFlag() const = 0;
	virtual void SetReserveFlag(bool value) = 0;
};

class CCurvesMergerParams : public ICurvesMergerParams {
public:
	double GetMaxAngle() const override { return maxAngle; }
	void SetMaxAngle(double value) override { maxAngle = value; }
	double GetMinLengthRatio() const override { return minLengthRatio; }
	void SetMinLengthRatio(double value) override { minLengthRatio = value; }
	double GetReserveRatio() const override { return reserveRatio; }
	void SetReserveRatio(double value) override { reserveRatio = value; }
	bool GetReserveFlag() const override { return reserveFlag; }
	void SetReserveFlag(bool value) override { reserveFlag = value; }

private:
	// Degrees between the end-to-end directions of two curves that may be joined.
	double maxAngle = 15.0;
	// Curves shorter than this share of the image width (height for vertical curves) are never joined.
	double minLengthRatio = 0.1;
	double reserveRatio = 0.02;
	bool reserveFlag = false;
};

typedef ZObj::CArray<ZObj::CPtr<IImageCurve>> CImageCurves;

class ICurvesMerger : public virtual ZObj::IObject {
public:
	// The result list must be empty when there are curves to merge.
	virtual void Merge(const CImageCurves& curves, ICurvesMergerParams* params, const ZObj::CSize& imageSize,
					   CImageCurves& result) = 0;
};

class CCurvesMerger : public ICurvesMerger {
public:
	void Merge(const CImageCurves& curves, ICurvesMergerParams* params, const ZObj::CSize& imageSize,
			   CImageCurves& result) override;
	// True when b continues a (public for its tests).
	bool Continues(const IImageCurve* a, const IImageCurve* b) const;

private:
	ZObj::CSize imageSize;
	ZObj::CPtr<ICurvesMergerParams> params;

	ZObj::CPtr<IImageCurve> joinChain(const CImageCurves& chain) const;
};

// The angle in degrees (0 to 180) between the directions p2 - p1 and q2 - q1; 0 when either has no length.
double GetAngleBetweenSegments(const ZObj::CPoint& p1, const ZObj::CPoint& p2, const ZObj::CPoint& q1,
							   const ZObj::CPoint& q2);
// The angle of (a, b) in degrees, 0 up to 360; 0 for the zero vector.
double GetPolarAngle(double a, double b);

} // namespace Image
