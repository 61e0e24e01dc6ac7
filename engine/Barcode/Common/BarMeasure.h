#pragma once
// Measurements of bar patterns on run-length images and profiles.

#include "Histogram.h"
#include "RleImage.h"

#include <ZObj/Array.h>

namespace Barcodes_PAVO4 {

// D(big, small): small + 1 entries splitting `big` items into `small` parts as evenly as possible.
void BuildDistributionTable(int big, int small, int32* table);

// Mean horizontal displacement of run edges from one line to the next inside the rectangle; edges
// displaced by more than the tolerance are ignored. (0, 1) when nothing counted.
ZObj::rational EstimateSlope(const CRLEImageData& image, const CRect& rect, int tolerance);

// Smallest and largest of the list, compared exactly; (-1, 1) for both when it is empty.
void GetRatioRange(const ZObj::CArray<ZObj::rational>& list, ZObj::rational& smallest, ZObj::rational& largest);

// Alternating space and bar entries along the profile between a and b, with a threshold t; with
// `adaptive` a bar that dips below three quarters of its peak is split. Returns b + 1, or maxEntries when
// the entry limit stopped the scan.
int FindBarsInProfile(const CHistogram& profile, ZObj::CArray<int32>& centres, int a, int b, int t,
					  ZObj::CArray<int32>& widths, int maxEntries, bool adaptive);

// Average widths of the elements between boundaries[k] and boundaries[k + 2] over the lines of the
// band, each line moved by its shift; scaled so the averages land between 50 and 5000. False (outputs
// untouched) when an element was not seen or the widest is more than 50 times the narrowest.
bool MeasureElementWidths(const CRLEImageData& image, const CRect& band, const ZObj::CArray<int32>& shifts,
						  ZObj::CArray<int32>& widths, const ZObj::CArray<int32>& boundaries, ZObj::rational& factor);

} // namespace Barcodes_PAVO4
