#include "RleImage.h"

#include <ZObj/Memory.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace Barcodes_PAVO4 {

namespace {

[[noreturn]] void rleError(const wchar_t* what)
{
	ZObj::GenerateInternalError(0, what, L"Barcode/Common/RleImage", __FILE__, __LINE__, 0);
}

inline bool isEnd(TRunWord word)
{
	return word == RleLineEnd;
}

} // namespace

struct CRleImageAccess {
	static void SetBorder(CRLEImageData* image)
	{
		image->words()[0] = RleLineEnd;
		image->words()[image->RunWords + 1] = RleGuardWord;
	}
	static bool BorderIntact(const CRLEImageData* image)
	{
		return image->words()[0] == RleLineEnd && image->words()[image->RunWords + 1] == RleGuardWord;
	}
};

std::size_t CRLEImageData::headerSize()
{
	return (sizeof(CRLEImageData) + sizeof(TRunWord) - 1) / sizeof(TRunWord) * sizeof(TRunWord);
}

void* CRLEImageData::operator new(std::size_t size, int runWords)
{
	(void)size;
	if (runWords < 0 || runWords > INT_MAX / 4 - 16) {
		rleError(L"run-length image capacity out of range");
	}
	return ZObj::doAlloc(headerSize() + (static_cast<std::size_t>(runWords) + 2) * sizeof(TRunWord));
}

void CRLEImageData::operator delete(void* block)
{
	ZObj::doFree(block);
}

void CRLEImageData::operator delete(void* block, int)
{
	ZObj::doFree(block);
}

CRLEImageData::~CRLEImageData() = default;

CRLEImageData* CRLEImageData::Create(int runWords)
{
	CRLEImageData* image = new (runWords) CRLEImageData();
	image->RunWords = runWords;
	CRleImageAccess::SetBorder(image);
	return image;
}

CRLEImageHolder CRLEImageData::CreateWhite(int width, int height, int runWords)
{
	CRLEImageData* image = Create(std::max(runWords, height));
	image->Width = width;
	image->LineCount = height;
	std::fill(image->Runs(), image->Runs() + image->RunWords, RleLineEnd);
	return CRLEImageHolder(image);
}

CRLEImageData* CRLEImageData::Clone() const
{
	CRLEImageData* copy = Create(RunWords);
	copy->Width = Width;
	copy->LineCount = LineCount;
	std::memcpy(copy->Runs(), Runs(), static_cast<std::size_t>(RunWords) * sizeof(TRunWord));
	return copy;
}

CRLEImageData* CRLEImageData::Detach(CRLEImageHolder& holder)
{
	if (holder.IsNull()) {
		rleError(L"detach of an empty run-length image holder");
	}
	if (holder->RefCount() != 1) {
		holder = holder->Clone();
	}
	return holder.Ptr();
}

const TRunWord* CRLEImageData::Line(int index) const
{
	return SkipRleLines(Runs(), Runs() + RunWords, index);
}

int32 CRLEImageData::GetLineDataEnd() const
{
	if (LineCount <= 0) {
		return 0;
	}
	const TRunWord* end = SkipRleLines(Runs(), Runs() + RunWords, LineCount);
	return end == nullptr ? RunWords : static_cast<int32>(end - Runs());
}

bool CRLEImageData::IsValid() const
{
	if (!CRleImageAccess::BorderIntact(this) || Width < 1 || Width > RleMaxSize || LineCount < 1 ||
		LineCount > RleMaxSize || RunWords < LineCount || RefCount() < 1) {
		return false;
	}
	const TRunWord* word = Runs();
	const TRunWord* const end = Runs() + RunWords;
	for (int line = 0; line < LineCount; line++) {
		int previous = -1;
		for (;;) {
			if (word >= end) {
				return false;
			}
			const TRunWord run = *word++;
			if (isEnd(run)) {
				break;
			}
			const int start = RunStart(run);
			const int stop = RunEnd(run);
			if (start <= previous || stop <= start || stop > Width) {
				return false;
			}
			previous = stop;
		}
	}
	return true;
}

