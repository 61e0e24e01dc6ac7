#pragma once
// Narrowing a candidate area to the rectangle that holds the bars, from pixel counts alone: the band of
// strong lines, the line shifts that follow slanted bars, the typical gap between bars, and the quiet
// zones that end the symbol.

#include "Histogram.h"
#include "RleImage.h"

#include <ZObj/Array.h>

namespace Barcodes_PAVO4 {

// Narrows the rectangle in place; the profile (sized by the caller, usually 0..width) and the per-line
// shifts it leaves behind belong to the aligned band.
void FindBarcodeArea(CHistogram& profile, ZObj::CArray<int32>& shifts, CRect& rect, const CRLEImageData& image,
					 bool stopAtPoorLines, int widthScale, int margin, bool trimmedGaps, bool fromWholeImage,
					 bool singlePass);
void FindRowExtent(CRect& rect, const CRLEImageData& image, bool stopAtPoorLines);
void AlignLineShifts(CHistogram& profile, ZObj::CArray<int32>& shifts, CRect& rect, const CRLEImageData& image,
					 bool stopAtPoorLines);
// One line's step of the alignment; true when the line agrees with the profile.
bool AlignLineToProfile(const CRect& rect, const TRunWord* line, CHistogram& profile, int& shift, int previousShift);
ZObj::rational MeasureGapWidth(const CRect& rect, const CHistogram& profile, int maxGap, int level, bool trimmed);
int FindQuietZone(const CHistogram& profile, const CRect& rect, int margin, int level, int maxRun, bool leftwards);
// Clips an inclusive rectangle to the image; true when nothing had to change.
bool ClipRectToRleImage(const CRLEImageData& image, CRect& rect);
bool SetFlag(bool* flag, bool value);

} // namespace Barcodes_PAVO4
