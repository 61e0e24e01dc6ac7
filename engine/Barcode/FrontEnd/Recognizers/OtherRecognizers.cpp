// The two-dimensional, bank-stamp and postal recognizers. Each checks that the request asks for its
// symbology and allows an orientation; the decoding itself belongs to the symbology's decoder.

#include "ImageRecognizers.h"

namespace Barcodes_PAVO4 {

namespace {

bool asks(int typeMask, int orientationMask, int bit)
{
	return (typeMask & bit) != 0 && (orientationMask & AllOrientations) != 0;
}

} // namespace

bool CPDF417ImageRecognizer::Recognize()
{
	if (!asks(TypeMask, OrientationMask, BT_Pdf417)) {
		return false;
	}
	return false;
}

bool CAztecImageRecognizer::Recognize()
{
	if (!asks(TypeMask, OrientationMask, BT_Aztec)) {
		return false;
	}
	return false;
}

bool CBankStampImageRecognizer::Recognize()
{
	// Only a negative type mask selects bank stamps, and the entry never lets one through.
	return TypeMask < 0 && false;
}

bool CDataMatrixImageRecognizer::Recognize()
{
	if (!asks(TypeMask, OrientationMask, BT_DataMatrix)) {
		return false;
	}
	return false;
}

bool CQRCodeImageRecognizer::Recognize()
{
	if (!asks(TypeMask, OrientationMask, BT_QrCode)) {
		return false;
	}
	return false;
}

bool CMaxiCodeImageRecognizer::Recognize()
{
	if (!asks(TypeMask, OrientationMask, BT_MaxiCode)) {
		return false;
	}
	return false;
}

} // namespace Barcodes_PAVO4
