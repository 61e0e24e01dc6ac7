#include "BarcodeParams.h"

namespace Barcodes_PAVO4 {

void CBarcodeParamsImpl::SetOrientations(int value)
{
	// Four orientation bits; anything above is a caller's fault, not a wish.
	if (value > 15) {
		ZObj::GenerateInternalError(0, L"orientation mask above 15", L"Barcode/Common/BarcodeParams", __FILE__,
									__LINE__, value);
	}
	orientations = value;
}

} // namespace Barcodes_PAVO4
