#pragma once
// The projective transformation: every result pixel is looked up in the source through the inverse
// matrix and interpolated with a 4 x 4 cubic kernel in 8.8 fixed point; pixels whose source lies outside
// take the background. Matrices that only turn the image by quarter turns (after an optional left-right
// mirror) go to the exact mirror and rotation instead.

#include "TransformTools.h"

#include <Image/ProjectiveTransformation.h>

namespace Image {

class CProjectiveTransformationParams : public IProjectiveTransformationParams {
public:
	CProjectiveTransformationParams();
	void GetMatrix(double* values) const override;
	void SetMatrix(const double* values) override;
	ZObj::CSize GetResultSize() const override { return resultSize; }
	void SetResultSize(const ZObj::CSize& size) override { resultSize = size; }
	CImageColor GetBackground() const override { return background; }
	void SetBackground(const CImageColor& color) override { background = color; }
	double GetTolerance() const override { return tolerance; }
	void SetTolerance(double value) override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	double matrix[9];
	ZObj::CSize resultSize;
	CImageColor background;
	double tolerance;
};

class CProjectiveTransformationImpl : public IImageTransformer {
public:
	CProjectiveTransformationImpl();
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;

	// Whether the matrix maps the source rectangle onto the result rectangle by `quarterTurns` clockwise
	// quarter turns, after a left-right mirror when `mirror` is set.
	static bool FindRightAngleRotation(const IProjectiveTransformationParams& params, const ZObj::CSize& sourceSize,
									   int& quarterTurns, bool& mirror);

private:
	// Clamp of [-256, 511] into 0..255 through entry 256.
	unsigned char clampTable[768];
	// Cubic weights (8.8) of the four taps for the sub-pixel offsets i / 256.
	int weights[257][4];

	template <int Channels>
	void warp(const IImage* source, IImage* result, const unsigned char* fill, const double* inverse) const;
};

} // namespace Image
