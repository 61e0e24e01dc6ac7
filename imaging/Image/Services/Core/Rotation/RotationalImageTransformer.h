#pragma once
// Rotation of images of every colour type by an exact angle in degrees (positive clockwise on screen).
// Quarter and half turns copy pixels; other angles interpolate bilinearly in 1/32768 pixel with a fill
// colour. Gray and colour results are produced strip by strip by fetchers under cached images.

#include <Image/TransformParams.h>

namespace Image {

class CImageRotationParams : public IImageRotationParams {
public:
	CImageRotationParams() : preserveBackgroundPixels(false), sharpImageBorder(false), rotateBitonalThroughGray(false)
	{}
	ZObj::rational GetAngle() const override { return angle; }
	void SetAngle(const ZObj::rational& value) override { angle = value; }
	CImageColor GetBackgroundColor() const override { return background; }
	void SetBackgroundColor(const CImageColor& value) override { background = value; }
	bool GetPreserveBackgroundPixels() const override { return preserveBackgroundPixels; }
	void SetPreserveBackgroundPixels(bool value) override { preserveBackgroundPixels = value; }
	bool GetSharpImageBorder() const override { return sharpImageBorder; }
	void SetSharpImageBorder(bool value) override { sharpImageBorder = value; }
	bool GetRotateBitonalThroughGray() const override { return rotateBitonalThroughGray; }
	void SetRotateBitonalThroughGray(bool value) override { rotateBitonalThroughGray = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::rational angle;
	CImageColor background;
	bool preserveBackgroundPixels;
	bool sharpImageBorder;
	bool rotateBitonalThroughGray;
};

class CRotationalImageTransformer : public IImageTransformer {
public:
	// An angle of 0 (after reduction) returns the source itself.
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

// The angle reduced into [0, 360) exactly; a zero denominator is the division-by-zero check.
ZObj::rational ReduceRotationAngle(const ZObj::rational& angle);
// |angle| modulo 360 is at most 20 degrees (the sign is dropped first: -10 is small, 350 is not).
bool IsSmallRotationAngle(const ZObj::rational& angle);

} // namespace Image
