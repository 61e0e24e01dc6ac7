#pragma once
// Coordinates converters map positions between two versions of one page image: the source (before a
// geometric operation) and the target (after it). Forward is always source to target, backward target to
// source.
//
// Coordinate model: an integer point names a pixel (x in 0 .. width - 1, y in 0 .. height - 1, y growing
// downwards); a double point is a continuous position with the centre of pixel (x, y) at (x, y), so the
// image covers [-0.5, width - 0.5) x [-0.5, height - 0.5). Rectangles (left, top, right, bottom) have
// exclusive right and bottom edges; rectangles and regions are sets of whole pixels.
//
// The clip flag restricts the input to the image it comes from before the mapping and the result to the
// image it goes to after it (points are clamped, rectangles and regions intersected). Without it points
// may leave the image and nothing is cut. Failures are exceptions; a null region pointer is an internal
// error. Converters are immutable values shared by reference once built (or loaded by Serialize).

#include <Image/ImageRegion.h>

#include <Morvane/Geometry/GeometryTypes.h>
#include <ZObj/Rational.h>
#include <ZObj/Rect.h>

namespace Image {

typedef Morvane::Geometry::CFPoint CFPoint;

class IMAGE_API ICoordinatesConverter : public virtual ZObj::IObject {
public:
	virtual ZObj::CSize GetSourceSize() const = 0;
	virtual ZObj::CSize GetTargetSize() const = 0;
	virtual bool IsExact() const = 0;
	virtual void MapPointForward(ZObj::CPoint& point, bool clip) const = 0;
	virtual void MapPointBackward(ZObj::CPoint& point, bool clip) const = 0;
	virtual void MapFPointForward(CFPoint& point, bool clip) const = 0;
	virtual void MapFPointBackward(CFPoint& point, bool clip) const = 0;
	virtual void MapRectForward(ZObj::CRect& rect, bool clip) const = 0;
	virtual void MapRectBackward(ZObj::CRect& rect, bool clip) const = 0;
	// The converter may change the region in place or make the pointer point to a new region.
	virtual void MapRegionForward(ZObj::CPtr<IRegion>& region, bool clip) const = 0;
	virtual void MapRegionBackward(ZObj::CPtr<IRegion>& region, bool clip) const = 0;
	~ICoordinatesConverter() override {}
};

// A chain of converters, source end first ("Image.CompoundCoordinatesConverter"). Every mapping on an
// empty chain is an internal error; with clip every member clips on its own sides.
class IMAGE_API ICompoundCoordinatesConverter : public ICoordinatesConverter {
public:
	// Adds at the end; the chain's target size must equal the converter's source size (unless the chain is
	// empty), else an internal error and the chain stays as it was. A null converter is an internal error.
	virtual void AppendConverter(ICoordinatesConverter* converter) = 0;
	// Adds at the front; the converter's target size must equal the chain's source size.
	virtual void PrependConverter(ICoordinatesConverter* converter) = 0;
};

// The factory of the concrete converters ("Image.CoordinatesConvertersCreator"); each call returns a new
// converter with one reference, and the constructors' own checks apply.
class IMAGE_API ICoordinatesConvertersCreator : public virtual ZObj::IObject {
public:
	virtual ZObj::CPtr<ICoordinatesConverter> CreateIdenticalConverter(const ZObj::CSize& size) const = 0;
	// The target is the window of the source whose origin lies at `offset` in the source.
	virtual ZObj::CPtr<ICoordinatesConverter> CreateShiftConverter(const ZObj::CSize& sourceSize,
																   const ZObj::CSize& targetSize,
																   const ZObj::CPoint& offset) const = 0;
	// Degrees, positive clockwise on screen.
	virtual ZObj::CPtr<ICoordinatesConverter> CreateRotateConverter(const ZObj::CSize& sourceSize,
																	const ZObj::CSize& targetSize,
																	const ZObj::rational& angle) const = 0;
	virtual ZObj::CPtr<ICoordinatesConverter> CreateStretchConverter(const ZObj::CSize& sourceSize,
																	 const ZObj::CSize& targetSize) const = 0;
	virtual ZObj::CPtr<ICoordinatesConverter> CreateMirrorConverter(const ZObj::CSize& size, bool leftRight) const = 0;
	virtual ZObj::CPtr<ICoordinatesConverter> CreateTransposeConverter(const ZObj::CSize& sourceSize,
																	   const ZObj::CSize& targetSize) const = 0;
	virtual ZObj::CPtr<ICoordinatesConverter> CreateInverseConverter(ICoordinatesConverter* converter) const = 0;
	virtual ZObj::CPtr<ICoordinatesConverter> CreateSkewConverter(const ZObj::CSize& size, bool shiftRows,
																  const ZObj::rational& skew) const = 0;
	// Nine doubles, row-major, source to target.
	virtual ZObj::CPtr<ICoordinatesConverter> CreateProjectiveTransformationConverter(const ZObj::CSize& sourceSize,
																					  const ZObj::CSize& targetSize,
																					  const double* matrix) const = 0;
	~ICoordinatesConvertersCreator() override {}
};

} // namespace Image
