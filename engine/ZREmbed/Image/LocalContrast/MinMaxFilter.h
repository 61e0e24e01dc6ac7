#pragma once
// Running maximum or minimum of an 8-bit grey image over a square window of side 2r + 1, in place, at a
// cost independent of r (separable block method); pixels outside the image repeat the nearest edge pixel.

#include <ZREmbed/Image/Toolset/Image.h>

namespace Image_PAVO4 {

class CMinMaxFilter {
public:
	explicit CMinMaxFilter(int radius);
	void ApplyMax(const ZObj::CPtr<IImage>& image);
	void ApplyMin(const ZObj::CPtr<IImage>& image);

private:
	int width;
	int height;
	int radius;
	int blockSize;
	int paddedLength;
	int blockCount;
	CByteArray padded;
	CByteArray prefix;
	CByteArray suffix;

	template <class TPick> void apply(const ZObj::CPtr<IImage>& image, TPick pick);
	void preparePass(int length);
	// Filters `length` samples `step` bytes apart in place.
	template <class TPick> void filterLine(unsigned char* samples, long long step, int length, TPick pick);
};

} // namespace Image_PAVO4
