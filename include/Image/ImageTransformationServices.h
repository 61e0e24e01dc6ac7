#pragma once
// The image transformation services ("Image.ImageTransformationServices"): a process-wide table of
// transformation utilities, made when the library loads. Operations this system does not provide keep their
// places (ReservedSlotNN) and raise the internal error whatever their arguments.

#include "Image.h"

#include <ZObj/Array.h>
#include <ZObj/Rect.h>
#include <ZObj/UnicodeString.h>

namespace Image {

class IBinarizationParams;
class IBinarizationResult;

// A point of the projective transformation.
struct CPointD {
	double X;
	double Y;
};

class IMAGE_API IImageTransformationServices : public virtual ZObj::IObject {
public:
	// The length after halving: (length + 1) / 2.
	virtual int GetScaledDownTwiceSize(int length) = 0;
	virtual void ReservedSlot01() = 0;
	virtual void ReservedSlot02() = 0;
	// Rebinarizes a text line (empty folder: the setup key "RecLineBinarizationDirectory").
	virtual ZObj::CPtr<IBinarizationResult> BinarizeTextLine(const IImage* image, const IBinarizationParams* params,
															 const ZObj::CUnicodeString& folder) = 0;
	virtual void ReservedSlot04() = 0;
	virtual void ReservedSlot05() = 0;
	virtual void ReservedSlot06() = 0;
	virtual void ReservedSlot07() = 0;
	virtual void ReservedSlot08() = 0;
	virtual void ReservedSlot09() = 0;
	virtual void ReservedSlot10() = 0;
	virtual void ReservedSlot11() = 0;
	virtual void ReservedSlot12() = 0;
	virtual void ReservedSlot13() = 0;
	virtual void ReservedSlot14() = 0;
	virtual void ReservedSlot15() = 0;
	virtual void ReservedSlot16() = 0;
	virtual void ReservedSlot17() = 0;
	virtual void ReservedSlot18() = 0;
	virtual void ReservedSlot19() = 0;
	// Edge contrast of a gray or colour image (-1 flat to 254; 255 for too few samples), inside a margin of
	// `marginPercent` of each side (at least a pixel) or inside a rectangle whose fields name columns
	// [left, right) and rows [bottom, top), `top` being the larger row. `perMille` is the share of the
	// strongest steps the measure is taken over, `step` the sampling distance. Bitonal images are internal
	// errors.
	virtual int MeasureFastQuality(const IImage* image, int perMille, int step, int marginPercent) = 0;
	virtual int MeasureFastQuality(const IImage* image, int perMille, int step, const ZObj::CRect& rect) = 0;
	virtual void ReservedSlot22() = 0;
	// The matrix (nine doubles, row by row, the last 1) mapping the four source points onto the four target
	// points. Arrays of another size and a singular system are internal errors.
	virtual void ComputeProjectiveTransformation(const ZObj::CArray<CPointD>& sources,
												 const ZObj::CArray<CPointD>& targets, double matrix[9]) = 0;
	virtual void ReservedSlot24() = 0;
	virtual void ReservedSlot25() = 0;
	virtual void ReservedSlot26() = 0;
	virtual void ReservedSlot27() = 0;
	~IImageTransformationServices() override {}

	// The size "Image.StretchTransformer" gives for the size stretched by the factor.
	ZObj::CSize GetStretchedImageSize(const ZObj::CSize& size, double factor) const;
};

const char* const ImageTransformationServicesName = "Image.ImageTransformationServices";

} // namespace Image
