// Run-length image blocks: creation, queries, copies, set operations and in-place filters.

#include "RLEImageShared.h"

#include <ZObj/Memory.h>

#include <algorithm>
#include <new>

using namespace Image;
using ZObj::int64;
using ZObj::uint32;

namespace RleImageDetail {

void RaiseRleError(int line, const wchar_t* text)
{
	ZObj::GenerateInternalError(0, text, L"", RleImageSource, line, 0);
}

void CheckGrownSize(int64 width, int64 height)
{
	if (width < 1 || width > RleMaxWidth || height < 1 || height > RleMaxHeight) {
		ZObj::GenerateInternalError(0, L"run-length image would leave 1..32766 pixels", L"", RleImageSource, 0,
									static_cast<int>(width > RleMaxWidth || width < 1 ? width : height));
	}
}

CLineStarts::CLineStarts(const CRLEImageData* block)
{
	const int height = block->Height();
	Starts.SetSize(height + 1);
	const CRleStroke* s = block->Lines();
	for (int y = 0; y < height; y++) {
		Starts[y] = s;
		while (!IsRleTerminator(*s)) {
			s++;
		}
		s++;
	}
	Starts[height] = s;
}

} // namespace RleImageDetail

using namespace RleImageDetail;

// ---- the block itself -------------------------------------------------------------------------------

CRLEImageData::CRLEImageData(int width_, int height_, int words_)
	: words(words_), height(height_), width(width_), leadingGuard(static_cast<uint32>(RleTerminatorWord))
{
	Lines()[0] = RleTerminator();
	*trailingGuard() = TrailingGuardWord;
}

CRLEImageData::~CRLEImageData() {}

void CRLEImageData::operator delete(void* block)
{
	ZObj::doFree(block);
}

CRLEImageData::TPtr CRLEImageData::Create(int width, int height, int64 wordCount)
{
	RleCheckSize(width, height);
	if (wordCount < 1) {
		wordCount = 1;
	}
	// The block size is formed in 64 bits; a block beyond the 32-bit word count is refused as memory.
	if (wordCount > MaxBlockWords) {
		ZObj::ThrowMemoryException();
	}
	const std::size_t bytes =
		sizeof(CRLEImageData) + static_cast<std::size_t>(wordCount) * sizeof(CRleStroke) + sizeof(uint32);
	void* memory = ZObj::doAlloc(bytes);
	return TPtr(new (memory) CRLEImageData(width, height, static_cast<int>(wordCount)));
}

void CRLEImageData::SetWidth(int newWidth)
{
	RleCheckSize(newWidth, height);
	width = newWidth;
}

void CRLEImageData::SetHeight(int newHeight)
{
	RleCheckSize(width, newHeight);
	height = newHeight;
}

CRLEImageData::TPtr CRLEImageData::Clone(const CRLEImageData* block)
{
	ZOBJ_ASSERT(block != nullptr);
	// A fresh block starts uncounted; the returned holder adds its first reference.
	TPtr copy = Create(block->width, block->height, block->words);
	std::copy(block->Lines(), block->Lines() + block->words, copy->Lines());
	return copy;
}

void CRLEImageData::Detach(TPtr& holder)
{
	if (holder.IsNull()) {
		RaiseRleError(0, L"null run-length block");
	}
	if (holder->RefCount() != 1) {
		holder = Clone(holder);
	}
}

// ---- creation and queries ---------------------------------------------------------------------------

CRLEImageData::TPtr CRLEImageData::CreateFromPackedBits(const unsigned char* rows, const ZObj::CSize& size,
														int alignment, int ink)
{
	if (size.cx < 1 || size.cy < 1) {
		RaiseRleError(121, L"empty packed image");
	}
	ZOBJ_ASSERT(rows != nullptr && alignment >= 1);
	TPtr block = Create(size.cx, size.cy, RleImageCapacity(size.cx, size.cy));
	PackedBitsToRleLines(rows, size.cx, block->Lines(), ink, alignment, size.cy);
	return block;
}

CRLEImageData::TPtr CRLEImageData::CreateEmpty(const ZObj::CSize& size)
{
	if (size.cx < 1 || size.cy < 1) {
		RaiseRleError(138, L"empty image size");
	}
	TPtr block = Create(size.cx, size.cy, size.cy);
	std::fill(block->Lines(), block->Lines() + size.cy, RleTerminator());
	return block;
}