bool CRLEImageData::Equals(const CRLEImageData& other) const
{
	if (Width != other.Width || LineCount != other.LineCount) {
		return false;
	}
	const int used = GetLineDataEnd();
	return other.RunWords >= used &&
		   std::memcmp(Runs(), other.Runs(), static_cast<std::size_t>(used) * sizeof(TRunWord)) == 0;
}

uint32 CRLEImageData::Hash() const
{
	auto rotl5 = [](uint32 v) { return (v << 5) | (v >> 27); };
	uint32 h = 0;
	const TRunWord* word = Runs();
	for (int line = 0; line < LineCount; line++) {
		for (; !isEnd(*word); word++) {
			const uint32 start = static_cast<uint32>(RunStart(*word));
			const uint32 high = static_cast<uint32>(static_cast<int32>(*word) >> 16);
			const uint32 t = rotl5(h ^ start) ^ high;
			h = rotl5(t);
		}
		word++;
	}
	return h;
}

namespace {

typedef TRunWord* (*TLineCombiner)(const TRunWord*&, const TRunWord*&, TRunWord*);

CRLEImageHolder combine(const CRLEImageData& a, const CRLEImageData& b, TLineCombiner combiner)
{
	if (a.Width != b.Width || a.LineCount != b.LineCount) {
		rleError(L"run-length images of different sizes combined");
	}
	CRleImageWriter writer(a.Width, a.LineCount, a.RunWords + b.RunWords);
	const TRunWord* lineA = a.Runs();
	const TRunWord* lineB = b.Runs();
	for (int line = 0; line < a.LineCount; line++) {
		writer.Cursor() = combiner(lineA, lineB, writer.Cursor());
	}
	return writer.Finish();
}

} // namespace

CRLEImageHolder CRLEImageData::And(const CRLEImageData& a, const CRLEImageData& b)
{
	return combine(a, b, AndRleLines);
}

CRLEImageHolder CRLEImageData::Or(const CRLEImageData& a, const CRLEImageData& b)
{
	return combine(a, b, OrRleLines);
}

CRLEImageHolder CRLEImageData::Xor(const CRLEImageData& a, const CRLEImageData& b)
{
	return combine(a, b, XorRleLines);
}

int32 CRLEImageData::CountBlackPixels() const
{
	return CountBlackInColumns(Runs(), LineCount, 0, Width);
}

int32 CRLEImageData::CountBlackInRect(const CRect& rect) const
{
	if (rect.left < 0 || rect.left > rect.right || rect.right > Width || rect.top < 0 || rect.top > rect.bottom ||
		rect.bottom > LineCount) {
		rleError(L"rectangle outside the run-length image");
	}
	if (rect.IsEmpty()) {
		return 0;
	}
	return CountBlackInColumns(Line(rect.top), rect.bottom - rect.top, rect.left, rect.right);
}

const TRunWord* CRLEImageData::CountThinRuns(int maxLength, int& count, int& sum, int& usedWords) const
{
	if (maxLength < 0) {
		rleError(L"negative run length");
	}
	count = 0;
	sum = 0;
	const TRunWord* word = Runs();
	for (int line = 0; line < LineCount; line++) {
		for (; !isEnd(*word); word++) {
			const int length = RunEnd(*word) - RunStart(*word);
			if (length <= maxLength) {
				count++;
				sum += length;
			}
		}
		word++;
	}
	usedWords = static_cast<int>(word - Runs());
	return Runs();
}

namespace {

// The boundaries of one line as a toggle sequence: start0, end0, start1, ...
class CBoundaryCursor {
public:
	explicit CBoundaryCursor(const TRunWord* line) : word(line), atEnd(false) {}
	bool Done() const { return isEnd(*word); }
	int Value() const { return atEnd ? RunEnd(*word) : RunStart(*word); }
	// Black right of the current boundary when it is a start.
	bool IsStart() const { return !atEnd; }
	void Next()
	{
		if (atEnd) {
			word++;
		}
		atEnd = !atEnd;
	}
	const TRunWord* After() const { return word + 1; }

private:
	const TRunWord* word;
	bool atEnd;
};

const TRunWord WhiteLine[1] = {RleLineEnd};

} // namespace

