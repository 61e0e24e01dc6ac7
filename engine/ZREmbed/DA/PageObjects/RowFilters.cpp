#include "RowFilters.h"

#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

using PAVO4::IsRleTerminator;
using PAVO4::TRleRun;

namespace {

// Moves a neighbour cursor forward to the first run ending at or after column c (for c > 0).
const TRleRun* advance(const TRleRun* cursor, int c)
{
	if (c > 0) {
		while (!IsRleTerminator(*cursor) && cursor->End < c) {
			cursor++;
		}
	}
	return cursor;
}

TRleRun* copyRest(const TRleRun* run, TRleRun* out, bool dropSinglePixels)
{
	for (; !IsRleTerminator(*run); run++) {
		if (!dropSinglePixels || run->End - run->Start > 1) {
			*out++ = *run;
		}
	}
	*out++ = PAVO4::RleTerminator();
	return out;
}

bool isSinglePixel(const TRleRun& run)
{
	return run.End - run.Start == 1;
}

} // namespace

TRleRun* FilterSinglePixelRuns(const TRleRun* row, const TRleRun* neighbour, TRleRun* out)
{
	ZOBJ_ASSERT(row != nullptr && out != nullptr);
	if (neighbour == nullptr || IsRleTerminator(*neighbour)) {
		return copyRest(row, out, true);
	}
	for (; !IsRleTerminator(*row); row++) {
		if (!isSinglePixel(*row)) {
			*out++ = *row;
			continue;
		}
		const int c = row->Start;
		neighbour = advance(neighbour, c);
		if (IsRleTerminator(*neighbour)) {
			return copyRest(row, out, true);
		}
		if (neighbour->Start <= c + 1) {
			*out++ = *row;
		}
	}
	*out++ = PAVO4::RleTerminator();
	return out;
}

TRleRun* SmoothRowEdges(const TRleRun* row, int from, int to, const TRleRun* above, const TRleRun* below, TRleRun* out)
{
	ZOBJ_ASSERT(row != nullptr && out != nullptr);
	if (above == nullptr && below == nullptr) {
		return copyRest(row, out, false);
	}
	// Runs left of the smoothed columns.
	for (; !IsRleTerminator(*row) && row->End <= from; row++) {
		*out++ = *row;
	}
	for (; !IsRleTerminator(*row) && row->Start < to; row++) {
		const int c = row->Start;
		const int d = row->End;
		if (above != nullptr) {
			above = advance(above, c);
		}
		if (below != nullptr) {
			below = advance(below, c);
		}
		const bool aboveLive = above != nullptr && !IsRleTerminator(*above);
		const bool belowLive = below != nullptr && !IsRleTerminator(*below);
		if (!aboveLive && !belowLive) {
			// No neighbour run left: the rest stays as it is.
			return copyRest(row, out, false);
		}
		if (!aboveLive || !belowLive) {
			const TRleRun& n = aboveLive ? *above : *below;
			if (!(isSinglePixel(*row) && n.Start < c && n.End > c + 1)) {
				*out++ = *row;
			}
			continue;
		}
		if (isSinglePixel(*row)) {
			const bool coverAbove = above->Start <= c && above->End >= c + 1;
			const bool coverBelow = below->Start <= c && below->End >= c + 1;
			if (!((coverBelow && above->Start > c + 1) || (coverAbove && below->Start > c + 1))) {
				*out++ = *row;
			}
			continue;
		}
		TRleRun kept = *row;
		if (above->Start == c + 1 && below->Start == c + 1) {
			kept.Start = static_cast<int16_t>(c + 1);
		}
		while (!IsRleTerminator(above[1]) && above[1].Start < d) {
			above++;
		}
		while (!IsRleTerminator(below[1]) && below[1].Start < d) {
			below++;
		}
		if (above->End == d - 1 && below->End == d - 1) {
			kept.End = static_cast<int16_t>(d - 1);
		}
		// A two-pixel run trimmed at both ends would be empty; it goes.
		if (kept.Start < kept.End) {
			*out++ = kept;
		}
	}
	return copyRest(row, out, false);
}

} // namespace DAEmbed_PAVO4