CRLEImageData::TPtr CRLEImageData::CreateFilled(const ZObj::CSize& size)
{
	if (size.cx < 1 || size.cy < 1) {
		RaiseRleError(156, L"empty image size");
	}
	TPtr block = Create(size.cx, size.cy, 2 * static_cast<int64>(size.cy));
	CRleStroke* s = block->Lines();
	for (int y = 0; y < size.cy; y++) {
		*s++ = MakeRleStroke(0, size.cx);
		*s++ = RleTerminator();
	}
	return block;
}

int CRLEImageData::GetLineDataEnd(const CRLEImageData* block)
{
	if (block == nullptr) {
		return 0;
	}
	const CRleStroke* end = SkipRleLines(block->Lines(), block->LinesLimit(), block->height);
	ZOBJ_ASSERT(end != nullptr);
	return static_cast<int>(end - block->Lines());
}

bool CRLEImageData::HasBlack(const CRLEImageData* block)
{
	const CRleStroke* s = block->Lines();
	const int count = std::min(block->height, block->words);
	for (int i = 0; i < count; i++) {
		if (!IsRleTerminator(s[i])) {
			return true;
		}
	}
	return false;
}

int64 CRLEImageData::CountBlack(const CRLEImageData* block)
{
	int64 total = 0;
	const CRleStroke* s = block->Lines();
	for (int y = 0; y < block->height; s++) {
		if (IsRleTerminator(*s)) {
			y++;
		} else {
			total += s->End - s->Start;
		}
	}
	return total;
}

int64 CRLEImageData::CountBlackInRect(const CRLEImageData* block, const ZObj::CRect& rect)
{
	if (rect.left < 0 || rect.left > rect.right || rect.right > block->width || rect.top < 0 ||
		rect.top > rect.bottom || rect.bottom > block->height) {
		RaiseRleError(1078, L"rectangle outside the image");
	}
	if (rect.left == rect.right || rect.top == rect.bottom) {
		return 0;
	}
	const CRleStroke* first = SkipRleLines(block->Lines(), block->LinesLimit(), rect.top);
	int64 total = 0;
	const CRleStroke* s = first;
	for (int y = rect.top; y < rect.bottom; y++) {
		for (; !IsRleTerminator(*s); s++) {
			if (s->End > rect.left && s->Start < rect.right) {
				total += std::min<int>(s->End, rect.right) - std::max<int>(s->Start, rect.left);
			}
		}
		s++;
	}
	return total;
}

void CRLEImageData::CountThinRuns(const CRLEImageData* block, int length, int& count, int64& totalLength,
								  int& usedWords)
{
	if (length < 0) {
		RaiseRleError(1144, L"negative stroke length");
	}
	count = 0;
	totalLength = 0;
	const CRleStroke* s = block->Lines();
	for (int y = 0; y < block->height; s++) {
		if (IsRleTerminator(*s)) {
			y++;
		} else if (s->End - s->Start <= length) {
			count++;
			totalLength += s->End - s->Start;
		}
	}
	usedWords = static_cast<int>(s - block->Lines());
}

void CRLEImageData::GetBoundaryCounts(const CRLEImageData* block, int& corners, int& diagonals, int& edges)
{
	corners = 0;
	diagonals = 0;
	edges = 0;
	const CLineStarts lines(block);
	const int h = block->height;
	AddLinePairBoundaryCounts(lines[0], EmptyRleLine(), corners, diagonals, edges);
	for (int i = 1; i < h; i++) {
		AddLinePairBoundaryCounts(lines[i], lines[i - 1], corners, diagonals, edges);
	}
	AddLinePairBoundaryCounts(EmptyRleLine(), lines[h - 1], corners, diagonals, edges);
	edges += 2 * (static_cast<int>(lines[h] - lines[0]) - h);
}

uint32 CRLEImageData::GetHash(const CRLEImageData* block)
{
	auto rotl5 = [](uint32 v) { return (v << 5) | (v >> 27); };
	uint32 h = 0;
	const CRleStroke* s = block->Lines();
	for (int y = 0; y < block->height; s++) {
		if (IsRleTerminator(*s)) {
			y++;
		} else {
			h = rotl5(rotl5(h ^ static_cast<uint32>(static_cast<int32>(s->Start))) ^
					  static_cast<uint32>(static_cast<int32>(s->End)));
		}
	}
	return h;
}