void CRLEImageData::CountEdges(int& q1, int& q3d, int& perimeter) const
{
	q1 = 0;
	q3d = 0;
	perimeter = 0;
	int runs = 0;
	const TRunWord* previous = WhiteLine;
	const TRunWord* current = Runs();
	for (int y = 0; y <= LineCount; y++) {
		const TRunWord* line = y < LineCount ? current : WhiteLine;
		CBoundaryCursor a(previous);
		CBoundaryCursor b(line);
		bool blackA = false;
		bool blackB = false;
		while (!a.Done() || !b.Done()) {
			const int p = std::min(a.Done() ? INT_MAX : a.Value(), b.Done() ? INT_MAX : b.Value());
			const bool beforeA = blackA;
			const bool beforeB = blackB;
			if (!a.Done() && a.Value() == p) {
				blackA = a.IsStart();
				a.Next();
			}
			if (!b.Done() && b.Value() == p) {
				blackB = b.IsStart();
				if (b.IsStart()) {
					runs += y < LineCount ? 1 : 0;
				}
				b.Next();
			}
			const int black = beforeA + beforeB + blackA + blackB;
			if (black == 1) {
				q1++;
			} else if (black == 3) {
				q3d++;
			} else if (black == 2 && beforeA == blackB && beforeB == blackA && beforeA != beforeB) {
				q3d += 2;
			}
			if (blackA != blackB) {
				const int next = std::min(a.Done() ? INT_MAX : a.Value(), b.Done() ? INT_MAX : b.Value());
				perimeter += next - p;
			}
		}
		if (y < LineCount) {
			previous = current;
			current = SkipRleLines(current, Runs() + RunWords, 1);
		}
	}
	perimeter += 2 * runs;
}

bool CRLEImageData::IsBlack(int x, int y) const
{
	if (y < 0 || y >= LineCount) {
		return false;
	}
	for (const TRunWord* word = Line(y); !isEnd(*word); word++) {
		if (x < RunStart(*word)) {
			return false;
		}
		if (x < RunEnd(*word)) {
			return true;
		}
	}
	return false;
}

void CRLEImageData::AddWhiteFrame(CRLEImageHolder& holder, int top, int bottom, int left, int right)
{
	if (top < 0 || bottom < 0 || left < 0 || right < 0) {
		rleError(L"negative frame size");
	}
	const CRLEImageData& image = *holder;
	if (image.Width + left + right > RleMaxSize || image.LineCount + top + bottom > RleMaxSize) {
		rleError(L"framed run-length image too large");
	}
	CRleImageWriter writer(image.Width + left + right, image.LineCount + top + bottom,
						   image.GetLineDataEnd() + top + bottom);
	for (int i = 0; i < top; i++) {
		writer.EndLine();
	}
	writer.Cursor() = CopyRleLinesShifted(image.Runs(), writer.Cursor(), left, image.LineCount);
	for (int i = 0; i < bottom; i++) {
		writer.EndLine();
	}
	holder = writer.Finish();
}

int RoundHalfUp(int64 numerator, int64 denominator)
{
	if (denominator <= 0) {
		rleError(L"non-positive denominator");
	}
	const int64 shifted = numerator + denominator / 2;
	int64 q = shifted / denominator;
	if (shifted % denominator != 0 && shifted < 0) {
		q--;
	}
	return static_cast<int>(q);
}

int RoundHalfToZero(int64 numerator, int64 denominator)
{
	if (numerator < 0) {
		return RoundHalfUp(numerator, denominator);
	}
	// ceil((n - d/2) / d)
	const int64 shifted = numerator - denominator / 2;
	int64 q = shifted / denominator;
	if (shifted % denominator != 0 && shifted > 0) {
		q++;
	}
	return static_cast<int>(q);
}

// ---- Line helpers ----

const TRunWord* SkipRleLines(const TRunWord* first, const TRunWord* last, int n)
{
	const TRunWord* word = first;
	for (int found = 0; found < n; found++) {
		while (word < last && !isEnd(*word)) {
			word++;
		}
		if (word >= last) {
			return nullptr;
		}
		word++;
	}
	return word;
}

