#pragma once
// Whether the texture of an area survived a first cleaning: dotted texture leaves many very short
// horizontal runs, text strokes leave longer ones.

#include "SimpleConnArea.h"

#include <ZObj/Rect.h>

namespace DAEmbed_PAVO4 {

// True when the dominant length of the black runs in the rows of `rect` is below `threshold`. Every run
// of those rows counts, wherever it lies in the row, when it is shorter than min(64, rect width).
bool HasShortDominantRun(const CRleRowsView& image, const ZObj::CRect& rect, int threshold);

} // namespace DAEmbed_PAVO4
