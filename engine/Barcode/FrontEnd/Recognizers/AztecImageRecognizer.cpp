// The Aztec recognizer: locates the symbol with the Aztec preparer, samples it and decodes its layers.

#include "ImageRecognizers.h"

#include <Barcode/Aztec/AztecBodyRecognizer.h>
#include <Barcode/Aztec/AztecDecoder.h>
#include <Barcode/FrontEnd/BarcodeModule.h>
#include <Barcode/Matrix/BarcodeUtils2D.h>

namespace Barcodes_PAVO4 {

bool CAztecImageRecognizer::Recognize()
{
	const CRLEImageHolder image = Image;
	if (!AsksForSymbology(TypeMask, OrientationMask, BT_Aztec)) {
		return false;
	}
	// Find the symbol and bring it upright.
	CAztecImagePreparer preparer(&image, OrientationMask, Resolution);
	if (!preparer.Prepare()) {
		return false;
	}
	// Sample its mode message and modules.
	const CAztecFinderInfo& finder = preparer.GetFinderInfo();
	CAztecSymbolInfo symbol(preparer.GetWorkImage(), preparer.GetSymbolRect(), finder.FinderRect, finder.BitWidth,
							finder.BitHeight, finder.IsFull);
	if (!CAztecBodyRecognizer::Recognize(symbol)) {
		return false;
	}
	// Correct and decode the layers.
	CMatrixLetters decoded;
	CAztecRecResultInterpreter interpreter(static_cast<unsigned>(GetCodePage()), Parameters().GetAztecOption());
	if (!interpreter.Interpret(symbol.Result, symbol.LayerCount, symbol.DataWordCount, decoded)) {
		return false;
	}
	// The rectangle is in the prepared image's coordinates; every letter carries it.
	const CRect r = symbol.GetRectInImage();
	const CRect rect = SetResultRect(NormalizeRect(r.left, r.top, r.right, r.bottom), false);
	Text.SetOrientation(OrientationToMaskBit(preparer.GetOrientation()));
	Text.SetType(BT_Aztec);
	Text.SetLinearMode(preparer.GetIsInverted() ? 1 : 0);
	AddResultLetters(MatrixLettersToBarcodeLetters(decoded, rect));
	return true;
}

} // namespace Barcodes_PAVO4
