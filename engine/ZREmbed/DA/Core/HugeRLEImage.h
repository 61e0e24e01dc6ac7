#pragma once
// The page run-length image of the analysis: the black runs of every line of the page in one growable
// buffer, with a line-start table for direct access to any line. Lines use the engine's run format
// (PAVO4::TRleRun rows closed by the terminator pair), so engine row operations apply to them unchanged.
// Bodies are shared between handles with copy on write: in-place operations first give their handle a
// private body. A body and its handles belong to the thread that runs the analysis (plain counts, no lock).

#include <ZObj/Rect.h>
#include <ZREmbed/Rle/RleImage.h>
#include <ZREmbed/Rle/RleLines.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

using PAVO4::TRleRun;

class CImageObject;

// Largest height and width of a page image: columns are signed 16-bit values below the terminator's 0x7FFF,
// and a transposed page turns lines into columns.
const int32_t MaxPageImageSide = 32767;

// The body of a page image, also its writer while it is built. The run buffer starts with a terminator
// (the sentinel before line 0); line k starts at word LineStarts[k] and LineStarts[k + 1] is the word after
// its terminator. Table entries are word offsets into the buffer, so they stay valid when it grows.
class CHugeRLEImageBuilder {
public:
	// A body from the current memory manager, not yet initialised (height 0, no buffer).
	static CHugeRLEImageBuilder* Create();
	// Frees a body; an internal error while it is shared.
	static void Destroy(CHugeRLEImageBuilder* body);

	int32_t RefCount;
	TRleRun* Runs;
	int32_t* LineStarts;
	int32_t Capacity;
	int32_t Reserved;
	int32_t Height;
	int32_t Width;
	int32_t LinesWritten;

	// Allocates `runCapacity` + 1 words and height + 1 table entries, writes the sentinel and returns the
	// write position. Sizes beyond the page limits are refused with ERR_BAD_ARGUMENT.
	TRleRun* Init(int32_t runCapacity, int32_t height, int32_t width);
	// Deep copy of another body (same capacity, lines and counters); the count of this body is 0.
	void CopyFrom(const CHugeRLEImageBuilder& other);

	// The write position: start of the next line to be written.
	TRleRun* WritePosition() const { return Runs + LineStarts[LinesWritten]; }
	// Makes room for `words` words at the write position (the buffer may move) and returns it.
	TRleRun* Reserve(int32_t words);
	void Grow(int32_t words);
	// Reserves the worst case of one line and returns the write position, valid until EndLine.
	TRleRun* BeginLine();
	// Closes the line that ends just before `after` (the word after its terminator).
	void EndLine(TRleRun* after);
	// Copies one line (terminator included, `words` words).
	void AppendLine(const TRleRun* line, int32_t words);
	// Copies `count` lines read one after another from `runs`.
	void AppendLines(const TRleRun* runs, int32_t count);
	// Copies `words` words of whole lines and records a line start after every terminator.
	void AppendRuns(const TRleRun* runs, int32_t words);
	// Copies lines [first, end) of another body.
	void AppendLinesFrom(const CHugeRLEImageBuilder& other, int32_t first, int32_t end);
	// Rebuilds the table by walking the buffer from word 1 (after lines were edited in place).
	void RebuildLineStarts();

	const TRleRun* Line(int32_t y) const { return Runs + LineStarts[y]; }
	TRleRun* Line(int32_t y) { return Runs + LineStarts[y]; }
	// Words of lines [first, end).
	int32_t WordsInLines(int32_t first, int32_t end) const { return LineStarts[end] - LineStarts[first]; }

	// Worst case of one line of this width: one run per two columns and the terminator.
	int32_t LineWorstCase() const { return ((Width + 3) & ~1) / 2; }

private:
	CHugeRLEImageBuilder();
	~CHugeRLEImageBuilder();
	void freeBuffers();
};

// A counted handle to a page image body; empty when it holds none.
class CHugeRLEImage {
public:
	CHugeRLEImage() : body(nullptr) {}
	CHugeRLEImage(const CHugeRLEImage& other) : body(nullptr) { CopyHandle(*this, other); }
	CHugeRLEImage& operator=(const CHugeRLEImage& other)
	{
		Assign(*this, other);
		return *this;
	}
	~CHugeRLEImage() { Release(*this); }

	bool IsEmpty() const { return body == nullptr; }
	CHugeRLEImageBuilder* Body() const { return body; }
	int32_t Height() const { return body == nullptr ? 0 : body->Height; }
	int32_t Width() const { return body == nullptr ? 0 : body->Width; }
	// Line y of a non-empty image, 0 <= y < height (an internal error otherwise).
	const TRleRun* Line(int32_t y) const;

	// Handle operations.
	static void Release(CHugeRLEImage& handle);
	static void CopyHandle(CHugeRLEImage& destination, const CHugeRLEImage& source);
	static void Attach(CHugeRLEImage& handle, CHugeRLEImageBuilder* body);
	static void Assign(CHugeRLEImage& destination, const CHugeRLEImage& source);
	static void AssignBuilt(CHugeRLEImage& handle, CHugeRLEImageBuilder* body);
	static CHugeRLEImageBuilder* MakeUnique(CHugeRLEImage& handle);

	// Queries.
	static int32_t RunCount(const CHugeRLEImage& handle);
	static int32_t RunCountInLines(const CHugeRLEImage& handle, int32_t first, int32_t end);
	// Run pieces and black pixels inside the object's rectangle (clipped to the image).
	static void CountInRect(const CHugeRLEImage& handle, const CImageObject& object, int32_t& pieces, int32_t& pixels);

	// New images; the source stays unchanged.
	static void ExtractArea(CHugeRLEImage& result, const CHugeRLEImage& source, const ZObj::CRect& rect);
	static void BuildClipped(CHugeRLEImage& result, const CHugeRLEImage& inner, const CHugeRLEImage& outer,
							 const ZObj::CRect& rect);
	static void Invert(CHugeRLEImage& result, const CHugeRLEImage& source);
	static void KeepVerticallyConnected(CHugeRLEImage& result, const CHugeRLEImage& source);
	static void ErodeDown(CHugeRLEImage& result, const CHugeRLEImage& source, int32_t n);
	static void DilateDown(CHugeRLEImage& result, const CHugeRLEImage& source, int32_t n);
	static void ToRleImage(PAVO4::CRleImage& result, const CHugeRLEImage& source);
	// A page image with the lines of an engine run-length image (no reduction).
	static void FromRleImage(CHugeRLEImage& result, const PAVO4::CRleImage& source);

	// In place (the handle's body is made private first).
	static void ClipToRect(CHugeRLEImage& handle, const ZObj::CRect& rect);
	static void ExtendRuns(CHugeRLEImage& handle, int32_t distance, int32_t gap);
	static void FillGaps(CHugeRLEImage& handle, int32_t gap) { ExtendRuns(handle, 0, gap); }
	static void RemoveRunsUpTo(CHugeRLEImage& handle, int32_t length);

private:
	CHugeRLEImageBuilder* body;
};

} // namespace DAEmbed_PAVO4
