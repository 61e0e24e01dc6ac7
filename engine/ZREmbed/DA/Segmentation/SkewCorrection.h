#pragma once
// The remaining skew of the text of an XY-cut block, measured from pairs of horizontally adjacent words,
// and the rotation of the block's objects by a small angle. Every object keeps an axis-parallel rectangle:
// words are rebuilt from their rotated corners, separators are moved with their rotated centres. Slopes are
// fractions a / b; the estimation gives thousandths.

#include "RXYCBlock.h"

#include <ZREmbed/DA/Core/DAHistogram.h>

namespace DAEmbed_PAVO4 {

// The skew histogram over -1000 to 1000 thousandths; the caller owns it.
CDAHistogram* CreateSkewHistogram();
// EstimateSkew, then UnskewBlock by the estimate when it is not 0.
void CorrectSkew(CDAHistogram& histogram, CRXYCBlock* block);
// The skew of the block's text in thousandths; 0 when none is reliable.
int32_t EstimateSkew(CDAHistogram& histogram, const CRXYCBlock* block);
// Number of word pairs entered into the histogram (which ends as running sums).
int32_t CollectPairShifts(CDAHistogram& histogram, const CRXYCBlock* block);
// Rotates the block's words and objects by a / b and adds a / b to its slope; nothing when a = 0.
void UnskewBlock(CRXYCBlock* block, int32_t a, int32_t b);
// RotateTree when a != 0.
void UnskewObject(int32_t a, int32_t b, CImageObject* object);

// Rotation by sin = a / b and cos = (2b^2 - a^2) / (2b^2), each coordinate one exact fraction rounded down.
void RotatePoint(int32_t a, ZObj::CPoint& point, int32_t b);
// Every leaf's rectangle from its rotated corners (at least one pixel wide and high); a parent's becomes
// the union of its children's, which are sorted again by position.
void RotateTree(int32_t a, CImageObject* object, int32_t b);
// Moves every non-empty rectangle of the subtree with its rotated centre, keeping its size.
void RotateCentres(int32_t a, CImageObject* object, int32_t b);

} // namespace DAEmbed_PAVO4
