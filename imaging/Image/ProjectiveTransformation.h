#pragma once
// Parameters of the projective transformation ("Image.ProjectiveTransformationParams" for the transformer
// "Image.ProjectiveTransformation"): a 3 x 3 matrix from source to result, the result size and the fill
// of result pixels that no source pixel reaches.

#include "ImageTransformer.h"

namespace Image {

class IMAGE_API IProjectiveTransformationParams : public virtual ZObj::IObject {
public:
	// Nine doubles, row by row: a source point (x, y) goes to ((m0 x + m1 y + m2) / w, (m3 x + m4 y + m5) / w)
	// with w = m6 x + m7 y + m8.
	virtual void GetMatrix(double* matrix) const = 0;
	virtual void SetMatrix(const double* matrix) = 0;
	// (-1, -1) until set.
	virtual ZObj::CSize GetResultSize() const = 0;
	virtual void SetResultSize(const ZObj::CSize& size) = 0;
	virtual CImageColor GetBackground() const = 0;
	virtual void SetBackground(const CImageColor& color) = 0;
	// How far a mapped source corner may miss a result corner and still count as a quarter turn; below 1
	// (an internal error otherwise).
	virtual double GetTolerance() const = 0;
	virtual void SetTolerance(double tolerance) = 0;
	~IProjectiveTransformationParams() override {}
};

// Runs "Image.ProjectiveTransformation" on the image with these parameters; `converters` may be null.
IMAGE_API ZObj::CPtr<IImage> ApplyProjectiveTransformation(const IImage* image,
														   const IProjectiveTransformationParams* params,
														   ICompoundCoordinatesConverter* converters);

// Reads or writes nine doubles, row by row, with no version word of their own.
IMAGE_API void SerializeMatrix3x3(double* matrix, ZObj::CArchive& archive);

} // namespace Image
