#pragma once
// Finds the colour type an image's content really needs and gives the image back in it, without loss: a
// colour image whose pixels all have three equal channels becomes gray, and a gray image (or such a colour
// image) whose values are all 0 or 255 becomes a bitonal run-length image. Any other image comes back as it
// is. The document store runs it on every page it is about to store.

#include <Image/Image.h>
#include <Image/ImageRegion.h>

namespace Image {

class CImageColorityAdjuster {
public:
	// The image must be present (internal error otherwise).
	explicit CImageColorityAdjuster(const IImage* image);

	CImageColorityAdjuster(const CImageColorityAdjuster&) = delete;
	CImageColorityAdjuster& operator=(const CImageColorityAdjuster&) = delete;

	// The adjusted image: computed by the first call, the same object afterwards.
	ZObj::CPtr<IImage> GetResult();
	// The colour type (CT_BW, CT_Gray or CT_RGB) the pixels inside the region need; null stands for the whole
	// image. The region's bounding rectangle must be non-empty and inside the image (internal error otherwise).
	TColorType GetRegionColority(const IRegion* region) const;

private:
	ZObj::CPtr<IImage> image;
	ZObj::CPtr<IImage> result;
	int width;
	int height;

	// The colour type of the whole image; for a gray or colour image found bitonal, `mask` is the bitonal form.
	TColorType findColority(ZObj::CPtr<IImage>& mask) const;
};

} // namespace Image
