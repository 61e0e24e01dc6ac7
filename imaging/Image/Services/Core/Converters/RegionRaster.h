#pragma once
// Regions as bitonal images and back, for the converters that map regions through an image transformer.

#include <Image/ImageRegion.h>

namespace Image {

// A new in-memory run-length image of the size with the region's pixels black; pixels outside the image
// are dropped.
ZObj::CPtr<IImage> RegionToRleImage(const IRegion* region, int width, int height, int resolution);
// The black pixels of a bitonal image as a new region.
ZObj::CPtr<IRegion> RleImageToRegion(const IImage* image);

} // namespace Image
