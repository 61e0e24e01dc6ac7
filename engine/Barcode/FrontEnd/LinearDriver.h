#pragma once
// Decoding one scan line of a linear barcode: every enabled symbology model is tried in a fixed order,
// the decode with the smallest error sum is kept and accepted below 30 per letter; models whose layout
// did not fit get a second pass with element correction.

#include <Barcode/Common/BarcodeParams.h>
#include <Barcode/Linear/BarcodeModel.h>

#include <ZObj/Rational.h>

namespace Barcodes_PAVO4 {

// One direction's decoding: guide list (boundary hints for Code 128), bank-stamp and supplement flags,
// the widths' scale, and the recognised type after a success.
class CLinearDecodingLoop {
public:
	CLinearDecodingLoop(const CElementArray* guideList, bool bankStamp, const ZObj::rational& scale, bool supplement)
		: GuideList(guideList), BankStamp(bankStamp), Supplement(supplement), Scale(scale), RecognizedType(0)
	{}

	// The recognised type bit; an internal error in supplement mode.
	int GetRecognizedType() const;
	// The recognised supplement kind 0x2 or 0x4; an internal error outside supplement mode.
	int GetRecognizedSupplement() const;

	const CElementArray* GuideList;
	bool BankStamp;
	bool Supplement;
	ZObj::rational Scale;
	int RecognizedType;
};

// Tries the models of the allowed types (`types` is narrowed in a local copy); true when the kept
// decode's error sum is below 30 times its letter count.
bool RecognizeLinearSymbol(CLinearDecodingLoop& loop, const IBarcodeParameters& parameters, int types,
						   CBarcodeTextArray& symbols, const CElementArray& widths, const CElementArray& centers);
// The passes; each answers the best error sum, 2147483647 when nothing was accepted.
int TryLinearModels(CLinearDecodingLoop& loop, const IBarcodeParameters& parameters, int& types,
					CBarcodeTextArray& symbols, const CElementArray& widths, const CElementArray& centers);
int TryLinearModelsSecondPass(CLinearDecodingLoop& loop, const IBarcodeParameters& parameters, int types,
							  CBarcodeTextArray& symbols, const CElementArray& widths, const CElementArray& centers);

// The array in reverse order.
void CopyReversed(const CElementArray& source, CElementArray& destination);

} // namespace Barcodes_PAVO4