bool CRLEImageData::IsValid(const CRLEImageData* block)
{
	if (block == nullptr) {
		return true;
	}
	if (block->leadingGuard != static_cast<uint32>(RleTerminatorWord) || *block->trailingGuard() != TrailingGuardWord ||
		block->width < 1 || block->width > RleMaxWidth || block->height < 1 || block->height > RleMaxHeight ||
		block->words < block->height || block->RefCount() < 1) {
		return false;
	}
	const int16* v = reinterpret_cast<const int16*>(block->Lines());
	const int16* limit = reinterpret_cast<const int16*>(block->LinesLimit());
	int lines = 0;
	while (v < limit && lines < block->height) {
		int previous = -1;
		const int16* lineStart = v;
		for (;;) {
			if (v >= limit) {
				return false;
			}
			const int value = *v++;
			if (value == RleTerminatorStart) {
				break;
			}
			if (value <= previous) {
				return false;
			}
			previous = value;
		}
		// Starts and ends alternate, so an odd count of values before the terminator is a cut stroke: its
		// 0x7FFF would be an end, and the lines would no longer sit on whole words.
		const bool wholeStrokes = ((v - 1 - lineStart) & 1) == 0;
		if (!wholeStrokes || previous > block->width || v >= limit || *v++ != RleTerminatorEnd) {
			return false;
		}
		lines++;
	}
	return lines == block->height;
}

bool CRLEImageData::AreEqual(const CRLEImageData* a, const CRLEImageData* b)
{
	if (a == b) {
		return true;
	}
	if (a == nullptr || b == nullptr) {
		return false;
	}
	if (a->width != b->width || a->height != b->height) {
		return false;
	}
	const int used = GetLineDataEnd(a);
	if (b->words < used) {
		return false;
	}
	return std::equal(a->Lines(), a->Lines() + used, b->Lines(),
					  [](const CRleStroke& x, const CRleStroke& y) { return x.Start == y.Start && x.End == y.End; });
}

// ---- copies and edits -------------------------------------------------------------------------------

CRLEImageData::TPtr CRLEImageData::CompactCopy(const CRLEImageData* block)
{
	if (block == nullptr) {
		return TPtr();
	}
	const int used = GetLineDataEnd(block);
	TPtr copy = Create(block->width, block->height, used);
	std::copy(block->Lines(), block->Lines() + used, copy->Lines());
	return copy;
}

CRLEImageData::TPtr CRLEImageData::Complement(const CRLEImageData* block)
{
	TPtr result = Create(block->width, block->height, static_cast<int64>(block->words) + block->height);
	const CRleStroke* end = ComplementRleLines(block->Lines(), result->Lines(), block->width, block->height);
	if (end > result->LinesLimit()) {
		RaiseRleError(493, L"complement overflow");
	}
	return result;
}

void CRLEImageData::MirrorHorizontally(TPtr& holder)
{
	Detach(holder);
	MirrorRleLines(holder->Lines(), holder->Lines(), holder->width, holder->height);
}

CRLEImageData::TPtr CRLEImageData::CopyRect(const CRLEImageData* block, const ZObj::CRect& rect)
{
	if (rect.left < 0 || rect.left > rect.right || rect.right > block->width || rect.top < 0 ||
		rect.top > rect.bottom || rect.bottom > block->height) {
		RaiseRleError(504, L"rectangle outside the image");
	}
	if (rect.left == rect.right || rect.top == rect.bottom) {
		return TPtr();
	}
	const int w = rect.right - rect.left;
	const int h = rect.bottom - rect.top;
	TPtr result = Create(w, h, std::min<int64>(block->words, RleImageCapacity(w, h)));
	const CRleStroke* first = SkipRleLines(block->Lines(), block->LinesLimit(), rect.top);
	const CRleStroke* end = CutRleLines(first, rect.left, rect.right, result->Lines(), -rect.left, h);
	if (end > result->LinesLimit()) {
		RaiseRleError(519, L"rectangle copy overflow");
	}
	return result;
}

