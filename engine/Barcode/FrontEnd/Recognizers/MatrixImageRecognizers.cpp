// The Data Matrix and MaxiCode recognizers: each drives its symbology's preparer, module reader and
// decoder, and writes the letters over the symbol's rectangle. Both report orientation 1 whatever turn
// the preparer undid.

#include "ImageRecognizers.h"

#include <Barcode/DataMatrix/DataMatrixImagePreparer.h>
#include <Barcode/DataMatrix/DataMatrixReader.h>
#include <Barcode/DataMatrix/MappingMatrixFiller.h>
#include <Barcode/FrontEnd/BarcodeModule.h>
#include <Barcode/Matrix/BarcodeUtils2D.h>
#include <Barcode/MaxiCode/MaxiCodeBodyRecognizer.h>
#include <Barcode/MaxiCode/MaxiCodeDecoder.h>
#include <Barcode/MaxiCode/MaxiCodeImagePreparer.h>

namespace Barcodes_PAVO4 {

namespace {

// Finds the module grid inside the rectangle, reads the code words (a second time mirrored for square
// symbols), corrects and decodes them.
bool recognizeDataMatrixSymbol(const CRLEImageData& image, int moduleSize, const CRect& rect, unsigned codePage,
							   CMatrixLetters& letters)
{
	letters.clear();
	const std::unique_ptr<CDataMatrixModulePlacement> placement =
		CMappingMatrixFiller(image, rect).CreatePlacement(moduleSize);
	return placement && DecodeDataMatrixPlacement(*placement, codePage, letters);
}

} // namespace

bool AsksForSymbology(int typeMask, int orientationMask, int bit)
{
	return (typeMask & bit) != 0 && (orientationMask & AllOrientations) != 0;
}

CBarcodeLetterArray MatrixLettersToBarcodeLetters(const CMatrixLetters& decoded, const CRect& rect)
{
	const ZObj::uint32 unknownLetter = GetBarcodeContext().UnknownLetter;
	CBarcodeLetterArray letters;
	for (const TMatrixLetter& m : decoded) {
		CBarcodeLetter letter = {};
		letter.Code = m.Kind == MLK_Unknown ? unknownLetter : m.Code;
		letter.Reserved[0] = static_cast<ZObj::uint32>(rect.left);
		letter.Reserved[1] = static_cast<ZObj::uint32>(rect.top);
		letter.Reserved[2] = static_cast<ZObj::uint32>(rect.right);
		letter.Reserved[3] = static_cast<ZObj::uint32>(rect.bottom);
		letter.Flags = 100;
		letters.Add(letter);
	}
	return letters;
}

bool CDataMatrixImageRecognizer::Recognize()
{
	if (!AsksForSymbology(TypeMask, OrientationMask, BT_DataMatrix)) {
		return false;
	}
	// Find the symbol, turn it upright and cut it out.
	const CRLEImageHolder image = Image;
	CDatamatrixImagePreparer preparer(&image, OrientationMask, Resolution);
	if (!preparer.Prepare()) {
		return false;
	}
	const CRLEImageHolder& prepared = preparer.GetWorkImage();
	const int moduleSize = preparer.GetModuleSize();
	if (moduleSize >= prepared->LineCount) {
		return false;
	}
	// Read the modules; a symbol that does not decode is read once more with its finder edges sheared
	// straight.
	const unsigned codePage = static_cast<unsigned>(GetCodePage());
	CMatrixLetters letters;
	if (!recognizeDataMatrixSymbol(*prepared, moduleSize, preparer.GetSymbolRect(), codePage, letters)) {
		const CRLEImageHolder deskewed = preparer.MakeDeskewedSymbolImage();
		if (deskewed.IsNull() ||
			!recognizeDataMatrixSymbol(*deskewed, moduleSize, CRect(0, 0, deskewed->Width, deskewed->LineCount),
									   codePage, letters)) {
			return false;
		}
	}
	const CRect& symbol = preparer.GetSymbolRect();
	const CRect rect = SetResultRect(NormalizeRect(symbol.left, symbol.top, symbol.right, symbol.bottom), true);
	SetResultAttributes(false, false, BT_DataMatrix, 1);
	AddResultLetters(MatrixLettersToBarcodeLetters(letters, rect));
	return true;
}

bool CMaxiCodeImageRecognizer::Recognize()
{
	if (!AsksForSymbology(TypeMask, OrientationMask, BT_MaxiCode)) {
		return false;
	}
	// Find the bull's-eye, turn the symbol upright and cut it out.
	const CRLEImageHolder image = Image;
	CMaxiCodeImagePreparer preparer(&image, OrientationMask, Resolution);
	if (!preparer.Prepare()) {
		return false;
	}
	// Read the 144 code words off the hexagonal grid, then correct and decode them.
	CMaxiCodeBodyRecognizer body(preparer.GetWorkImage());
	if (!body.Recognize()) {
		return false;
	}
	CMaxiCodeDecoder decoder(body.GetCodeWords(), static_cast<unsigned>(GetCodePage()));
	if (!decoder.Decode()) {
		return false;
	}
	const CMatrixLetters& letters = decoder.Letters();
	const CRect& symbol = preparer.GetSymbolRect();
	const CRect rect = SetResultRect(NormalizeRect(symbol.left, symbol.top, symbol.right, symbol.bottom), true);
	SetResultAttributes(false, false, BT_MaxiCode, 1);
	AddResultLetters(MatrixLettersToBarcodeLetters(letters, rect));
	return true;
}

} // namespace Barcodes_PAVO4