TRunWord* CopyRleLines(const TRunWord* src, TRunWord* dst, int n)
{
	for (int line = 0; line < n; line++) {
		TRunWord word;
		do {
			word = *src++;
			*dst++ = word;
		} while (!isEnd(word));
	}
	return dst;
}

TRunWord* CopyRleLinesShifted(const TRunWord* src, TRunWord* dst, int shift, int n)
{
	const uint32 delta = static_cast<uint32>(shift) * 0x10001u;
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*src); src++) {
			*dst++ = *src + delta;
		}
		*dst++ = *src++;
	}
	return dst;
}

TRunWord* ComplementRleLines(const TRunWord* src, TRunWord* dst, int width, int n)
{
	for (int line = 0; line < n; line++) {
		int x = 0;
		for (; !isEnd(*src); src++) {
			const int start = RunStart(*src);
			const int end = RunEnd(*src);
			if (start > x) {
				*dst++ = MakeRun(x, start);
			}
			x = end;
		}
		src++;
		if (x < width) {
			*dst++ = MakeRun(x, width);
		}
		*dst++ = RleLineEnd;
	}
	return dst;
}

TRunWord* MirrorRleLines(const TRunWord* src, TRunWord* dst, int width, int n)
{
	for (int line = 0; line < n; line++) {
		const TRunWord* end = src;
		while (!isEnd(*end)) {
			end++;
		}
		const int count = static_cast<int>(end - src);
		// In place the line is reversed by swapping ends, so the source is read before it is overwritten.
		for (int i = 0, j = count - 1; i <= j; i++, j--) {
			const TRunWord left = src[i];
			const TRunWord right = src[j];
			dst[i] = MakeRun(width - RunEnd(right), width - RunStart(right));
			dst[j] = MakeRun(width - RunEnd(left), width - RunStart(left));
		}
		dst[count] = RleLineEnd;
		dst += count + 1;
		src = end + 1;
	}
	return dst;
}

TRunWord* ClipRleLines(const TRunWord* src, int left, int right, TRunWord* dst, int shift, int n)
{
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*src); src++) {
			const int start = std::max(RunStart(*src), left);
			const int end = std::min(RunEnd(*src), right);
			if (start < end) {
				*dst++ = MakeRun(start + shift, end + shift);
			}
		}
		src++;
		*dst++ = RleLineEnd;
	}
	return dst;
}

TRunWord* AndRleLines(const TRunWord*& a, const TRunWord*& b, TRunWord* dst)
{
	while (!isEnd(*a) && !isEnd(*b)) {
		const int start = std::max(RunStart(*a), RunStart(*b));
		const int end = std::min(RunEnd(*a), RunEnd(*b));
		if (start < end) {
			*dst++ = MakeRun(start, end);
		}
		if (RunEnd(*a) < RunEnd(*b)) {
			a++;
		} else {
			b++;
		}
	}
	while (!isEnd(*a)) {
		a++;
	}
	while (!isEnd(*b)) {
		b++;
	}
	a++;
	b++;
	*dst++ = RleLineEnd;
	return dst;
}

TRunWord* OrRleLines(const TRunWord*& a, const TRunWord*& b, TRunWord* dst)
{
	int start = 0;
	int end = -1;
	bool open = false;
	while (!isEnd(*a) || !isEnd(*b)) {
		const TRunWord* next;
		if (isEnd(*b) || (!isEnd(*a) && RunStart(*a) <= RunStart(*b))) {
			next = a++;
		} else {
			next = b++;
		}
		if (open && RunStart(*next) <= end) {
			end = std::max(end, RunEnd(*next));
			continue;
		}
		if (open) {
			*dst++ = MakeRun(start, end);
		}
		start = RunStart(*next);
		end = RunEnd(*next);
		open = true;
	}
	if (open) {
		*dst++ = MakeRun(start, end);
	}
	a++;
	b++;
	*dst++ = RleLineEnd;
	return dst;
}

