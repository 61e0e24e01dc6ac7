#pragma once
// The bilevel image of the barcode engine: every line as a list of black runs, in one counted block.
//
// A run word holds two int16 values, start in the low half and end (exclusive) in the high half. A line
// is its runs in increasing order, separated by at least one white pixel, closed by the terminator word
// 0xFFFF7FFF (start 0x7FFF, end -1). One terminator stands directly before line 0 (the sentinel) and a
// guard word follows the run area, so a damaged block is seen by `IsValid`. The run area may be longer
// than the lines need; operations that walk lines stop after LineCount terminators.
//
// Images are shared through holders (`CRLEImageHolder`); a shared image is never written: in-place
// operations call `Detach` first. An empty holder stands for an image without black and without size.

#include <ZObj/Object.h>
#include <ZObj/Rational.h>
#include <ZObj/Rect.h>
#include <ZObj/Types.h>

#include <cstddef>

namespace Barcodes_PAVO4 {

using ZObj::CPoint;
using ZObj::CRect;
using ZObj::int32;
using ZObj::int64;
using ZObj::uint32;

typedef uint32 TRunWord;

const TRunWord RleLineEnd = 0xFFFF7FFFu;
const TRunWord RleGuardWord = 0x3C8A5BF3u;
const int RleStartOfTerminator = 0x7FFF;
// Both dimensions must fit a 16-bit run coordinate with room for the terminator value.
const int RleMaxSize = 32766;

inline int RunStart(TRunWord word)
{
	return static_cast<ZObj::int16>(word & 0xFFFFu);
}
inline int RunEnd(TRunWord word)
{
	return static_cast<ZObj::int16>(word >> 16);
}
inline TRunWord MakeRun(int start, int end)
{
	return (static_cast<uint32>(start) & 0xFFFFu) | (static_cast<uint32>(end) << 16);
}

class CRLEImageData;
typedef ZObj::CPtr<CRLEImageData> CRLEImageHolder;

class CRLEImageData : public ZObj::CFastObject {
public:
	// Capacity of the run area in words, the line count and the width in pixels.
	int32 RunWords;
	int32 LineCount;
	int32 Width;

	// A block of capacity `runWords` with sentinel and guard written; lines, width and line count are the
	// caller's to fill. Count 0 until a holder takes it.
	static CRLEImageData* Create(int runWords);
	// A white image of the given size, with room for `runWords` (at least `height`) words.
	static CRLEImageHolder CreateWhite(int width, int height, int runWords = 0);
	// A new block with the same capacity, size and all words.
	CRLEImageData* Clone() const;
	// Makes the holder's image private (clones a shared one) and returns it. Empty holder: internal error.
	static CRLEImageData* Detach(CRLEImageHolder& holder);

	TRunWord* Runs() { return words() + 1; }
	const TRunWord* Runs() const { return words() + 1; }
	// The first word of line `index` (walks the lines before it).
	const TRunWord* Line(int index) const;
	// Index of the word after the terminator of the last line.
	int32 GetLineDataEnd() const;

	// The invariants of the layout; an empty holder is valid. Never raises.
	bool IsValid() const;
	static bool IsValid(const CRLEImageHolder& holder) { return holder.IsNull() || holder->IsValid(); }
	bool Equals(const CRLEImageData& other) const;
	uint32 Hash() const;

	static CRLEImageHolder And(const CRLEImageData& a, const CRLEImageData& b);
	static CRLEImageHolder Or(const CRLEImageData& a, const CRLEImageData& b);
	static CRLEImageHolder Xor(const CRLEImageData& a, const CRLEImageData& b);

	int32 CountBlackPixels() const;
	// Right and bottom exclusive; a rectangle outside the image is an internal error.
	int32 CountBlackInRect(const CRect& rect) const;
	// Runs not longer than maxLength: their number and total length; returns the run area.
	const TRunWord* CountThinRuns(int maxLength, int& count, int& sum, int& usedWords) const;
	// 2x2 window counts over the image framed in white: single-black windows (q1), three-black windows
	// plus two per diagonal pair (q3d), and the length of the black/white boundary.
	void CountEdges(int& q1, int& q3d, int& perimeter) const;

	// Pixel access for tests and slow paths.
	bool IsBlack(int x, int y) const;

	// Transforms (each in-place one detaches first).
	static CRLEImageHolder Transpose(const CRLEImageData& image);
	static void MirrorHorizontally(CRLEImageHolder& holder);
	static void FlipVertically(CRLEImageHolder& holder);
	static void RotateClockwise(CRLEImageHolder& holder);
	static void RotateCounterClockwise(CRLEImageHolder& holder);
	static void Rotate180InPlace(CRLEImageHolder& holder);
	static void Rotate180(CRLEImageHolder& holder);
	static CRLEImageHolder CopyRect(const CRLEImageData& image, const CRect& rect);
	static void TrimToContent(CRLEImageHolder& holder, int& top, int& left);
	static CRLEImageHolder Invert(const CRLEImageData& image);
	static CRLEImageHolder HalveResolution(const CRLEImageData& image);
	static CRLEImageHolder DoubleResolution(const CRLEImageData& image);
	static void ScaleByPowerOfTwo(CRLEImageHolder& holder, int exponent);
	static void Straighten(CRLEImageHolder& holder, int numerator, int denominator, int& origin, int* shifts,
						   int firstLine);
	static bool ShearLines(CRLEImageHolder& holder, int numerator, int denominator, int& offset);
	static bool Shear(CRLEImageHolder& holder, int hNumerator, int hDenominator, int vNumerator, int vDenominator,
					  int& hOffset, int& vOffset);
	static void ExtendRuns(CRLEImageHolder& holder, int amount);
	static void ExtendRunsCapped(CRLEImageHolder& holder, int amount);
	static void ShortenRuns(CRLEImageHolder& holder, int amount, int& top, int& left);
	static void ShortenRunEndsImage(CRLEImageHolder& holder, int amount);
	static CRLEImageHolder DilateDown(const CRLEImageData& image, int k);
	static CRLEImageHolder ErodeDown(const CRLEImageData& image, int k, int& top, int& left);
	static void RemoveThinRuns(CRLEImageHolder& holder, int length);
	static void CloseShortGaps(CRLEImageHolder& holder, int length);
	// Adds white lines above and below and white columns at both sides.
	static void AddWhiteFrame(CRLEImageHolder& holder, int top, int bottom, int left, int right);