CRLEImageData::TPtr CRLEImageData::Offset(CRLEImageData* block, const ZObj::CPoint& offset)
{
	if (block == nullptr) {
		return TPtr();
	}
	const int dx = offset.x;
	const int dy = offset.y;
	if (dx == 0 && dy == 0) {
		return TPtr(block);
	}
	const int64 newWidth = static_cast<int64>(block->width) + dx;
	const int64 newHeight = static_cast<int64>(block->height) + dy;
	if (newWidth <= 0 || newHeight <= 0) {
		return TPtr();
	}
	CheckGrownSize(newWidth, newHeight);
	const int used = GetLineDataEnd(block);
	const CRleStroke* source = block->Lines();
	int64 capacity = static_cast<int64>(used) + (dy > 0 ? dy : 0);
	if (dy < 0) {
		if (-dy >= block->height) {
			RaiseRleError(549, L"offset removes every line");
		}
		const CRleStroke* kept = SkipRleLines(source, block->LinesLimit(), -dy);
		capacity = used - (kept - source);
		source = kept;
	}
	TPtr result = Create(static_cast<int>(newWidth), static_cast<int>(newHeight), capacity);
	CRleStroke* out = result->Lines();
	for (int y = 0; y < dy; y++) {
		*out++ = RleTerminator();
	}
	const int left = std::max(0, -dx);
	if (left >= block->width) {
		RaiseRleError(577, L"offset removes every column");
	}
	CutRleLines(source, left, block->width, out, dx, block->height + std::min(dy, 0));
	return result;
}

CRLEImageData::TPtr CRLEImageData::StackVertically(CRLEImageData* a, CRLEImageData* b)
{
	if (a == nullptr) {
		return TPtr(b);
	}
	if (b == nullptr) {
		return TPtr(a);
	}
	CheckGrownSize(std::max(a->width, b->width), static_cast<int64>(a->height) + b->height);
	const int usedA = GetLineDataEnd(a);
	const int usedB = GetLineDataEnd(b);
	TPtr result = Create(std::max(a->width, b->width), a->height + b->height, static_cast<int64>(usedA) + usedB);
	std::copy(a->Lines(), a->Lines() + usedA, result->Lines());
	std::copy(b->Lines(), b->Lines() + usedB, result->Lines() + usedA);
	return result;
}

void CRLEImageData::TrimToContent(TPtr& holder, int& top, int& left)
{
	int t = 0;
	int u = 0;
	int l = 0;
	int r = 0;
	GetRleLinesBounds(holder->Lines(), t, u, l, r, holder->height);
	top = t;
	left = l;
	if (t == holder->height) {
		holder.Release();
		return;
	}
	if (t == 0 && u == 0 && l == 0 && r == holder->width) {
		return;
	}
	Detach(holder);
	CRLEImageData* block = holder;
	const int newHeight = block->height - t - u;
	// Each leading empty line is one word.
	const CRleStroke* first = block->Lines() + t;
	if (l > 0) {
		CopyRleLinesShifted(first, block->Lines(), -l, newHeight);
	} else if (t > 0) {
		CopyRleLines(first, block->Lines(), newHeight);
	}
	block->height = newHeight;
	block->width = r - l;
}

CRLEImageData::TPtr CRLEImageData::checkedCombine(const CRLEImageData* a, const CRLEImageData* b,
												  TRleLineOperation operation)
{
	if ((a == nullptr) != (b == nullptr)) {
		RaiseRleError(1464, L"one image is missing");
	}
	const int widthA = a != nullptr ? a->width : 0;
	const int widthB = b != nullptr ? b->width : 0;
	const int heightA = a != nullptr ? a->height : 0;
	const int heightB = b != nullptr ? b->height : 0;
	if (widthA != widthB) {
		RaiseRleError(1465, L"images of different widths");
	}
	if (heightA != heightB) {
		RaiseRleError(1466, L"images of different heights");
	}
	return Combine(a, b, operation);
}

CRLEImageData::TPtr CRLEImageData::Intersect(const CRLEImageData* a, const CRLEImageData* b)
{
	return checkedCombine(a, b, IntersectRleLines);
}

CRLEImageData::TPtr CRLEImageData::Unite(const CRLEImageData* a, const CRLEImageData* b)
{
	return checkedCombine(a, b, UniteRleLines);
}

