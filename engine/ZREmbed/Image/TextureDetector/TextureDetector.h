#pragma once
// Texture suppression: pixels whose 15 x 15 neighbourhood shows little local variation (against a threshold
// found per quadrant of the image) take the mean of their 21 x 21 neighbourhood; pixels near strong local
// contrast keep their values.

#include <ZREmbed/Image/Toolset/Image.h>

namespace Image_PAVO4 {

ZObj::CPtr<IImage> DetectTexture(const ZObj::CPtr<IImage>& image);
ZObj::CPtr<IImage> ReplaceTextureByMean(const ZObj::CPtr<IImage>& peak, const ZObj::CPtr<IImage>& image,
										const ZObj::CPtr<IImage>& deviation, const ZObj::CPtr<IImage>& mean);

} // namespace Image_PAVO4