	// Resampling.
	static CRLEImageHolder Resize(const CRLEImageHolder& holder, int width, int height);
	static void ScaleWidth(CRLEImageHolder& holder, int width);
	static void ScaleHeight(CRLEImageHolder& holder, int height);

	static void* operator new(std::size_t size, int runWords);
	static void operator delete(void* block);
	static void operator delete(void* block, int runWords);

private:
	CRLEImageData() : RunWords(0), LineCount(0), Width(0) {}
	~CRLEImageData() override;
	// A copy would share the run area's ownership rules; images are copied with Clone.
	CRLEImageData(const CRLEImageData&) = delete;
	CRLEImageData& operator=(const CRLEImageData&) = delete;

	static std::size_t headerSize();
	TRunWord* words() { return reinterpret_cast<TRunWord*>(reinterpret_cast<char*>(this) + headerSize()); }
	const TRunWord* words() const
	{
		return reinterpret_cast<const TRunWord*>(reinterpret_cast<const char*>(this) + headerSize());
	}
	friend struct CRleImageAccess;
};

// Rounding of exact fractions (d > 0), in 64 bits.
int RoundHalfUp(int64 numerator, int64 denominator);
int RoundHalfToZero(int64 numerator, int64 denominator);

// Line helpers. Each walks `n` lines from `src`, writes to `dst` (which may be `src` when the output
// never outgrows the input) and returns the word after the last one written.
const TRunWord* SkipRleLines(const TRunWord* first, const TRunWord* last, int n);
TRunWord* CopyRleLines(const TRunWord* src, TRunWord* dst, int n);
TRunWord* CopyRleLinesShifted(const TRunWord* src, TRunWord* dst, int shift, int n);
TRunWord* ComplementRleLines(const TRunWord* src, TRunWord* dst, int width, int n);
TRunWord* MirrorRleLines(const TRunWord* src, TRunWord* dst, int width, int n);
TRunWord* ClipRleLines(const TRunWord* src, int left, int right, TRunWord* dst, int shift, int n);
// One line each; the pointers move past the lines read.
TRunWord* AndRleLines(const TRunWord*& a, const TRunWord*& b, TRunWord* dst);
TRunWord* OrRleLines(const TRunWord*& a, const TRunWord*& b, TRunWord* dst);
TRunWord* XorRleLines(const TRunWord*& a, const TRunWord*& b, TRunWord* dst);
TRunWord* DoubleRleCoordinates(const TRunWord* src, TRunWord* dst, int n);
TRunWord* MapRleCoordinates(const TRunWord* src, TRunWord* dst, const int32* table, int n);
TRunWord* HalveRleCoordinatesInner(const TRunWord* src, TRunWord* dst, int n);
TRunWord* HalveRleCoordinatesOuter(const TRunWord* src, TRunWord* dst, int n);
TRunWord* MergeRleLinePairHalved(const TRunWord*& a, const TRunWord*& b, TRunWord* dst);
TRunWord* KeepRunsLongerThan(const TRunWord* src, TRunWord* dst, int length, int n);
TRunWord* CloseRleGaps(const TRunWord* src, TRunWord* dst, int length, int n);
TRunWord* ExtendRunEnds(const TRunWord* src, TRunWord* dst, int amount, int n);
TRunWord* ExtendRunEndsCapped(const TRunWord* src, TRunWord* dst, int amount, int n);
TRunWord* ShortenLongRuns(const TRunWord* src, TRunWord* dst, int amount, int n);
TRunWord* ShortenRunEnds(const TRunWord* src, TRunWord* dst, int amount, int n);
// `count` 16-bit counters: the number of runs of the n lines covering each column.
const TRunWord* CountCoverage(const TRunWord* lines, ZObj::int16* counters, int count, int n, int endOffset);
void CountColumnRuns(const TRunWord* lines, int32* counts, int width, int n);

struct CRleLineProfile {
	int32 RightMargin;
	int32 LeftMargin;
	int32 RunCount;
	int32 BlackLength;
};
void ComputeLineProfiles(const TRunWord* lines, CRleLineProfile* records, int width, int n);
void MeasureRleMargins(const TRunWord* lines, int& top, int& bottom, int& minLeft, int& maxRight, int n);
int32 CountBlackInColumns(const TRunWord* lines, int n, int left, int right);
int32 CountBlackInSpan(const TRunWord* lines, int left, int right, int& runs, int& sum, int n);
const TRunWord* CountRleLines(const TRunWord* first, const TRunWord* last, int& count);
bool AreRleLinesValid(const TRunWord* lines, int width, int n);

// Builds images line by line; the capacity is given up front (worst case) and never grows.
class CRleImageWriter {
public:
	CRleImageWriter(int width, int height, int capacity);
	void AddRun(int start, int end) { *cursor++ = MakeRun(start, end); }
	void EndLine() { *cursor++ = RleLineEnd; }
	TRunWord*& Cursor() { return cursor; }
	// Hands the image out; every line must have been ended.
	CRLEImageHolder Finish();

private:
	CRLEImageHolder image;
	TRunWord* cursor;
};

} // namespace Barcodes_PAVO4
