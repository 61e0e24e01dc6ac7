#pragma once
// Shared pieces of the run-length block code.

#include "../RLEImageData.h"

#include <ZObj/Exceptions.h>
#include <ZObj/FastArray.h>

namespace RleImageDetail {

using Image::CRleStroke;

// Errors of the block code carry this module's source name and a fixed number per condition.
const char* const RleImageSource = "Image/Libraries/ImageStructs/src/RLEImage";
// Guard after the last run word: any value but the terminator word detects a write past the capacity.
const ZObj::uint32 TrailingGuardWord = 0xA5C3F00Du;
// Largest capacity in words: the word count is a 32-bit field and the byte size must stay addressable.
const ZObj::int64 MaxBlockWords = 0x1FFFFFF0;

[[noreturn]] void RaiseRleError(int line, const wchar_t* text);
// Internal error before an operation grows an image beyond 1..32766 pixels in either direction: the
// 16-bit coordinates would wrap.
void CheckGrownSize(ZObj::int64 width, ZObj::int64 height);

// The start of every line of a block, plus the position after the last line.
class CLineStarts {
public:
	explicit CLineStarts(const CRLEImageData* block);
	const CRleStroke* operator[](int line) const { return Starts.GetPtr()[line]; }
	// The starts of the lines from `line` on, one after the other.
	const CRleStroke* const* From(int line) const { return Starts.GetPtr() + line; }

private:
	ZObj::CFastArray<const CRleStroke*, 256> Starts;
};

} // namespace RleImageDetail
