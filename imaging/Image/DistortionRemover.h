#pragma once
// Removal of perspective distortion ("Image.RemovePerspectiveDistortion"): a quadrangle seen in
// perspective, such as a page on a photo, becomes an upright rectangular image. Corner 0 becomes the
// result's top-left corner, 1 its top-right, 2 its bottom-right and 3 its bottom-left.

#include "ImageTransformer.h"

namespace Image {

class IMAGE_API IRemovePerspectiveDistortion : public virtual ZObj::IObject {
public:
	virtual void SetCorner0(const ZObj::CPoint& point) = 0;
	virtual const ZObj::CPoint& GetCorner0() const = 0;
	virtual void SetCorner1(const ZObj::CPoint& point) = 0;
	virtual const ZObj::CPoint& GetCorner1() const = 0;
	virtual void SetCorner3(const ZObj::CPoint& point) = 0;
	virtual const ZObj::CPoint& GetCorner3() const = 0;
	virtual void SetCorner2(const ZObj::CPoint& point) = 0;
	virtual const ZObj::CPoint& GetCorner2() const = 0;
	// Strictly convex and clockwise on screen.
	virtual bool IsConvex() const = 0;
	// 0 (the estimate decides) or at least 1 (an internal error otherwise).
	virtual void SetAspectRatio(double ratio) = 0;
	// 0 not given, -1 the default lens, otherwise a positive focal length in 35-mm equivalent (36 standing
	// for the image's larger side); anything else is an internal error.
	virtual void SetFocalLength(double focalLength) = 0;
	virtual double GetFocalLength() const = 0;
	// Black by default.
	virtual void SetBackgroundColor(unsigned char red, unsigned char green, unsigned char blue) = 0;
	// True (the default): the result shows the quadrangle; false: the whole rectified source image.
	virtual void SetCropToQuadrangle(bool crop) = 0;
	// A null image is an internal error; `converters` may be null.
	virtual ZObj::CPtr<IImage> Apply(const IImage* image, ICompoundCoordinatesConverter* converters) = 0;
	virtual ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize) = 0;
	// A negative side is an internal error; (0, 0) leaves the size to the estimate.
	virtual void SetTargetSize(int width, int height) = 0;
	~IRemovePerspectiveDistortion() override {}
};

} // namespace Image
