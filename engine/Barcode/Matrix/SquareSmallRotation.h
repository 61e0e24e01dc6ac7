#pragma once
// Measures the residual turn of a square symbol that already stands roughly upright in its image, from the
// outer edges of its black content in the four corner regions.

#include <Barcode/Common/RleImage.h>

namespace Barcodes_PAVO4 {

class CSquareSmallRotationCalculator {
public:
	explicit CSquareSmallRotationCalculator(const CRLEImageHolder& image) : image(image), angle(0) {}

	// True with the angle in degrees, in [-45, 45), when at least one direction could be measured; a
	// positive angle turns the top side clockwise on the screen (y grows downwards).
	bool Calculate();
	double Angle() const { return angle; }

private:
	CRLEImageHolder image;
	double angle;
};

} // namespace Barcodes_PAVO4
