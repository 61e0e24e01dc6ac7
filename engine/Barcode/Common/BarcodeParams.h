#pragma once
// The parameter set of one barcode recognition: symbologies, orientations, linear modes, three
// switches and the code page for byte data.

#include <ZObj/Object.h>

namespace Barcodes_PAVO4 {

// Linear-mode bits.
const int LinearModeMain = 0x1;
const int LinearModeAddOn2 = 0x2;
const int LinearModeAddOn5 = 0x4;

class IBarcodeParameters : public virtual ZObj::IObject {
public:
	virtual int GetBarcodeTypes() const = 0;
	virtual void SetBarcodeTypes(int types) = 0;
	virtual int GetOrientations() const = 0;
	// A value above 15 is an internal error and is not stored.
	virtual void SetOrientations(int orientations) = 0;
	virtual int GetLinearModes() const = 0;
	virtual void SetLinearModes(int modes) = 0;
	// Check characters of Code 39, Interleaved 2 of 5, Codabar and Matrix 2 of 5 are verified.
	virtual bool GetVerifyCheckDigit() const = 0;
	virtual void SetVerifyCheckDigit(bool verify) = 0;
	// Code 39 keeps its "*" start and stop letters in the text.
	virtual bool GetCode39StartStop() const = 0;
	virtual void SetCode39StartStop(bool keep) = 0;
	// Handed to the Aztec decoder.
	virtual bool GetAztecOption() const = 0;
	virtual void SetAztecOption(bool option) = 0;
	virtual int GetCodePage() const = 0;
	virtual void SetCodePage(int codePage) = 0;
	~IBarcodeParameters() override {}
};

class CBarcodeParamsImpl : public IBarcodeParameters {
public:
	CBarcodeParamsImpl()
		: barcodeTypes(0), orientations(15), linearModes(-1), verifyCheckDigit(false), code39StartStop(false),
		  aztecOption(true), codePage(0)
	{}

	int GetBarcodeTypes() const override { return barcodeTypes; }
	void SetBarcodeTypes(int types) override { barcodeTypes = types; }
	int GetOrientations() const override { return orientations; }
	void SetOrientations(int value) override;
	int GetLinearModes() const override { return linearModes; }
	void SetLinearModes(int modes) override { linearModes = modes; }
	bool GetVerifyCheckDigit() const override { return verifyCheckDigit; }
	void SetVerifyCheckDigit(bool verify) override { verifyCheckDigit = verify; }
	bool GetCode39StartStop() const override { return code39StartStop; }
	void SetCode39StartStop(bool keep) override { code39StartStop = keep; }
	bool GetAztecOption() const override { return aztecOption; }
	void SetAztecOption(bool option) override { aztecOption = option; }
	int GetCodePage() const override { return codePage; }
	void SetCodePage(int value) override { codePage = value; }

private:
	int barcodeTypes;
	int orientations;
	int linearModes;
	bool verifyCheckDigit;
	bool code39StartStop;
	bool aztecOption;
	int codePage;
};

} // namespace Barcodes_PAVO4