TRunWord* XorRleLines(const TRunWord*& a, const TRunWord*& b, TRunWord* dst)
{
	CBoundaryCursor ca(a);
	CBoundaryCursor cb(b);
	int pending = -1;
	auto emit = [&](int value) {
		if (pending < 0) {
			pending = value;
		} else {
			*dst++ = MakeRun(pending, value);
			pending = -1;
		}
	};
	while (!ca.Done() || !cb.Done()) {
		if (cb.Done() || (!ca.Done() && ca.Value() < cb.Value())) {
			emit(ca.Value());
			ca.Next();
		} else if (ca.Done() || cb.Value() < ca.Value()) {
			emit(cb.Value());
			cb.Next();
		} else {
			ca.Next();
			cb.Next();
		}
	}
	a = ca.After();
	b = cb.After();
	*dst++ = RleLineEnd;
	return dst;
}

TRunWord* DoubleRleCoordinates(const TRunWord* src, TRunWord* dst, int n)
{
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*src); src++) {
			*dst++ = MakeRun(2 * RunStart(*src), 2 * RunEnd(*src));
		}
		*dst++ = *src++;
	}
	return dst;
}

TRunWord* MapRleCoordinates(const TRunWord* src, TRunWord* dst, const int32* table, int n)
{
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*src); src++) {
			*dst++ = MakeRun(table[RunStart(*src)], table[RunEnd(*src)]);
		}
		*dst++ = *src++;
	}
	return dst;
}

TRunWord* HalveRleCoordinatesInner(const TRunWord* src, TRunWord* dst, int n)
{
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*src); src++) {
			const int start = (RunStart(*src) + 1) / 2;
			const int end = RunEnd(*src) / 2;
			if (start < end) {
				*dst++ = MakeRun(start, end);
			}
		}
		*dst++ = *src++;
	}
	return dst;
}

TRunWord* HalveRleCoordinatesOuter(const TRunWord* src, TRunWord* dst, int n)
{
	for (int line = 0; line < n; line++) {
		TRunWord* lineStart = dst;
		for (; !isEnd(*src); src++) {
			const int start = RunStart(*src) / 2;
			const int end = (RunEnd(*src) + 1) / 2;
			if (dst > lineStart && start <= RunEnd(dst[-1])) {
				dst[-1] = MakeRun(RunStart(dst[-1]), std::max(end, RunEnd(dst[-1])));
			} else {
				*dst++ = MakeRun(start, end);
			}
		}
		*dst++ = *src++;
	}
	return dst;
}

TRunWord* MergeRleLinePairHalved(const TRunWord*& a, const TRunWord*& b, TRunWord* dst)
{
	TRunWord* lineStart = dst;
	while (!isEnd(*a) || !isEnd(*b)) {
		// One run of the union, noting whether both lines start (end) exactly at its ends.
		bool fromA = isEnd(*b) || (!isEnd(*a) && RunStart(*a) <= RunStart(*b));
		const int start = fromA ? RunStart(*a) : RunStart(*b);
		const bool bothStart = !isEnd(*a) && !isEnd(*b) && RunStart(*a) == RunStart(*b);
		int end = start;
		bool endA = false;
		bool endB = false;
		for (;;) {
			bool grew = false;
			if (!isEnd(*a) && RunStart(*a) <= end) {
				if (RunEnd(*a) > end) {
					end = RunEnd(*a);
					endB = false;
				}
				endA = RunEnd(*a) == end;
				a++;
				grew = true;
			}
			if (!isEnd(*b) && RunStart(*b) <= end) {
				if (RunEnd(*b) > end) {
					end = RunEnd(*b);
					endA = false;
				}
				endB = RunEnd(*b) == end;
				b++;
				grew = true;
			}
			if (!grew) {
				break;
			}
		}
		const int halfStart = bothStart ? start / 2 : (start + 1) / 2;
		const int halfEnd = endA && endB ? (end + 1) / 2 : end / 2;
		if (halfStart >= halfEnd) {
			continue;
		}
		if (dst > lineStart && halfStart <= RunEnd(dst[-1])) {
			dst[-1] = MakeRun(RunStart(dst[-1]), std::max(halfEnd, RunEnd(dst[-1])));
		} else {
			*dst++ = MakeRun(halfStart, halfEnd);
		}
	}
	a++;
	b++;
	*dst++ = RleLineEnd;
	return dst;
}