CRLEImageData::TPtr CRLEImageData::Xor(const CRLEImageData* a, const CRLEImageData* b)
{
	return checkedCombine(a, b, XorRleLines);
}

CRLEImageData::TPtr CRLEImageData::Combine(const CRLEImageData* a, const CRLEImageData* b, TRleLineOperation operation)
{
	if (a == nullptr && b == nullptr) {
		return TPtr();
	}
	const int64 capacity = static_cast<int64>(GetLineDataEnd(a)) + GetLineDataEnd(b);
	if (capacity <= 0) {
		RaiseRleError(1419, L"no words to combine");
	}
	const int heightA = a != nullptr ? a->height : 0;
	const int heightB = b != nullptr ? b->height : 0;
	const int width = std::max(a != nullptr ? a->width : 0, b != nullptr ? b->width : 0);
	const int height = std::max(heightA, heightB);
	TPtr result = Create(width, height, capacity);
	const CRleStroke* la = a != nullptr ? a->Lines() : nullptr;
	const CRleStroke* lb = b != nullptr ? b->Lines() : nullptr;
	CRleStroke* out = result->Lines();
	for (int y = 0; y < height; y++) {
		const CRleStroke* lineA = y < heightA ? la : EmptyRleLine();
		const CRleStroke* lineB = y < heightB ? lb : EmptyRleLine();
		out = operation(lineA, lineB, out);
		if (y < heightA) {
			la = SkipRleLines(la, a->LinesLimit(), 1);
		}
		if (y < heightB) {
			lb = SkipRleLines(lb, b->LinesLimit(), 1);
		}
	}
	return result;
}

CRLEImageData::TPtr CRLEImageData::CombineIntersect(const CRLEImageData* a, const CRLEImageData* b)
{
	return Combine(a, b, IntersectRleLines);
}

CRLEImageData::TPtr CRLEImageData::CombineUnite(const CRLEImageData* a, const CRLEImageData* b)
{
	return Combine(a, b, UniteRleLines);
}

CRLEImageData::TPtr CRLEImageData::CombineXor(const CRLEImageData* a, const CRLEImageData* b)
{
	return Combine(a, b, XorRleLines);
}

// ---- in-place horizontal filters --------------------------------------------------------------------

void CRLEImageData::RemoveThinRuns(TPtr& holder, int length)
{
	if (length < 0) {
		RaiseRleError(1056, L"negative stroke length");
	}
	Detach(holder);
	RemoveThinRleStrokes(holder->Lines(), holder->Lines(), length, holder->height);
}

void CRLEImageData::CloseShortGaps(TPtr& holder, int length)
{
	if (length < 0) {
		RaiseRleError(1065, L"negative gap length");
	}
	Detach(holder);
	CloseNarrowRleGaps(holder->Lines(), holder->Lines(), length, holder->height);
}

void CRLEImageData::ExtendStrokesRight(TPtr& holder, int amount)
{
	ZOBJ_ASSERT(amount >= 0);
	CheckGrownSize(static_cast<int64>(holder->width) + amount, holder->height);
	Detach(holder);
	ExtendRleStrokesRight(holder->Lines(), holder->Lines(), amount, holder->height);
	holder->width += amount;
}

void CRLEImageData::ExtendStrokesRightSeparated(TPtr& holder, int amount)
{
	ZOBJ_ASSERT(amount >= 0);
	CheckGrownSize(static_cast<int64>(holder->width) + amount, holder->height);
	Detach(holder);
	ExtendRleStrokesRightSeparated(holder->Lines(), holder->Lines(), amount, holder->height);
	holder->width += amount;
}

void CRLEImageData::ShrinkStrokesRight(TPtr& holder, int amount, int& top, int& left)
{
	ZOBJ_ASSERT(amount >= 0);
	Detach(holder);
	CRLEImageData* block = holder;
	ShrinkRleStrokesRight(block->Lines(), block->Lines(), amount, block->height);
	int t = 0;
	int u = 0;
	int l = 0;
	int r = 0;
	GetRleLinesBounds(block->Lines(), t, u, l, r, block->height);
	top = 0;
	left = l;
	if (l >= r) {
		holder.Release();
		return;
	}
	if (l > 0) {
		CopyRleLinesShifted(block->Lines(), block->Lines(), -l, block->height);
	}
	block->width = r - l;
}

