#pragma once
// The two sides of one barcode recognition: the input block (parameters, image, resolution) and the
// output text that the recognizers fill with letters, result type, linear mode, orientation and
// rectangle. `CBarcodeText` is the in-memory output used where a recognizer reads the result of a nested
// recognition.

#include "BarcodeLetter.h"
#include "BarcodeParams.h"
#include "RleImage.h"

#include <ZObj/Object.h>
#include <ZObj/Rect.h>

namespace Barcodes_PAVO4 {

class IBarcodeBlock : public virtual ZObj::IObject {
public:
	virtual IBarcodeParameters* GetParameters() const = 0;
	// The holder cell of the block's run-length image.
	virtual CRLEImageHolder& GetImage() = 0;
	// Dots per inch of the image.
	virtual int GetResolution() const = 0;
	~IBarcodeBlock() override {}
};

class IBarcodeText {
public:
	virtual IBarcodeBlock* GetBlock() const = 0;
	virtual void AddLetter(const CBarcodeLetter& letter) = 0;
	virtual void SetType(int type) = 0;
	// 1 for a main symbol, 2 or 4 for a 2- or 5-digit add-on.
	virtual void SetLinearMode(int mode) = 0;
	// 1, 2, 4 or 8.
	virtual void SetOrientation(int orientation) = 0;
	virtual void SetRect(const CRect& rect) = 0;
	virtual void SetFlag(bool flag) = 0;

protected:
	virtual ~IBarcodeText() {}
};

// A plain block over an image and a parameter object (both held).
class CBarcodeBlock : public IBarcodeBlock {
public:
	CBarcodeBlock(IBarcodeParameters* parameters, const CRLEImageHolder& image, int resolution)
		: parameters(parameters), image(image), resolution(resolution)
	{}
	IBarcodeParameters* GetParameters() const override { return parameters.Ptr(); }
	CRLEImageHolder& GetImage() override { return image; }
	int GetResolution() const override { return resolution; }

private:
	ZObj::CPtr<IBarcodeParameters> parameters;
	CRLEImageHolder image;
	int resolution;
};

class CBarcodeText : public IBarcodeText, public virtual ZObj::IObject {
public:
	CBarcodeText(IBarcodeBlock* block, const CRect& rect);
	~CBarcodeText() override;

	IBarcodeBlock* GetBlock() const override { return block; }
	void AddLetter(const CBarcodeLetter& letter) override { letters.Add(letter); }
	// Each may be set once, to a value other than 0; anything else is an internal error.
	void SetType(int value) override;
	void SetLinearMode(int value) override;
	void SetOrientation(int value) override;
	void SetRect(const CRect& value) override { rect = value; }
	void SetFlag(bool value) override { flag = value; }

	// One character per letter; a letter with code 0 gives the request's unknown-letter character.
	ZObj::CUnicodeString GetText() const;
	const CBarcodeLetterArray& GetLetters() const { return letters; }
	int GetType() const { return type; }
	int GetLinearMode() const { return linearMode; }
	int GetOrientation() const { return orientation; }
	const CRect& GetRect() const { return rect; }
	bool GetFlag() const { return flag; }

private:
	IBarcodeBlock* block;
	CRect rect;
	CBarcodeLetterArray letters;
	int type;
	int linearMode;
	int orientation;
	bool flag;
};

} // namespace Barcodes_PAVO4