TRunWord* KeepRunsLongerThan(const TRunWord* src, TRunWord* dst, int length, int n)
{
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*src); src++) {
			if (RunEnd(*src) - RunStart(*src) > length) {
				*dst++ = *src;
			}
		}
		*dst++ = *src++;
	}
	return dst;
}

TRunWord* CloseRleGaps(const TRunWord* src, TRunWord* dst, int length, int n)
{
	for (int line = 0; line < n; line++) {
		TRunWord* lineStart = dst;
		for (; !isEnd(*src); src++) {
			if (dst > lineStart && RunStart(*src) - RunEnd(dst[-1]) <= length) {
				dst[-1] = MakeRun(RunStart(dst[-1]), RunEnd(*src));
			} else {
				*dst++ = *src;
			}
		}
		*dst++ = *src++;
	}
	return dst;
}

TRunWord* ExtendRunEnds(const TRunWord* src, TRunWord* dst, int amount, int n)
{
	for (int line = 0; line < n; line++) {
		TRunWord* lineStart = dst;
		for (; !isEnd(*src); src++) {
			if (dst > lineStart && RunStart(*src) <= RunEnd(dst[-1])) {
				dst[-1] = MakeRun(RunStart(dst[-1]), RunEnd(*src) + amount);
			} else {
				*dst++ = MakeRun(RunStart(*src), RunEnd(*src) + amount);
			}
		}
		*dst++ = *src++;
	}
	return dst;
}

TRunWord* ExtendRunEndsCapped(const TRunWord* src, TRunWord* dst, int amount, int n)
{
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*src); src++) {
			int end = RunEnd(*src) + amount;
			if (!isEnd(src[1])) {
				end = std::min(end, RunStart(src[1]) - 1);
			}
			*dst++ = MakeRun(RunStart(*src), end);
		}
		*dst++ = *src++;
	}
	return dst;
}

TRunWord* ShortenLongRuns(const TRunWord* src, TRunWord* dst, int amount, int n)
{
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*src); src++) {
			if (RunEnd(*src) - RunStart(*src) > amount) {
				*dst++ = MakeRun(RunStart(*src), RunEnd(*src) - amount);
			}
		}
		*dst++ = *src++;
	}
	return dst;
}

TRunWord* ShortenRunEnds(const TRunWord* src, TRunWord* dst, int amount, int n)
{
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*src); src++) {
			*dst++ = MakeRun(RunStart(*src), std::max(RunEnd(*src) - amount, RunStart(*src) + 1));
		}
		*dst++ = *src++;
	}
	return dst;
}

const TRunWord* CountCoverage(const TRunWord* lines, ZObj::int16* counters, int count, int n, int endOffset)
{
	std::fill(counters, counters + count, static_cast<ZObj::int16>(0));
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*lines); lines++) {
			const int start = RunStart(*lines);
			const int end = RunEnd(*lines) + endOffset;
			if (start < count) {
				counters[start]++;
			}
			if (end < count) {
				counters[end]--;
			}
		}
		lines++;
	}
	int sum = 0;
	for (int i = 0; i < count; i++) {
		sum += counters[i];
		counters[i] = static_cast<ZObj::int16>(sum);
	}
	return lines;
}

void CountColumnRuns(const TRunWord* lines, int32* counts, int width, int n)
{
	std::vector<int32> delta(static_cast<std::size_t>(width) + 1, 0);
	std::vector<TRunWord> xorLine(static_cast<std::size_t>(width) + 2);
	const TRunWord* previous = WhiteLine;
	const TRunWord* current = lines;
	for (int y = 0; y <= n; y++) {
		const TRunWord* a = previous;
		const TRunWord* b = y < n ? current : WhiteLine;
		XorRleLines(a, b, xorLine.data());
		// The walk left b on the line after the current one.
		const TRunWord* next = b;
		for (const TRunWord* w = xorLine.data(); !isEnd(*w); w++) {
			delta[RunStart(*w)]++;
			delta[RunEnd(*w)]--;
		}
		previous = current;
		current = next;
	}
	int32 sum = 0;
	for (int x = 0; x < width; x++) {
		sum += delta[x];
		counts[x] = sum / 2;
	}
}