void CRLEImageData::ShrinkStrokesRightKeeping(TPtr& holder, int amount)
{
	ZOBJ_ASSERT(amount >= 0);
	Detach(holder);
	CRLEImageData* block = holder;
	ShrinkRleStrokesRightKeeping(block->Lines(), block->Lines(), amount, block->height);
	int t = 0;
	int u = 0;
	int l = 0;
	int r = 0;
	GetRleLinesBounds(block->Lines(), t, u, l, r, block->height);
	if (l >= r) {
		holder.Release();
		return;
	}
	block->width = r;
}

// ---- vertical dilation and erosion ------------------------------------------------------------------

CRLEImageData::TPtr CRLEImageData::verticalMorphology(const CRLEImageData* block, int amount, int newHeight,
													  TRleLineOperation operation, int64 words)
{
	// Result line j folds the source lines j - amount .. j (dilation, clipped to the image) or j .. j + amount
	// (erosion) through two scratch lines.
	const CLineStarts lines(block);
	const int h = block->height;
	const int lineWords = RleLineCapacity(block->width);
	ZObj::CFastArray<CRleStroke, 256> scratch;
	scratch.SetSize(2 * lineWords);
	TPtr result = Create(block->width, newHeight, words);
	CRleStroke* out = result->Lines();
	const bool dilation = newHeight > h;
	for (int j = 0; j < newHeight; j++) {
		const int first = dilation ? std::max(0, j - amount) : j;
		const int last = dilation ? std::min(h - 1, j) : j + amount;
		const CRleStroke* folded = lines[first];
		int side = 0;
		for (int k = first + 1; k <= last; k++) {
			CRleStroke* target = scratch.GetPtr() + side * lineWords;
			operation(folded, lines[k], target);
			folded = target;
			side ^= 1;
		}
		if (out + lineWords > result->LinesLimit()) {
			const int length = static_cast<int>(SkipRleLines(folded, folded + lineWords, 1) - folded);
			if (out + length > result->LinesLimit()) {
				RaiseRleError(0, L"vertical filter overflow");
			}
		}
		out = CopyRleLines(folded, out, 1);
	}
	return result;
}

CRLEImageData::TPtr CRLEImageData::DilateVertically(CRLEImageData* block, int amount)
{
	if (amount < 0) {
		RaiseRleError(933, L"negative dilation");
	}
	if (amount == 0) {
		return TPtr(block);
	}
	CheckGrownSize(block->width, static_cast<int64>(block->height) + amount);
	const int64 words = std::min(RleImageCapacity(block->width, block->height + amount),
								 static_cast<int64>(block->words) * (static_cast<int64>(amount) + 1));
	return verticalMorphology(block, amount, block->height + amount, UniteRleLines, words);
}

CRLEImageData::TPtr CRLEImageData::ErodeVertically(CRLEImageData* block, int amount, int& top, int& left)
{
	top = 0;
	left = 0;
	if (amount < 0) {
		RaiseRleError(992, L"negative erosion");
	}
	if (amount == 0) {
		return TPtr(block);
	}
	if (amount >= block->height) {
		return TPtr();
	}
	const int64 words = std::min(RleImageCapacity(block->width, block->height),
								 static_cast<int64>(block->words) * (static_cast<int64>(amount) + 1));
	TPtr result = verticalMorphology(block, amount, block->height - amount, IntersectRleLines, words);
	int t = 0;
	int u = 0;
	int l = 0;
	int r = 0;
	GetRleLinesBounds(result->Lines(), t, u, l, r, result->height);
	left = l;
	if (l >= r) {
		return TPtr();
	}
	if (l > 0) {
		CopyRleLinesShifted(result->Lines(), result->Lines(), -l, result->height);
	}
	result->width = r - l;
	return result;
}

// ---- unsupported entry points -----------------------------------------------------------------------

void CRLEImageData::UnsupportedBlockOperation(TPtr& result)
{
	result = TPtr();
	RaiseRleError(88, L"unsupported run-length block operation");
}

int CRLEImageData::UnsupportedBlockQuery(const CRLEImageData*)
{
	RaiseRleError(112, L"unsupported run-length block query");
	return 0;
}
