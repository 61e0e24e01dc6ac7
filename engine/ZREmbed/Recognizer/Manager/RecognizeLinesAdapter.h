#pragma once
// What the engine needs of an external line recognizer: all line images of a page in one call, one result
// per line image in order, progress through a callback that may stop the call.

#include <Lectra/PavoRecords.h>

#include <ZObj/Array.h>
#include <ZObj/Object.h>
#include <ZObj/Rect.h>
#include <ZObj/UnicodeString.h>

#include <cstdint>

namespace Scrivo16 {

// Progress of an external recognition; answers false to stop (an implementation may also raise the
// cancellation itself).
class IRecognizerCallback {
public:
	virtual ~IRecognizerCallback() {}
	virtual bool OnLineProgress(int line, int percent, int total) = 0;
	virtual void Notify(int event) = 0;
};

// One character of a recognised line, in the pixels of its line image.
struct CRecognizedCharRecord {
	ZObj::CRect Rect;
	uint32_t Flags = 0;
};

// Flag of a character record: the character starts a new word.
const uint32_t RecognizedCharWordStart = 0x2000;
// Flag of a line result: the line reads right to left.
const uint32_t RecognizedLineRightToLeft = 0x20;

struct CRecognizedLineText {
	CRecognizedLineText() {}
	CRecognizedLineText(const CRecognizedLineText& other) : Text(other.Text), Flags(other.Flags)
	{
		Chars.AddArray(other.Chars);
	}
	CRecognizedLineText& operator=(const CRecognizedLineText& other)
	{
		Text = other.Text;
		Flags = other.Flags;
		other.Chars.CopyTo(Chars);
		return *this;
	}

	ZObj::CUnicodeString Text;
	uint32_t Flags = 0;
	// Empty when the recognizer gives no character positions.
	ZObj::CArray<CRecognizedCharRecord> Chars;
};

class IRecognizeLinesAdapter : public virtual ZObj::IObject {
public:
	// Recognises 8-bit grey line images; appends one result per image, in order.
	virtual void RecognizeLines(const ZObj::CArray<const CZeltImage*>& lines,
								ZObj::CArray<CRecognizedLineText>& results, IRecognizerCallback* callback) = 0;
};

} // namespace Scrivo16
