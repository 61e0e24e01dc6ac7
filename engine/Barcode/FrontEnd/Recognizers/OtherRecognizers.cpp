// The two-dimensional, bank-stamp and postal recognizers. Each checks that the request asks for its
// symbology and allows an orientation; the decoding itself belongs to the symbology's decoder.

#include "ImageRecognizers.h"

#include <Barcode/FrontEnd/BarcodeModule.h>
#include <Barcode/Matrix/MatrixLetters.h>
#include <Barcode/Pdf417/Pdf417Decoder.h>
#include <Barcode/Pdf417/Pdf417ImagePreparer.h>
#include <Barcode/Pdf417/Pdf417ImageReader.h>
#include <Barcode/QrCode/QRCodeDecoder.h>
#include <Barcode/QrCode/QRCodeFactory.h>
#include <Barcode/QrCode/QRCodeImagePreparer.h>

namespace Barcodes_PAVO4 {

bool CPDF417ImageRecognizer::Recognize()
{
	if (!AsksForSymbology(TypeMask, OrientationMask, BT_Pdf417)) {
		return false;
	}
	// The symbol upright and straightened by the preparer (also negative or mirrored) ...
	CPDF417DecodedText prepared;
	CPDF417DecodedText turned;
	CPDF417DecodedText* read = nullptr;
	int orientation = 0;
	CPDF417ImagePreparer preparer(&Image, OrientationMask, Resolution, 7);
	if (preparer.Prepare() &&
		CPDF417ImageReader::ReadUpright(*preparer.GetWorkImage(), GetCodePage(), true, prepared, prepared.Spans)) {
		read = &prepared;
		orientation = preparer.GetOrientation();
	}
	// ... else in whichever of the four turns of the image decodes; one the request does not allow is no
	// result.
	if (read == nullptr && CPDF417ImageReader::Read(Image, GetCodePage(), true, turned, turned.Spans, orientation) &&
		(OrientationToMaskBit(orientation) & OrientationMask) != 0) {
		read = &turned;
	}
	if (read == nullptr) {
		return false;
	}
	CPDF417DecodedText& decoded = *read;
	// The letters carry the image's rectangle: the reader measures no symbol outline.
	const CRect rect = SetResultRect(CRect(0, 0, Image->Width, Image->LineCount), true);
	SetResultAttributes(orientation == 3 || orientation == 4, orientation == 2 || orientation == 4, BT_Pdf417, 1);
	for (CBarcodeLetter& letter : decoded.Letters) {
		letter.Reserved[0] = static_cast<ZObj::uint32>(rect.left);
		letter.Reserved[1] = static_cast<ZObj::uint32>(rect.top);
		letter.Reserved[2] = static_cast<ZObj::uint32>(rect.right);
		letter.Reserved[3] = static_cast<ZObj::uint32>(rect.bottom);
	}
	AddResultLetters(decoded.Letters);
	return true;
}

bool CQRCodeImageRecognizer::Recognize()
{
	if (!AsksForSymbology(TypeMask, OrientationMask, BT_QrCode)) {
		return false;
	}
	// Find the symbol: finder patterns, orientation, straightening and its rectangle on the work image.
	CQRCodeImagePreparer preparer(&Image, OrientationMask);
	if (!preparer.Prepare()) {
		return false;
	}
	// Sample the module grid.
	CQRCodeFactory factory(preparer.GetWorkImage(), preparer.GetSymbolRect(), preparer.GetFinderPatterns(),
						   preparer.GetIsMicro());
	std::unique_ptr<CQRCode> symbol = factory.CreateSymbol();
	if (!symbol) {
		return false;
	}
	// Correct and decode the code words.
	CMatrixLetters decoded;
	if (!CQRCodeDecoder(*symbol, static_cast<unsigned>(GetCodePage())).Decode(decoded)) {
		return false;
	}
	// Every letter carries the whole symbol rectangle; a turned symbol still reports orientation 1.
	const CRect rect = SetResultRect(preparer.GetSymbolRect(), true);
	SetResultAttributes(false, false, BT_QrCode, 1);
	AddResultLetters(MatrixLettersToBarcodeLetters(decoded, rect));
	return true;
}

} // namespace Barcodes_PAVO4
