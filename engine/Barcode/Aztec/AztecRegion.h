#pragma once
// Connectivity regions of the Aztec finder: lines of half-open intervals, as the map of heights gives them.
// Their corner points come from the shared convex points finder.

#include <Barcode/Common/RleImage.h>
#include <Barcode/Matrix/ConvexPointsFinder.h>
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

} // namespace Barcodes_PAVO4
