#pragma once
// One barcode recognition over a list of input blocks: every symbology recognizer is built for each
// block and tried in a fixed order until one writes a result; a block no recognizer reads gets one
// unknown letter covering its image. Also the base of the symbology recognizers.

#include "BarcodeModule.h"
#include "BarcodeTypes.h"

#include <Barcode/Common/BarcodeText.h>

#include <ZObj/Memory.h>

namespace Barcodes_PAVO4 {

class IBarcodeRecognizerCallback {
public:
	virtual int GetCallbackVersion() const = 0;
	// False stops the recognition after the block in progress.
	virtual bool OnProgress(int percent, int blockIndex, const CRect& blockRect) = 0;

protected:
	virtual ~IBarcodeRecognizerCallback() {}
};

class IBarcodeRecognizerSession : public virtual ZObj::IObject {
public:
	// False when the callback asked to stop.
	virtual bool Recognize(IBarcodeText* const* texts, int count, IBarcodeRecognizerCallback* callback) = 0;
	~IBarcodeRecognizerSession() override {}
};

class CBarcodeImageRecognizer;

class CBarcodeSessionImpl : public IBarcodeRecognizerSession {
public:
	CBarcodeSessionImpl();
	~CBarcodeSessionImpl() override;

	bool Recognize(IBarcodeText* const* texts, int count, IBarcodeRecognizerCallback* callback) override;

private:
	// The manager current when Recognize was entered; results are allocated there so that they outlive
	// the session's own heap.
	ZObj::IMemoryManager* outerManager;

	bool recognizeBlocks(IBarcodeText* const* texts, int count, IBarcodeRecognizerCallback* callback);
	void recognizeBlock(IBarcodeText& text);
	bool tryRecognizer(CBarcodeImageRecognizer& recognizer);
	void setFallbackResult(IBarcodeText& text);
};

// The base of every symbology recognizer: what it reads of the block and the result helpers.
class CBarcodeImageRecognizer {
public:
	CBarcodeImageRecognizer(IBarcodeText& text, CRLEImageHolder& image, ZObj::IMemoryManager* outerManager);
	virtual ~CBarcodeImageRecognizer();
	CBarcodeImageRecognizer(const CBarcodeImageRecognizer&) = delete;
	CBarcodeImageRecognizer& operator=(const CBarcodeImageRecognizer&) = delete;

	// True when a result was written to the text; nothing is written otherwise.
	virtual bool Recognize() = 0;
	// The request's code page when the tables know it, else Latin-1.
	virtual int GetCodePage() const;

	// The orientation bit of a reading: 2 transposed and backward, 8 transposed, 4 backward, else 1.
	static int OrientationBit(bool transposed, bool backward);
	// y' = y - f + R(x * c / d); x' = x - e + R(y' * a / b), rounded half up.
	static CPoint ShearPoint(const ZObj::rational& k1, const ZObj::rational& k2, int e, int f, const CPoint& point);
	static CRect ShearRect(const ZObj::rational& k1, const ZObj::rational& k2, int e, int f, const CRect& rect);

protected:
	IBarcodeBlock* Block;
	IBarcodeText& Text;
	int OrientationMask;
	int TypeMask;
	int LinearModes;
	int Resolution;
	CRLEImageHolder& Image;
	ZObj::IMemoryManager* OuterManager;

	void SetResultAttributes(bool transposed, bool backward, int typeBit, int value);
	CRect SetResultRect(const CRect& rect, bool clip);
	// Appends the letters under the outer manager.
	void AddResultLetters(const CBarcodeLetterArray& letters);
	void AddResultLetter(const CBarcodeLetter& letter);
	IBarcodeParameters& Parameters() const { return *Block->GetParameters(); }
};

} // namespace Barcodes_PAVO4
