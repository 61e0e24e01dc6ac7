#pragma once
// Brings a MaxiCode symbol upright and crops it to its nominal size around the bull's-eye: the turn comes
// from the orientation modules, the residual small turn from the square outline of the rough crop.

#include <Barcode/Common/BarcodeImagePreparer.h>

namespace Barcodes_PAVO4 {

class CMaxiCodeImagePreparer : public CBarcodeImagePreparer {
public:
	CMaxiCodeImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask, int resolution);

	// The image cut to the symbol's nominal size around the bull's-eye rectangle, `enlargement` times
	// larger; false when the rectangle leaves nothing.
	static bool CropAroundFinder(CRLEImageHolder& image, const CRect& finder, double enlargement);
	// The total turn undone, in [-45, 325).
	double GetRotation() const { return rotation; }

protected:
	int GetMinSymbolSize() const override { return 30; }
	int GetMaxImageArea() const override { return 396000; }
	bool FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted) override;
	bool FindSymbolRect(CRLEImageHolder& image, int orientation, CRect& rect) override;
	ZObj::CUnicodeString GetClassName() const override;

private:
	double rotation;
};

} // namespace Barcodes_PAVO4
