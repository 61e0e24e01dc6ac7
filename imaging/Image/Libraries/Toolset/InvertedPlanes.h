#pragma once
// Moves pixels between a colour image and separate gray planes, each channel stored inverted (255 minus
// the value). Planes must be gray and at least as large as the colour image (internal error otherwise);
// the colour image's size is processed.

#include "ToolsetApi.h"

#include <Image/Image.h>

namespace Image {

IMAGETOOLSET_API void SplitToInvertedPlanes(IImage* color, IImage* red, IImage* green, IImage* blue);
IMAGETOOLSET_API void MergeInvertedPlanes(IImage* color, IImage* red, IImage* green, IImage* blue);
// As the split, and gray = 255 - (9798 R + 19235 G + 3735 B + 16384) / 32768.
IMAGETOOLSET_API void SplitToInvertedPlanesWithGray(IImage* color, IImage* red, IImage* green, IImage* blue,
													IImage* gray);

} // namespace Image
