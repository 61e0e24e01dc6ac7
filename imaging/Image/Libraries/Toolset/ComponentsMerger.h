#pragma once
// Colour fetchers that merge stored luminance (inverted: v stands for 255 - v) and chroma biased by 128
// into a colour image: full-size chroma, or half-size chroma whose shared samples are spread over the
// pixels that share them so that out-of-range colours keep the block's mean chroma.

#include "ToolsetApi.h"

#include <Image/Image.h>

#include <ZObj/Rect.h>

namespace Image {

// The colour of one pixel from a stored luminance and its chroma, JFIF coefficients in 15-bit fixed point.
IMAGETOOLSET_API CRGBColor ConvertPixel(int storedLuminance, int cb, int cr);
// The same, scaling the chroma down when a channel would leave the range; returns the scale (1 when none).
IMAGETOOLSET_API double ConvertPixelInGamut(int storedLuminance, int cb, int cr, CRGBColor& pixel);
IMAGETOOLSET_API void ConvertPixelPair(int p, int q, int cb, int cr, CRGBColor& first, CRGBColor& second);
IMAGETOOLSET_API void ConvertPixelQuad(int topLeft, int topRight, int bottomLeft, int bottomRight, int cb, int cr,
									   CRGBColor pixels[4]);
IMAGETOOLSET_API ZObj::CSize GetDownsampledComponentSize(const ZObj::CSize& luminance, bool oddX, bool oddY);

class IMAGETOOLSET_API CComponentsMerger : public IRGBImageFetcher {
public:
	CComponentsMerger(IImage* luminance, IImage* cb, IImage* cr);
	void Fetch(int row, IRGBImageWriter* writer) override;
	ZObj::CPtr<IImageInfo> GetImageInfo() const { return info; }

private:
	ZObj::CPtr<IImage> luminance;
	ZObj::CPtr<IImage> cb;
	ZObj::CPtr<IImage> cr;
	int width;
	int height;
	int rowsPerBlock;
	ZObj::CPtr<IImageInfo> info;
};

class IMAGETOOLSET_API CDownsampledComponentsMerger : public IRGBImageFetcher {
public:
	CDownsampledComponentsMerger(IImage* luminance, IImage* cb, IImage* cr, bool oddX, bool oddY);
	void Fetch(int row, IRGBImageWriter* writer) override;
	ZObj::CPtr<IImageInfo> GetImageInfo() const { return info; }

private:
	ZObj::CPtr<IImage> luminance;
	ZObj::CPtr<IImage> cb;
	ZObj::CPtr<IImage> cr;
	int width;
	int height;
	int oddX;
	int oddY;
	int rowsPerBlock;
	ZObj::CPtr<IImageInfo> info;

	void MergeSingleRow(const CGrayColor* lum, const CGrayColor* cbRow, const CGrayColor* crRow, CRGBColor* out) const;
	void MergeRowPair(const CGrayColor* upper, const CGrayColor* lower, const CGrayColor* cbRow,
					  const CGrayColor* crRow, CRGBColor* outUpper, CRGBColor* outLower) const;
};

} // namespace Image
