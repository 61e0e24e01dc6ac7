#pragma once
// The speck filter of the texture cleaning: copies a run-length page row by row and leaves out every run
// of a small connected area lying wholly inside a texture area ("small" by that area's own speck limits).
// Each row is written only once the tracker has labelled `lookAhead` rows below it, so an area's extent is
// known well enough to judge it while only a window of rows is kept.

#include "SimpleConnArea.h"
#include "TextureRecords.h"

#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/Array.h>

namespace DAEmbed_PAVO4 {

// Where a texture area starts (its top row) or ends (its bottom row).
struct CAreaEvent {
	bool IsStart;
	CTextureArea Area;

	int Row() const { return IsStart ? Area.Rect.top : Area.Rect.bottom; }
};

// A start and an end event for every area that covers a row, sorted by row.
void MakeAreaEvents(const CTextureAreaArray& areas, ZObj::CArray<CAreaEvent>& events);
// Active areas are kept sorted by (left, top, right, bottom): a start inserts its area before any equal
// rectangle, an end removes an area with the same rectangle (nothing when there is none).
void ApplyAreaEvent(CTextureAreaArray& active, const CAreaEvent& event);
// Index of an active area with the rectangle of `area`, or -1.
int FindActiveArea(const CTextureAreaArray& active, const CTextureArea& area);

// The filtered rows of `image` (height rows, each closed by the terminator) into `out`. `areas` must not
// be empty; a look-ahead below 1 row counts as 1. Needs an installed area pool.
void RemoveSpecksInAreas(const CRleRowsView& image, const CTextureAreaArray& areas, int lookAhead,
						 const CConnectedChecker& checker, ZObj::CArray<TRleRun>& out);
PAVO4::CRleImage RemoveSpecksInAreas(const PAVO4::CRleImage& image, const CTextureAreaArray& areas, int lookAhead,
									 const CConnectedChecker& checker);

} // namespace DAEmbed_PAVO4
