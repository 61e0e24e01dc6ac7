#pragma once
// Edge-preserving 3 x 3 smoothing of gray images: each pixel becomes a weighted mean of itself and its
// eight neighbours, a neighbour weighing less the more its level departs from the pixel's. Texture and
// noise flatten, steps between dark and light areas stay.

#include <Image/Image.h>

namespace Image {

class CTextureSmoothFilter {
public:
	// A source that is not gray is an internal error.
	explicit CTextureSmoothFilter(const IImage* source);
	// A new in-memory gray image of the source's size and information; the source itself when it is
	// narrower or lower than 3 pixels. `direct` builds the image without the services' size check.
	ZObj::CPtr<IImage> Smooth(bool direct) const;

	// Weight of a neighbour that differs by d (-255 to 255) from the pixel: 255 / (|d| / 2 + 10).
	static int Weight(int d);

private:
	ZObj::CPtr<IImage> source;
	int width;
	int height;
};

} // namespace Image
