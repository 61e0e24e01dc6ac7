#pragma once
// Shared steps of the region code: raising its errors and appending canonical bands to new arrays.

#include "../Region.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstring>

namespace Rgn {

// Errors of the region code carry this module's source name and a fixed number per condition.
const char* const RegionSource = "Image/Libraries/ImageStructs/src/RegionN";
const int ErrBitRunStart = 22;
const int ErrNullRleLines = 526;
const int ErrNoRleLines = 527;
const int ErrEventList = 630;
const int ErrUnboundedArea = 1272;
const int ErrShapeIndex = 1347;
const int ErrNoStrokes = 1787;
const int ErrRowConnectors = 1981;
const int ErrRleLineRange = 2021;

[[noreturn]] inline void RaiseRegionError(int line, const wchar_t* text)
{
	ZObj::GenerateInternalError(0, text, L"", RegionSource, line, 0);
}

// Wrapping arithmetic: coordinates are the caller's to keep in range, and a wrap must not be undefined.
inline int32 WrapAdd(int32 a, int32 b)
{
	return static_cast<int32>(static_cast<ZObj::uint32>(a) + static_cast<ZObj::uint32>(b));
}
inline int32 ClampToInt32(int64 value)
{
	return value < MinRow ? MinRow : (value > MaxRow ? MaxRow : static_cast<int32>(value));
}
inline int64 FloorDiv(int64 value, int64 divisor)
{
	int64 q = value / divisor;
	if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) {
		q--;
	}
	return q;
}

// Number of strokes of a pattern, terminator included.
inline int PatternLength(const CStroke* pattern)
{
	int n = 0;
	while (!IsTerminator(pattern[n])) {
		n++;
	}
	return n + 1;
}

// One pair of bands of two regions: their patterns, the rows both cover, and the strokes each pattern
// holds (terminator included).
struct CBandPair {
	const CStroke* A;
	const CStroke* B;
	int32 Top;
	int32 Bottom;
	int LengthA;
	int LengthB;
};

// Walks the band pairs of two regions in row order; calls visit(pair) for every pair and stops early when
// it returns false. Returns false when stopped.
template <class TVisit> bool WalkBandPairs(const CRegion& a, const CRegion& b, TVisit visit)
{
	const CBandEntry* ia = a.Bands();
	const CBandEntry* ib = b.Bands();
	int i = 0;
	int j = 0;
	for (;;) {
		const int32 ra = ia[i + 1].Row;
		const int32 rb = ib[j + 1].Row;
		const CBandPair pair = {a.Strokes() + ia[i].FirstStroke,
								b.Strokes() + ib[j].FirstStroke,
								std::max(ia[i].Row, ib[j].Row),
								std::min(ra, rb),
								ia[i + 1].FirstStroke - ia[i].FirstStroke,
								ib[j + 1].FirstStroke - ib[j].FirstStroke};
		if (!visit(pair)) {
			return false;
		}
		if (ra < rb) {
			i++;
		} else if (rb < ra) {
			j++;
		} else {
			if (ra == MaxRow) {
				return true;
			}
			i++;
			j++;
		}
	}
}

// New arrays growing band by band. Every band goes through the merge test, so the result is canonical as
// long as the bands arrive with increasing rows and canonical patterns.
class CRegionBuilder {
public:
	CRegion::TIndex Index;
	CRegion::TStrokes Strokes;

	// Room for `count` strokes at the end; the position of the first of them.
	int Reserve(int count)
	{
		const int position = Strokes.Size();
		Strokes.SetSize(position + count);
		return position;
	}
	CStroke* At(int position) { return Strokes.GetPtr() + position; }
	// The band whose `count` strokes were written at `position` (the end of the used strokes).
	void Commit(int32 row, int position, int count)
	{
		const int bands = Index.Size();
		if (bands > 0) {
			const int previous = Index.GetPtr()[bands - 1].FirstStroke;
			if (position - previous == count &&
				std::memcmp(Strokes.GetPtr() + previous, Strokes.GetPtr() + position, count * sizeof(CStroke)) == 0) {
				Strokes.SetSize(position);
				return;
			}
		}
		CBandEntry entry;
		entry.Row = row;
		entry.FirstStroke = position;
		Index.Add(entry);
		Strokes.SetSize(position + count);
	}
	void AddBand(int32 row, const CStroke* pattern, int count)
	{
		const int position = Reserve(count);
		std::memcpy(At(position), pattern, count * sizeof(CStroke));
		Commit(row, position, count);
	}
	void AddEmptyBand(int32 row)
	{
		const CStroke terminator = TerminatorStroke();
		AddBand(row, &terminator, 1);
	}
	void Finish()
	{
		CBandEntry entry;
		entry.Row = MaxRow;
		entry.FirstStroke = Strokes.Size();
		Index.Add(entry);
	}
};

} // namespace Rgn
