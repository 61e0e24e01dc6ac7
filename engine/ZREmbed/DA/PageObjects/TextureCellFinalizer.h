#pragma once
// Texture-cell finalisation: specks that line up in one narrow row band or column band are marks of a
// line (a rule, a row of dots), not texture, so they are taken off the cell's speck count.

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

// The speck count of a cell over `cellRect` after discounting the specks (rectangles `specks`, the copies
// a cell keeps of its first specks) that line up in rows, then in columns. Only counts from 10 to 39
// (the cell then holds a copy of every speck) are looked at; others come back unchanged.
int32_t DiscountAlignedSpecks(int32_t speckCount, const ZObj::CRect& cellRect, const ZObj::CArray<ZObj::CRect>& specks);

} // namespace DAEmbed_PAVO4
