// Region representation: construction, copying, comparison, rectangles, stored form and row lines.

#include "RegionBuild.h"

#include <ZObj/Archive.h>

#include <algorithm>
#include <cstdlib>

namespace Rgn {

// ---- cached run-length line -------------------------------------------------------------------------

CRegion::CLineCache::~CLineCache()
{
	if (data != inlineData) {
		std::free(data);
	}
}

void CRegion::CLineCache::grow(int needed)
{
	const int step = std::max(needed - capacity, std::max(capacity / 2, 2));
	const int newCapacity = capacity + step;
	Image::CRleStroke* newData =
		static_cast<Image::CRleStroke*>(std::malloc(static_cast<std::size_t>(newCapacity) * sizeof(Image::CRleStroke)));
	if (newData == nullptr) {
		ZObj::ThrowMemoryException();
	}
	std::memcpy(newData, data, static_cast<std::size_t>(size) * sizeof(Image::CRleStroke));
	if (data != inlineData) {
		std::free(data);
	}
	data = newData;
	capacity = newCapacity;
}

void CRegion::CLineCache::Add(const Image::CRleStroke& stroke)
{
	if (size == capacity) {
		grow(size + 1);
	}
	data[size++] = stroke;
}

void CRegion::CLineCache::CopyFrom(const CLineCache& other)
{
	if (other.size > capacity) {
		size = 0;
		grow(other.size);
	}
	std::memcpy(data, other.data, static_cast<std::size_t>(other.size) * sizeof(Image::CRleStroke));
	size = other.size;
}

void CRegion::CLineCache::Swap(CLineCache& other) noexcept
{
	// Inline contents cannot change hands by pointer: move them through a small copy.
	Image::CRleStroke mine[InlineSize];
	std::memcpy(mine, inlineData, sizeof(mine));
	const bool mineInline = data == inlineData;
	const bool otherInline = other.data == other.inlineData;
	std::memcpy(inlineData, other.inlineData, sizeof(mine));
	std::memcpy(other.inlineData, mine, sizeof(mine));
	Image::CRleStroke* otherData = other.data;
	other.data = mineInline ? other.inlineData : data;
	data = otherInline ? inlineData : otherData;
	std::swap(size, other.size);
	std::swap(capacity, other.capacity);
}

// ---- construction and copying -----------------------------------------------------------------------

void CRegion::initEmpty()
{
	index.DeleteAll();
	strokes.DeleteAll();
	CBandEntry first;
	first.Row = MinRow;
	first.FirstStroke = 0;
	index.Add(first);
	strokes.Add(TerminatorStroke());
	CBandEntry end;
	end.Row = MaxRow;
	end.FirstStroke = 1;
	index.Add(end);
}

CRegion::CRegion() : boxValid(false), areaValid(false), area(0), lineBand(0)
{
	initEmpty();
}

CRegion::CRegion(const CRegion& other) : boxValid(false), areaValid(false), area(0), lineBand(0)
{
	index.SetBufferSize(other.index.Size());
	index.AddArray(other.index);
	strokes.SetBufferSize(other.strokes.Size());
	strokes.AddArray(other.strokes);
}

CRegion::CRegion(CRegion&& other) noexcept
	: boxValid(false), areaValid(false), area(0), index(std::move(other.index)), strokes(std::move(other.strokes)),
	  lineBand(other.lineBand)
{
	line.Swap(other.line);
	other.initEmpty();
	other.changed();
}

CRegion& CRegion::operator=(const CRegion& other)
{
	if (this != &other) {
		// Copies go into the existing buffers when they are large enough.
		index.DeleteAll();
		index.AddArray(other.index);
		strokes.DeleteAll();
		strokes.AddArray(other.strokes);
		lineBand = other.lineBand;
		line.CopyFrom(other.line);
	}
	boxValid = false;
	areaValid = false;
	return *this;
}

CRegion& CRegion::operator=(CRegion&& other) noexcept
{
	if (this != &other) {
		index = std::move(other.index);
		strokes = std::move(other.strokes);
		lineBand = other.lineBand;
		line.Swap(other.line);
		other.initEmpty();
		other.changed();
	}
	boxValid = false;
	areaValid = false;
	return *this;
}

CRegion::~CRegion() {}

void CRegion::takeArrays(TIndex& newIndex, TStrokes& newStrokes)
{
	index = std::move(newIndex);
	strokes = std::move(newStrokes);
	changed();
}

void CRegion::SetEmpty()
{
	initEmpty();
	changed();
}

void CRegion::appendRect(const ZObj::CRect& rect, int32 firstRow)
{
	const bool empty = rect.left >= rect.right || rect.top >= rect.bottom;
	CRegionBuilder builder;
	builder.Index = std::move(index);
	builder.Strokes = std::move(strokes);
	if (empty || rect.top > firstRow) {
		builder.AddEmptyBand(firstRow);
	}
	if (!empty) {
		CStroke pattern[2] = {MakeStroke(rect.left, rect.right), TerminatorStroke()};
		builder.AddBand(rect.top, pattern, 2);
		if (rect.bottom != MaxRow) {
			builder.AddEmptyBand(rect.bottom);
		}
	}
	builder.Finish();
	takeArrays(builder.Index, builder.Strokes);
}

void CRegion::SetRect(const ZObj::CRect& rect)
{
	index.DeleteAll();
	strokes.DeleteAll();
	appendRect(rect, MinRow);
}

// ---- rectangle sweep --------------------------------------------------------------------------------

namespace {

struct CRectEvent {
	int32 Row;
	ZObj::CRect Rect;
	bool Open;
};

inline bool rectLess(const ZObj::CRect& a, const ZObj::CRect& b)
{
	if (a.left != b.left) {
		return a.left < b.left;
	}
	if (a.right != b.right) {
		return a.right < b.right;
	}
	if (a.top != b.top) {
		return a.top < b.top;
	}
	return a.bottom < b.bottom;
}

inline bool sameRect(const ZObj::CRect& a, const ZObj::CRect& b)
{
	return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

inline bool eventLess(const CRectEvent& a, const CRectEvent& b)
{
	if (a.Row != b.Row) {
		return a.Row < b.Row;
	}
	return rectLess(a.Rect, b.Rect);
}

} // namespace

void CRegion::SetFromRects(const ZObj::CArray<ZObj::CRect>& rects)
{
	SetFromRects(rects.GetPtr(), rects.Size());
}

void CRegion::SetFromRects(const ZObj::CRect* rects, int count)
{
	// open and close events of the non-empty rectangles.
	ZObj::CArray<CRectEvent> events;
	events.SetBufferSize(2 * count);
	for (int i = 0; i < count; i++) {
		const ZObj::CRect& r = rects[i];
		if (r.left < r.right && r.top < r.bottom) {
			events.Add(CRectEvent{r.top, r, true});
			events.Add(CRectEvent{r.bottom, r, false});
		}
	}
	// order by (row, left, right, top, bottom) unless already ordered.
	if (!std::is_sorted(events.begin(), events.end(), eventLess)) {
		std::sort(events.begin(), events.end(), eventLess);
	}
	CRegionBuilder builder;
	// An empty band from the top of the plane to the first event.
	if (events.IsEmpty() || events[0].Row != MinRow) {
		builder.AddEmptyBand(MinRow);
	}
	// the active rectangles in (left, right, top, bottom) order; one band per event row.
	ZObj::CArray<ZObj::CRect> active;
	const CRectEvent* e = events.GetPtr();
	const int eventCount = events.Size();
	for (int i = 0; i < eventCount;) {
		const int32 row = e[i].Row;
		for (; i < eventCount && e[i].Row == row; i++) {
			const ZObj::CRect& r = e[i].Rect;
			ZObj::CRect* begin = active.begin();
			ZObj::CRect* end = active.end();
			if (e[i].Open) {
				ZObj::CRect* at = std::upper_bound(begin, end, r, rectLess);
				active.InsertAt(static_cast<int>(at - begin), r);
			} else {
				ZObj::CRect* at = std::lower_bound(begin, end, r, rectLess);
				if (at == end || !sameRect(*at, r)) {
					RaiseRegionError(ErrEventList, L"rectangle to close is not open");
				}
				active.DeleteAt(static_cast<int>(at - begin));
			}
		}
		if (i == eventCount) {
			break;
		}
		const int position = builder.Reserve(active.Size() + 1);
		CStroke* out = builder.At(position);
		int n = 0;
		for (const ZObj::CRect& r : active) {
			if (n > 0 && r.left <= out[n - 1].End) {
				if (r.right > out[n - 1].End) {
					out[n - 1].End = r.right;
				}
			} else {
				out[n++] = MakeStroke(r.left, r.right);
			}
		}
		out[n++] = TerminatorStroke();
		builder.Commit(row, position, n);
	}
	// An empty band after the last event, to the bottom of the plane.
	if (eventCount > 0 && e[eventCount - 1].Row != MaxRow) {
		builder.AddEmptyBand(e[eventCount - 1].Row);
	}
	builder.Finish();
	takeArrays(builder.Index, builder.Strokes);
}

// ---- builders from bit rows and run-length lines ----------------------------------------------------

namespace {

// The first set bit at or after `bit`, or -1.
int nextSetBit(const ZObj::uint32* words, int wordCount, int bit)
{
	int w = bit >> 5;
	if (w >= wordCount) {
		return -1;
	}
	ZObj::uint32 word = words[w] & (~0u << (bit & 31));
	while (word == 0) {
		if (++w >= wordCount) {
			return -1;
		}
		word = words[w];
	}
	return (w << 5) + __builtin_ctz(word);
}

// The first clear bit at or after `bit` (the row's bit length when every later bit is set). Whole words of
// ones are passed at once.
int nextClearBit(const ZObj::uint32* words, int wordCount, int bit)
{
	int w = bit >> 5;
	if (w >= wordCount) {
		return bit;
	}
	ZObj::uint32 word = ~words[w] & (~0u << (bit & 31));
	while (word == 0) {
		if (++w >= wordCount) {
			return wordCount << 5;
		}
		word = ~words[w];
	}
	return (w << 5) + __builtin_ctz(word);
}

bool sameBitRows(const ZObj::CDynamicBitSetBase& a, const ZObj::CDynamicBitSetBase& b)
{
	const int common = std::min(a.GetWordCount(), b.GetWordCount());
	const ZObj::uint32* wa = a.GetWords();
	const ZObj::uint32* wb = b.GetWords();
	if (std::memcmp(wa, wb, static_cast<std::size_t>(common) * sizeof(ZObj::uint32)) != 0) {
		return false;
	}
	const ZObj::CDynamicBitSetBase& longer = a.GetWordCount() > common ? a : b;
	for (int i = common; i < longer.GetWordCount(); i++) {
		if (longer.GetWords()[i] != 0) {
			return false;
		}
	}
	return true;
}

} // namespace

void CRegion::BuildFromBitRows(const ZObj::CArray<TBitRow>& rows, const ZObj::CPoint& offset)
{
	CRegionBuilder builder;
	builder.AddEmptyBand(MinRow);
	TBitRow empty;
	const ZObj::CDynamicBitSetBase* previous = &empty;
	const int rowCount = rows.Size();
	for (int k = 0; k < rowCount; k++) {
		const TBitRow& row = rows[k];
		if (sameBitRows(row, *previous)) {
			continue;
		}
		previous = &row;
		const ZObj::uint32* words = row.GetWords();
		const int wordCount = row.GetWordCount();
		const int position = builder.Reserve(0);
		int n = 0;
		for (int first = nextSetBit(words, wordCount, 0); first >= 0;) {
			const int end = nextClearBit(words, wordCount, first);
			builder.Strokes.Add(MakeStroke(WrapAdd(offset.x, first), WrapAdd(offset.x, end)));
			n++;
			first = nextSetBit(words, wordCount, end);
		}
		builder.Strokes.Add(TerminatorStroke());
		builder.Commit(WrapAdd(offset.y, k), position, n + 1);
	}
	if (rowCount > 0 && !rows[rowCount - 1].IsEmpty()) {
		builder.AddEmptyBand(WrapAdd(offset.y, rowCount));
	}
	builder.Finish();
	takeArrays(builder.Index, builder.Strokes);
}

void CRegion::BuildFromRleLines(const Image::CRleStroke* lines, int count, const ZObj::CPoint& offset)
{
	if (lines == nullptr) {
		RaiseRegionError(ErrNullRleLines, L"null run-length lines");
	}
	if (count < 1) {
		RaiseRegionError(ErrNoRleLines, L"no run-length lines");
	}
	CRegionBuilder builder;
	builder.AddEmptyBand(MinRow);
	const Image::CRleStroke* previous = Image::EmptyRleLine();
	const Image::CRleStroke* current = lines;
	bool lastEmpty = true;
	for (int k = 0; k < count; k++) {
		int length = 0;
		while (!Image::IsRleTerminator(current[length])) {
			length++;
		}
		lastEmpty = length == 0;
		bool same = true;
		for (int i = 0; i <= length; i++) {
			if (previous[i].Start != current[i].Start || previous[i].End != current[i].End) {
				same = false;
				break;
			}
		}
		if (!same) {
			const int position = builder.Reserve(length + 1);
			CStroke* out = builder.At(position);
			for (int i = 0; i < length; i++) {
				out[i] = MakeStroke(WrapAdd(current[i].Start, offset.x), WrapAdd(current[i].End, offset.x));
			}
			out[length] = TerminatorStroke();
			builder.Commit(WrapAdd(offset.y, k), position, length + 1);
			previous = current;
		}
		current += length + 1;
	}
	if (!lastEmpty) {
		builder.AddEmptyBand(WrapAdd(offset.y, count));
	}
	builder.Finish();
	takeArrays(builder.Index, builder.Strokes);
}

int CRegion::findBand(int32 y) const
{
	// The last entry whose row is <= y; the end entry counts, so y = MaxRow finds it.
	const CBandEntry* bands = index.GetPtr();
	int low = 0;
	int high = index.Size() - 1;
	while (low < high) {
		const int middle = (low + high + 1) / 2;
		if (bands[middle].Row <= y) {
			low = middle;
		} else {
			high = middle - 1;
		}
	}
	return low;
}

void CRegion::SetRleLine(const Image::CRleStroke* line, int32 y, int32 height)
{
	ZOBJ_ASSERT(line != nullptr && height >= 1 && static_cast<int64>(y) + height <= MaxRow);
	int length = 0;
	while (!Image::IsRleTerminator(line[length])) {
		length++;
	}
	const int32 after = y + height;
	const int lastBand = index.Size() - 2;
	CRegionBuilder builder;
	auto addLine = [&]() {
		const int position = builder.Reserve(length + 1);
		CStroke* out = builder.At(position);
		for (int i = 0; i < length; i++) {
			out[i] = MakeStroke(line[i].Start, line[i].End);
		}
		out[length] = TerminatorStroke();
		builder.Commit(y, position, length + 1);
	};
	if (index[lastBand].Row == y && isBandEmpty(lastBand) && lastBand > 0) {
		// Fast path: rows painted top to bottom extend the region at its end.
		builder.Index = std::move(index);
		builder.Strokes = std::move(strokes);
		builder.Strokes.DeleteLast();
		builder.Index.DeleteAt(builder.Index.Size() - 2, 2);
		addLine();
		if (after != MaxRow) {
			builder.AddEmptyBand(after);
		}
	} else {
		const int bandCount = index.Size() - 1;
		int band = 0;
		for (; band < bandCount && index[band].Row < y; band++) {
			builder.AddBand(index[band].Row, pattern(band), patternSize(band));
		}
		addLine();
		if (after != MaxRow) {
			const int holder = findBand(after);
			builder.AddBand(after, pattern(holder), patternSize(holder));
			for (int k = holder + 1; k < bandCount; k++) {
				builder.AddBand(index[k].Row, pattern(k), patternSize(k));
			}
		}
	}
	builder.Finish();
	takeArrays(builder.Index, builder.Strokes);
}

// ---- comparison, validity, rectangles ---------------------------------------------------------------

bool CRegion::IsEqual(const CRegion& other) const
{
	if (index.Size() != other.index.Size() || strokes.Size() != other.strokes.Size()) {
		return false;
	}
	return std::memcmp(index.GetPtr(), other.index.GetPtr(), index.Size() * sizeof(CBandEntry)) == 0 &&
		   std::memcmp(strokes.GetPtr(), other.strokes.GetPtr(), strokes.Size() * sizeof(CStroke)) == 0;
}

bool CRegion::IsValid() const
{
	const int n = index.Size();
	if (n < 2 || index[0].Row != MinRow || index[0].FirstStroke != 0 || index[n - 1].Row != MaxRow ||
		index[n - 1].FirstStroke != strokes.Size()) {
		return false;
	}
	for (int k = 0; k + 1 < n; k++) {
		if (index[k].Row >= index[k + 1].Row) {
			return false;
		}
		const int first = index[k].FirstStroke;
		const int next = index[k + 1].FirstStroke;
		if (next - first < 1) {
			return false;
		}
		for (int i = first; i < next - 1; i++) {
			if (IsTerminator(strokes[i]) || strokes[i].Start >= strokes[i].End) {
				return false;
			}
			if (i > first && strokes[i].Start <= strokes[i - 1].End) {
				return false;
			}
		}
		if (!IsTerminator(strokes[next - 1]) || strokes[next - 1].Start != MaxRow) {
			return false;
		}
		if (k + 2 < n) {
			const int following = index[k + 2].FirstStroke;
			if (following - next == next - first &&
				std::memcmp(&strokes[first], strokes.GetPtr() + next, (next - first) * sizeof(CStroke)) == 0) {
				return false;
			}
		}
	}
	return true;
}

void CRegion::GetRects(ZObj::CArray<ZObj::CRect>& rects) const
{
	rects.DeleteAll();
	const CBandEntry* bands = index.GetPtr();
	const CStroke* s = strokes.GetPtr();
	for (int k = 0; k + 1 < index.Size(); k++) {
		for (int i = bands[k].FirstStroke; !IsTerminator(s[i]); i++) {
			rects.Add(ZObj::CRect(s[i].Start, bands[k].Row, s[i].End, bands[k + 1].Row));
		}
	}
}

const Image::CRleStroke* CRegion::GetRleLine(int32 y)
{
	const int band = findBand(y);
	if (line.Size() > 0 && lineBand == band) {
		return line.Data();
	}
	lineBand = band;
	line.Clear();
	if (band < index.Size() - 1) {
		for (const CStroke* s = pattern(band); !IsTerminator(*s); s++) {
			if (s->Start < 0 || s->End > Image::RleMaxWidth) {
				// A partly filled line has no terminator: it must not be served from the cache later.
				line.Clear();
				RaiseRegionError(ErrRleLineRange, L"stroke outside the 16-bit line range 0..32766");
			}
			line.Add(Image::MakeRleStroke(s->Start, s->End));
		}
	}
	line.Add(Image::RleTerminator());
	return line.Data();
}

void CRegion::Serialize(ZObj::CArchive& archive)
{
	ZObj::CArray<ZObj::CRect> rects;
	if (archive.IsStoring()) {
		GetRects(rects);
		archive << rects;
		return;
	}
	// The archive's array reader refuses counts that the remaining bytes cannot hold.
	archive >> rects;
	for (const ZObj::CRect& r : rects) {
		if (r.right < r.left || r.bottom < r.top) {
			ZObj::GenerateCheck(ZObj::MsgBadArchive(), archive.GetName().Ptr());
		}
	}
	SetFromRects(rects);
}

} // namespace Rgn
