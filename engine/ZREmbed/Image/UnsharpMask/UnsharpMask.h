#pragma once
// One-sided unsharp mask: every pixel moves away from its box-blurred value by `amount` percent of the
// difference, except pixels lighter than their blur by more than the threshold, which keep their value.

#include <ZREmbed/Image/Toolset/Image.h>

namespace Image_PAVO4 {

// The sharpened grey image, or the input itself for a colour image. Blur window 2 * radius + 1; amount
// at least 110.
ZObj::CPtr<IImage> ApplyUnsharpMask(const ZObj::CPtr<IImage>& image, int radius, int amount, int threshold);

} // namespace Image_PAVO4
