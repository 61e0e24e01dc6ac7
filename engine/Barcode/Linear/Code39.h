#pragma once
// Code 39: nine elements per character, three of them wide; an optional modulo-43 check character before
// the stop; start and stop "*" either hidden or shown as marked letters.

#include "BarcodeModel.h"

namespace Barcodes_PAVO4 {

class CBarcodeCode39 : public CBarcodeModel {
public:
	// `omitStartStop`: the ends must be "*" and give no letter (the negation of the request's start/stop
	// switch).
	CBarcodeCode39(bool checkCharacter, bool omitStartStop);

	void GetRatioBounds(int& low, int& high) const override;
	bool RecognizeSymbols(const CElementArray& widths, const CElementArray& coordinates) override;
	bool VerifyCheckCharacter(int node) const override;
	void BuildText(CBarcodeTextArray& letters, int node) const override;
	bool OmitStartStop() const override { return omit; }
	bool IsStartStopLetter(const CBarcodeTextElement& letter) const override;
	const wchar_t* GetName() const override { return L"Code 39"; }

protected:
	bool GivesNoLetter(int position) const override;

private:
	bool omit;
};

} // namespace Barcodes_PAVO4
