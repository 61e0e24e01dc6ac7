#pragma once
// What the multi-language manager needs of a recognizer front (the European and the CJK recognizer):
// recognition of line images into text lines and word cutting of one line. The fronts register their
// constructors here when they are linked in; a manager that needs a front nobody registered raises an
// internal error.

#include <ZREmbed/TextLayout/PrebuiltLayoutInfo.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <cstdint>

class CRecognitionParams;

// Line flag: the lines belong to a transposed (vertical) block and are taken from the last to the first.
const int VerticalLineFlag = 2;

class IRecognizerFront {
public:
	virtual ~IRecognizerFront() {}

	// Recognises the line images in order (from the last to the first with VerticalLineFlag) and appends
	// one result line per recognised line to `results` (none for a line without text).
	virtual void RecognizeLines(const ZObj::CArray<PAVO4::CTextLineImage>& lines, int flags,
								PAVO4::COwnedPtrArray<PAVO4::CTextLine>& results) = 0;
	// Writes the word rectangles of one line into `wordRects`.
	virtual void BuildWordRects(const PAVO4::CTextLineImage& line, ZObj::CArray<ZObj::CRect>& wordRects) = 0;
	virtual void SetResolution(int dotsPerInch) = 0;
	// European fronts take the three option bytes, the CJK front its mode.
	virtual void SetOptions(bool managerFlag, uint8_t option1, uint8_t option2, uint8_t option3) = 0;
	// Prepares the front for work on the calling thread (the CJK front binds its thread state).
	virtual void ActivateForThread() {}
};

struct CRecognizerFrontFactory {
	// A European front for the parameters; it stores itself in the current thread context.
	IRecognizerFront* (*CreateEuropean)(const CRecognitionParams& params, int resolution, uint8_t option1,
										uint8_t option2, uint8_t option3);
	// A CJK front bound to the European front (null when there is none) for Latin fragments.
	IRecognizerFront* (*CreateCjk)(const CRecognitionParams& params, IRecognizerFront* european, int resolution,
								   bool mode);
};

// Installs the fronts' constructors for the process (null removes them) and returns the previous ones.
// Installation happens before any recognition starts.
const CRecognizerFrontFactory* SetRecognizerFrontFactory(const CRecognizerFrontFactory* factory);
const CRecognizerFrontFactory* GetRecognizerFrontFactory();