void ComputeLineProfiles(const TRunWord* lines, CRleLineProfile* records, int width, int n)
{
	for (int line = 0; line < n; line++) {
		CRleLineProfile& record = records[line];
		if (isEnd(*lines)) {
			record = {width, width, 0, 0};
			lines++;
			continue;
		}
		record.LeftMargin = RunStart(*lines);
		record.RunCount = 0;
		record.BlackLength = 0;
		int lastEnd = 0;
		for (; !isEnd(*lines); lines++) {
			record.RunCount++;
			record.BlackLength += RunEnd(*lines) - RunStart(*lines);
			lastEnd = RunEnd(*lines);
		}
		record.RightMargin = width - lastEnd;
		lines++;
	}
	if (n > 2) {
		int before = 0;
		for (int line = 0; line < n; line++) {
			const int value = records[line].RunCount;
			const int after = line + 1 < n ? records[line + 1].RunCount : 0;
			if (value < before && value < after) {
				records[line].RunCount = std::min(before, after);
			} else if (value > before && value > after) {
				records[line].RunCount = std::max(before, after);
			}
			before = value;
		}
	}
}

void MeasureRleMargins(const TRunWord* lines, int& top, int& bottom, int& minLeft, int& maxRight, int n)
{
	top = 0;
	bottom = 0;
	minLeft = 0x7FFFFFFF;
	maxRight = 0;
	int lastBlack = -1;
	bool anyBlack = false;
	for (int line = 0; line < n; line++) {
		if (!isEnd(*lines)) {
			if (!anyBlack) {
				top = line;
				anyBlack = true;
			}
			lastBlack = line;
			minLeft = std::min(minLeft, RunStart(*lines));
			while (!isEnd(*lines)) {
				lines++;
			}
			maxRight = std::max(maxRight, RunEnd(lines[-1]));
		}
		lines++;
	}
	if (!anyBlack) {
		top = n;
		return;
	}
	bottom = n - 1 - lastBlack;
}

int32 CountBlackInColumns(const TRunWord* lines, int n, int left, int right)
{
	int runs = 0;
	int sum = 0;
	CountBlackInSpan(lines, left, right, runs, sum, n);
	return sum;
}

int32 CountBlackInSpan(const TRunWord* lines, int left, int right, int& runs, int& sum, int n)
{
	runs = 0;
	sum = 0;
	if (left >= right) {
		return 0;
	}
	for (int line = 0; line < n; line++) {
		for (; !isEnd(*lines); lines++) {
			const int start = std::max(RunStart(*lines), left);
			const int end = std::min(RunEnd(*lines), right);
			if (start < end) {
				runs++;
				sum += end - start;
			}
		}
		lines++;
	}
	return sum;
}

const TRunWord* CountRleLines(const TRunWord* first, const TRunWord* last, int& count)
{
	count = 0;
	const TRunWord* after = first;
	for (const TRunWord* word = first; word < last; word++) {
		if (isEnd(*word)) {
			count++;
			after = word + 1;
		}
	}
	return after;
}

bool AreRleLinesValid(const TRunWord* lines, int width, int n)
{
	if (n == 0) {
		return true;
	}
	if (n > RleMaxSize || width < 1 || width > RleMaxSize) {
		return false;
	}
	for (int line = 0; line < n; line++) {
		int previous = -1;
		for (; !isEnd(*lines); lines++) {
			const int start = RunStart(*lines);
			const int end = RunEnd(*lines);
			if (start <= previous || end <= start || end > width) {
				return false;
			}
			previous = end;
		}
		lines++;
	}
	return true;
}

CRleImageWriter::CRleImageWriter(int width, int height, int capacity)
{
	CRLEImageData* created = CRLEImageData::Create(std::max(capacity, height));
	created->Width = width;
	created->LineCount = height;
	image = created;
	cursor = created->Runs();
}

CRLEImageHolder CRleImageWriter::Finish()
{
	if (cursor > image->Runs() + image->RunWords) {
		rleError(L"run-length image writer overran its capacity");
	}
	// Spare words are kept as terminators so that a walk past the used lines stays inside the block.
	std::fill(cursor, image->Runs() + image->RunWords, RleLineEnd);
	CRLEImageHolder result = image;
	image.Release();
	return result;
}

} // namespace Barcodes_PAVO4
