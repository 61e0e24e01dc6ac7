// The two-dimensional, bank-stamp and postal recognizers. Each checks that the request asks for its
// symbology and allows an orientation; the decoding itself belongs to the symbology's decoder.

#include "ImageRecognizers.h"

#include <memory>

#include <Barcode/FrontEnd/BarcodeModule.h>
#include <Barcode/Matrix/MatrixLetters.h>
#include <Barcode/Pdf417/Pdf417BodyRecognizer.h>
#include <Barcode/Pdf417/Pdf417Decoder.h>
#include <Barcode/Pdf417/Pdf417ImagePreparer.h>
#include <Barcode/Pdf417/Pdf417ImageReader.h>
#include <Barcode/QrCode/QRCodeDecoder.h>
#include <Barcode/QrCode/QRCodeFactory.h>
#include <Barcode/QrCode/QRCodeImagePreparer.h>

namespace Barcodes_PAVO4 {

namespace {

void placeLetters(CBarcodeLetterArray& letters, const CRect& rect)
{
	for (CBarcodeLetter& letter : letters) {
		letter.Reserved[0] = static_cast<ZObj::uint32>(rect.left);
		letter.Reserved[1] = static_cast<ZObj::uint32>(rect.top);
		letter.Reserved[2] = static_cast<ZObj::uint32>(rect.right);
		letter.Reserved[3] = static_cast<ZObj::uint32>(rect.bottom);
	}
}

// Each span's letters spread over its code words in order, the first (letters mod code words) code words
// taking one letter more; a letter gets the whole reading's rectangle of its code word's symbol.
void placePdf417Letters(const CPDF417BodyRecognizer& body, CPDF417DecodedText& decoded)
{
	if (body.Rows.IsEmpty() || body.Rows[0]->Symbols.Size() < 3) {
		return;
	}
	const int columns = body.Rows[0]->Symbols.Size() - 2;
	for (const CPDF417LetterSpan& span : decoded.Spans) {
		const int words = span.EndCodeWord() - span.FirstCodeWord();
		const int letters = span.EndLetter() - span.FirstLetter();
		if (words <= 0 || letters <= 0) {
			continue;
		}
		int letter = span.FirstLetter();
		for (int w = 0; w < words; w++) {
			const int count = letters / words + (w < letters % words ? 1 : 0);
			const int index = span.FirstCodeWord() + w;
			const int row = index / columns;
			const int symbol = index % columns + 1;
			for (int k = 0; k < count; k++, letter++) {
				if (row >= body.Rows.Size() || symbol >= body.Rows[row]->Symbols.Size() ||
					letter >= decoded.Letters.Size()) {
					continue;
				}
				const CPdf417Rect& rect = body.Rows[row]->Symbols[symbol].Full.Rect;
				CBarcodeLetter& target = decoded.Letters[letter];
				target.Reserved[0] = static_cast<ZObj::uint32>(rect.Left);
				target.Reserved[1] = static_cast<ZObj::uint32>(rect.Top);
				target.Reserved[2] = static_cast<ZObj::uint32>(rect.Right);
				target.Reserved[3] = static_cast<ZObj::uint32>(rect.Bottom);
			}
		}
	}
}

} // namespace

bool CPDF417ImageRecognizer::Recognize()
{
	if (!AsksForSymbology(TypeMask, OrientationMask, BT_Pdf417)) {
		return false;
	}
	// The symbol upright and straightened by the preparer (also negative or mirrored), read by the body
	// recognizer: columns and rows, symbol characters, row indicators and the code-word decoder.
	CPDF417DecodedText upright;
	CPDF417DecodedText turned;
	CPDF417DecodedText* read = nullptr;
	int orientation = 0;
	CPDF417ImagePreparer preparer(&Image, OrientationMask, Resolution, 7);
	std::unique_ptr<CPDF417BodyRecognizer> body;
	if (preparer.Prepare()) {
		body.reset(new CPDF417BodyRecognizer(preparer.GetWorkImage(), preparer.GetSymbolRect(), preparer.GetDataRect(),
											 preparer.GetCodewordWidth()));
		if (body->Recognize(GetCodePage(), true)) {
			read = &body->Result;
			orientation = preparer.GetOrientation();
		} else if (CPDF417ImageReader::ReadUpright(*preparer.GetWorkImage(), GetCodePage(), true, upright,
												   upright.Spans)) {
			// Compact symbols (no right row indicators) and rows the body could not number: the line
			// scanner on the same straightened image.
			read = &upright;
			orientation = preparer.GetOrientation();
		}
	}
	// ... else in whichever of the four turns of the image the line scanner reads; one the request does
	// not allow is no result.
	if (read == nullptr && CPDF417ImageReader::Read(Image, GetCodePage(), true, turned, turned.Spans, orientation) &&
		(OrientationToMaskBit(orientation) & OrientationMask) != 0) {
		read = &turned;
	}
	if (read == nullptr) {
		return false;
	}
	CPDF417DecodedText& decoded = *read;
	SetResultAttributes(orientation == 3 || orientation == 4, orientation == 2 || orientation == 4, BT_Pdf417, 1);
	if (read == &turned) {
		// The line scanner measures no symbol outline: the letters carry the image's rectangle.
		const CRect rect = SetResultRect(CRect(0, 0, Image->Width, Image->LineCount), true);
		placeLetters(decoded.Letters, rect);
	} else {
		const CRect rect = SetResultRect(preparer.GetSymbolRect(), true);
		placeLetters(decoded.Letters, rect);
		if (read == &body->Result) {
			placePdf417Letters(*body, decoded);
		}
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
