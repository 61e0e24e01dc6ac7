#pragma once
// Connectivity regions of the Aztec finder (lines of half-open intervals) and the four corner points of
// such a region, from which the skew of the bull's-eye follows.

#include <Barcode/Common/RleImage.h>
#include <Barcode/Matrix/MapOfHeights.h>

#include <vector>

namespace Barcodes_PAVO4 {

class CAztecRegion {
public:
	CAztecRegion() = default;
	explicit CAztecRegion(const std::vector<TPlateauStretch>& stretches);

	bool IsEmpty() const { return stretches.empty(); }
	// In increasing line order, intervals of a line from left to right.
	const std::vector<TPlateauStretch>& Stretches() const { return stretches; }
	// Right and bottom exclusive; (0, 0, 0, 0) for an empty region.
	CRect GetBoundingRect() const;
	// x and y exchanged.
	CAztecRegion Transposed() const;

private:
	std::vector<TPlateauStretch> stretches;
};

struct TCornerQuad {
	// Top left, top right, bottom right, bottom left.
	CPoint Points[4];
};

class CConvexPointsFinder {
public:
	// False for a region without points or whose corners do not span a quadrilateral.
	static bool FindCorners(TCornerQuad& corners, const CAztecRegion& region);

	// Candidates are the first and last pixel of every interval; the first of equal scores wins and a
	// score of 0 is never taken, so (-1, -1) means none.
	static CPoint FindFarthestPoint(const CAztecRegion& region, const CPoint& point);
	// The candidate farthest from the line p0-p1; with `exclude`, candidates strictly on its side are skipped.
	static CPoint FindFarthestPointFromLine(const CAztecRegion& region, const CPoint& p0, const CPoint& p1,
		const CPoint* exclude);
	static bool OrderCorners(TCornerQuad& corners, const std::vector<CPoint>& points);
};

} // namespace Barcodes_PAVO4
