#pragma once
// The combined preprocessing of a page image (the image services' PreprocessImage): inversion, gray
// conversion, crop, painting, pixel replacement, cleaning and stretch in one call, each step an image
// transformer run by name that adds its coordinate mapping to one compound converter.

#include <Image/ImageServices.h>
#include <Image/ImageTransformer.h>

namespace Image {

// Flags of PreprocessImage.
enum TPreprocessingFlags {
	PF_InvertWholeImage = 0x01,
	PF_RemoveIsolatedPoints = 0x02,
	PF_ExtendCropToLeftEdge = 0x04,
	PF_ConvertColorToGray = 0x08,
	PF_DetectBackgroundOfNonRectangularCrop = 0x10,
	PF_SampleOutsideMask = 0x20,
	PF_SampleInsideMask = 0x40
};

// Parameters of the isolated-point filter ("Image.IsolatedPointsRemovalParams" for
// "Image.IsolatedPointsFilter") and the garbage remover ("Image.GarbageRemovalParams" for
// "Image.GarbageRemovalTransformer"): components that come from outside this system.
class IMAGE_API IIsolatedPointsRemovalParams : public virtual ZObj::IObject {
public:
	virtual void SetRegion(IRegion* region) = 0;
};

class IMAGE_API IGarbageRemovalParams : public virtual ZObj::IObject {
public:
	virtual void SetRegion(IRegion* region) = 0;
	virtual void SetParameter(int parameter) = 0;
	virtual void SetFlag(bool flag) = 0;
};

void PreprocessPageImage(IImageServices& services, const IImage* image, const IImage* mask,
						 const IImageModification* modification, int flags, ZObj::CPtr<IImage>& result,
						 ZObj::CPtr<ICompoundCoordinatesConverter>& converter);

} // namespace Image
