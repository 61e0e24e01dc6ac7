#pragma once
// CRLEImageData: the lines of one run-length image in a single block.
//
// Layout: the counted-object header, capacity in words, height, width, a leading guard word (the
// terminator), the run words, a trailing guard word. The capacity is an upper bound reserved by the
// operation that built the block; GetLineDataEnd tells the words in use. Blocks are shared through
// ZObj::CPtr and never changed while shared: in-place operations take the holder and detach it first.
// The reference count is not atomic, so a block stays on one thread while holders are copied or dropped.
//
// Broken preconditions are internal errors; sizes that would leave 1..32766 are internal errors too,
// before anything is written.

#include "RleLine.h"

#include <ZObj/Object.h>
#include <ZObj/Rect.h>

class IMAGESTRUCTS_API CRLEImageData : public ZObj::CFastObject {
public:
	typedef ZObj::CPtr<CRLEImageData> TPtr;
	typedef Image::CRleStroke CRleStroke;

	~CRLEImageData() override;
	// The run words live behind the header in the same allocation: blocks are made only by Create.
	CRLEImageData(const CRLEImageData&) = delete;
	CRLEImageData& operator=(const CRLEImageData&) = delete;
	static void operator delete(void* block);

	// A new block with room for `words` run words; its lines are not written yet (the first word is a
	// terminator, so a one-line block reads as empty). Width and height must lie in 1..32766.
	static TPtr Create(int width, int height, ZObj::int64 words);

	int Width() const { return width; }
	int Height() const { return height; }
	int Words() const { return words; }
	// Only the operations that rebuild an unshared block change the size.
	void SetWidth(int newWidth);
	void SetHeight(int newHeight);
	// The run words start right after the leading guard.
	CRleStroke* Lines() { return reinterpret_cast<CRleStroke*>(&leadingGuard + 1); }
	const CRleStroke* Lines() const { return reinterpret_cast<const CRleStroke*>(&leadingGuard + 1); }
	const CRleStroke* LinesLimit() const { return Lines() + words; }

	// Copy-on-write: gives the holder a block of its own.
	static void Detach(TPtr& holder);
	static TPtr Clone(const CRLEImageData* block);

	// Creation and queries.
	static TPtr CreateFromPackedBits(const unsigned char* rows, const ZObj::CSize& size, int alignment, int ink);
	static TPtr CreateEmpty(const ZObj::CSize& size);
	static TPtr CreateFilled(const ZObj::CSize& size);
	static int GetLineDataEnd(const CRLEImageData* block);
	static bool HasBlack(const CRLEImageData* block);
	static ZObj::int64 CountBlack(const CRLEImageData* block);
	static ZObj::int64 CountBlackInRect(const CRLEImageData* block, const ZObj::CRect& rect);
	static void CountThinRuns(const CRLEImageData* block, int length, int& count, ZObj::int64& totalLength,
							  int& usedWords);
	static void GetBoundaryCounts(const CRLEImageData* block, int& corners, int& diagonals, int& edges);
	static ZObj::uint32 GetHash(const CRLEImageData* block);
	static bool IsValid(const CRLEImageData* block);
	static bool AreEqual(const CRLEImageData* a, const CRLEImageData* b);

	// Copies and edits.
	static TPtr CompactCopy(const CRLEImageData* block);
	static TPtr Complement(const CRLEImageData* block);
	static void MirrorHorizontally(TPtr& holder);
	static TPtr CopyRect(const CRLEImageData* block, const ZObj::CRect& rect);
	static TPtr Offset(CRLEImageData* block, const ZObj::CPoint& offset);
	static TPtr StackVertically(CRLEImageData* a, CRLEImageData* b);
	static void TrimToContent(TPtr& holder, int& top, int& left);
	static TPtr Intersect(const CRLEImageData* a, const CRLEImageData* b);
	static TPtr Unite(const CRLEImageData* a, const CRLEImageData* b);
	static TPtr Xor(const CRLEImageData* a, const CRLEImageData* b);
	static TPtr Combine(const CRLEImageData* a, const CRLEImageData* b, Image::TRleLineOperation operation);
	static TPtr CombineIntersect(const CRLEImageData* a, const CRLEImageData* b);
	static TPtr CombineUnite(const CRLEImageData* a, const CRLEImageData* b);
	static TPtr CombineXor(const CRLEImageData* a, const CRLEImageData* b);
	static void RemoveThinRuns(TPtr& holder, int length);
	static void CloseShortGaps(TPtr& holder, int length);
	static void ExtendStrokesRight(TPtr& holder, int amount);
	static void ExtendStrokesRightSeparated(TPtr& holder, int amount);
	static void ShrinkStrokesRight(TPtr& holder, int amount, int& top, int& left);
	static void ShrinkStrokesRightKeeping(TPtr& holder, int amount);
	static TPtr DilateVertically(CRLEImageData* block, int amount);
	static TPtr ErodeVertically(CRLEImageData* block, int amount, int& top, int& left);

	// Transposition, scaling and shear.
	static TPtr Transpose(const CRLEImageData* block);
	static TPtr HalveResolution(const CRLEImageData* block);
	static TPtr DoubleResolution(const CRLEImageData* block);
	static TPtr ScaleByPowerOfTwo(CRLEImageData* block, int exponent);
	static void ScaleWidth(TPtr& holder, int newWidth);
	static void ScaleHeight(TPtr& holder, int newHeight);
	static TPtr Scale(CRLEImageData* block, int newWidth, int newHeight);
	static void Shear(TPtr& holder, int numerator, int denominator, int& left, ZObj::int32* shifts, int first);

	// Entry points kept for callers built against older releases; no operation stands behind them, so
	// both refuse with an internal error (the first also empties its result holder).
	static void UnsupportedBlockOperation(TPtr& result);
	static int UnsupportedBlockQuery(const CRLEImageData* block);

private:
	ZObj::int32 words;
	ZObj::int32 height;
	ZObj::int32 width;
	ZObj::uint32 leadingGuard;

	CRLEImageData(int width, int height, int words);
	ZObj::uint32* trailingGuard() { return reinterpret_cast<ZObj::uint32*>(Lines() + words); }
	const ZObj::uint32* trailingGuard() const { return reinterpret_cast<const ZObj::uint32*>(Lines() + words); }
	static TPtr checkedCombine(const CRLEImageData* a, const CRLEImageData* b, Image::TRleLineOperation operation);
	static TPtr verticalMorphology(const CRLEImageData* block, int amount, int newHeight,
								   Image::TRleLineOperation operation, ZObj::int64 words);
};

namespace Image {
// Writes the lines of a transposition into prepared column positions (one per column of the source).
IMAGESTRUCTS_API void FillTransposedColumns(const CRleStroke* lines, int16** positions, int width, int height);
} // namespace Image
