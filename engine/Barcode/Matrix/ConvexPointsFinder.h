#pragma once
// Finds the four corner points of a connectivity region (a bull's-eye, a finder square), from which a
// preparer derives the symbol's skew. A region is a list of line stretches [Left, Right) of line Y, in
// line order, as a plateau of the map of heights gives them.

#include <Barcode/Matrix/MapOfHeights.h>

#include <ZObj/Rect.h>

#include <vector>

namespace Barcodes_PAVO4 {

typedef std::vector<TPlateauStretch> CRegionStretches;

// Top left, top right, bottom right, bottom left.
struct CornerQuad {
	ZObj::CPoint Points[4];
};

class CConvexPointsFinder {
public:
	// False when the region has no points or its corners do not span a quadrilateral.
	static bool FindCorners(CornerQuad& corners, const CRegionStretches& region);

	// The region's point farthest from the given one; (-1, -1) for an empty region.
	static ZObj::CPoint FindFarthestPoint(const CRegionStretches& region, const ZObj::CPoint& point);
	// The region's point farthest from the line through a and b; with an exclusion point, points strictly
	// on its side of the line are skipped.
	static ZObj::CPoint FindFarthestPointFromLine(const CRegionStretches& region, const ZObj::CPoint& a,
												  const ZObj::CPoint& b, const ZObj::CPoint* exclude);
	// Orders exactly four points into a quad; false when two corners share the coordinate that must
	// separate them. Another count is an internal error.
	static bool OrderCorners(CornerQuad& corners, const std::vector<ZObj::CPoint>& points);
};

} // namespace Barcodes_PAVO4
