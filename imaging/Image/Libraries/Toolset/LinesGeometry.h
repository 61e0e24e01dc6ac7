#pragma once
// Signed distance of a pixel from the line through two pixels: positive to the right of the direction a
// to b as seen on the image (y down). Equal a and b are an internal error.

#include "ToolsetApi.h"

#include <ZObj/Rect.h>

namespace Image {

IMAGETOOLSET_API double GetDistanceToLine(const ZObj::CPoint& p, const ZObj::CPoint& a, const ZObj::CPoint& b);

} // namespace Image
