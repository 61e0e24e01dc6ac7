#pragma once
// The real colority of an image: a colour image whose pixels are all gray comes back as a gray image, and
// an image of black and white pixels only as a bitonal run-length image; any other image comes back as it
// is. Used on the stack by whoever is about to store an image.

#include "AdaBoostClassifier.h"

#include <Image/Image.h>
#include <Image/ImageRegion.h>

namespace Image {

class IMAGEBINARIZATION_API CImageColorityAdjuster {
public:
	// A null image is an internal error.
	explicit CImageColorityAdjuster(const IImage* image);

	// Computed on the first call; later calls return the same image.
	ZObj::CPtr<IImage> GetResult();
	// The colour type (CT_BW, CT_Gray or CT_RGB) the pixels inside the region need; a null region means the
	// whole image. A region whose bounding box is empty or leaves the image is an internal error.
	int GetRegionColority(const IRegion* region) const;

private:
	ZObj::CPtr<IImage> image;
	ZObj::CPtr<IImage> result;
	int width = 0;
	int height = 0;
};

} // namespace Image
