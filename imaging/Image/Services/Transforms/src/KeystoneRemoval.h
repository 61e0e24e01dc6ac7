#pragma once
// Cutting a document quadrangle out of an image and straightening it into an upright rectangle.

#include "TransformTools.h"

#include <Image/TransformParams.h>

namespace Image {

class CPerspectiveRemovalParams : public IPerspectiveRemovalParams {
public:
	CPerspectiveRemovalParams();
	ZObj::CPoint GetTopLeft() const override { return corners[0]; }
	void SetTopLeft(const ZObj::CPoint& point) override { corners[0] = point; }
	ZObj::CPoint GetTopRight() const override { return corners[1]; }
	void SetTopRight(const ZObj::CPoint& point) override { corners[1] = point; }
	ZObj::CPoint GetBottomLeft() const override { return corners[2]; }
	void SetBottomLeft(const ZObj::CPoint& point) override { corners[2] = point; }
	ZObj::CPoint GetBottomRight() const override { return corners[3]; }
	void SetBottomRight(const ZObj::CPoint& point) override { corners[3] = point; }
	bool IsQuadrangleInPlace() const override { return inPlace; }
	void SetQuadrangleInPlace(bool value) override { inPlace = value; }
	double GetAspectRatio() const override { return aspectRatio; }
	void SetAspectRatio(double ratio) override;
	int GetMethod() const override { return method; }
	void SetMethod(int value) override { method = value; }
	CColor GetBackground() const override { return background; }
	void SetBackground(const CColor& color) override { background = color; }
	ZObj::CSize GetResultSize() const override { return resultSize; }
	void SetResultSize(const ZObj::CSize& size) override { resultSize = size; }
	bool IsConvex() const override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	// Top-left, top-right, bottom-left, bottom-right.
	ZObj::CPoint corners[4];
	bool inPlace;
	double aspectRatio;
	int method;
	CColor background;
	ZObj::CSize resultSize;
};

// Method 0 warps through a perspective fixer, which it appends to the chain; method 1 hands the quadrangle
// to the perspective-distortion remover, which appends its own converter. The result size is known only from
// the result.
class CPerspectiveRemovalTransformer : public IImageTransformer {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	// Always an internal error.
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

} // namespace Image
