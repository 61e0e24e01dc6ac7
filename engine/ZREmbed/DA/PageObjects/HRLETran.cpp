#include "HRLETran.h"

#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

using PAVO4::TRleRun;

namespace {

// The temporary arrays never go below this many entries, so tiny images need no special case.
const int MinimumWorkEntries = 8;

// Hands every column interval [lo, hi) where a vertical run of the source starts or ends at row i to
// `changed(lo, hi, i)`; i runs from 0 (empty row above, row 0) to height (last row, empty row below).
template <class TChanged> void forEachColumnChange(const TRleRun* rows, int height, int width, TChanged changed)
{
	PAVO4::RleForEachVerticalChange(rows, height, [&](int lo, int hi, int i) {
		// Runs out of order or beyond the width would make the counts of the two passes disagree.
		ZOBJ_ASSERT(0 <= lo && lo < hi && hi <= width);
		changed(lo, hi, i);
	});
}

} // namespace

void TransposeRleRows(const TRleRun* rows, int height, int width, ZObj::CArray<TRleRun>& out,
					  ZObj::CArray<int>& rowEnds)
{
	ZOBJ_ASSERT(height >= 0 && width >= 0 && height <= PAVO4::RleMaxCoordinate && width <= PAVO4::RleMaxCoordinate);
	// Counting: per column the number of colour changes, by a difference array over the intervals.
	ZObj::CArray<int> difference;
	difference.Add(0, std::max(width + 1, MinimumWorkEntries));
	forEachColumnChange(rows, height, width, [&](int lo, int hi, int) {
		difference[lo]++;
		difference[hi]--;
	});
	const int base = out.Size();
	rowEnds.SetSize(width);
	ZObj::CArray<int> writePositions;
	writePositions.Add(0, std::max(width, MinimumWorkEntries));
	int changes = 0;
	int offset = base;
	for (int x = 0; x < width; x++) {
		changes += difference[x];
		writePositions[x] = offset;
		// Changes alternate run start and run end; two words per run, one for the terminator.
		offset += changes / 2 + 1;
		rowEnds[x] = offset;
	}
	out.SetSize(offset);
	// Filling: every output row receives its change rows in increasing order, alternately a run's first
	// black row and its first white row after it.
	ZObj::CArray<int> pending;
	pending.Add(-1, std::max(width, MinimumWorkEntries));
	forEachColumnChange(rows, height, width, [&](int lo, int hi, int i) {
		for (int x = lo; x < hi; x++) {
			if (pending[x] < 0) {
				pending[x] = i;
			} else {
				out[writePositions[x]++] = TRleRun{static_cast<int16_t>(pending[x]), static_cast<int16_t>(i)};
				pending[x] = -1;
			}
		}
	});
	for (int x = 0; x < width; x++) {
		ZOBJ_ASSERT(pending[x] < 0 && writePositions[x] == rowEnds[x] - 1);
		out[writePositions[x]] = PAVO4::RleTerminator();
	}
}

CHugeRLEImage TransposeHugeRLEImage(const CHugeRLEImage& source)
{
	ZOBJ_ASSERT(!source.IsEmpty());
	const TRleRun noRows = PAVO4::RleTerminator();
	const TRleRun* rows = source.Height() > 0 ? source.Line(0) : &noRows;
	ZObj::CArray<TRleRun> runs;
	ZObj::CArray<int> rowEnds;
	TransposeRleRows(rows, source.Height(), source.Width(), runs, rowEnds);
	CHugeRLEImageBuilder* body = CHugeRLEImageBuilder::Create();
	CHugeRLEImage result;
	try {
		body->Init(runs.Size(), source.Width(), source.Height());
		body->AppendRuns(runs.GetPtr(), runs.Size());
	} catch (...) {
		CHugeRLEImageBuilder::Destroy(body);
		throw;
	}
	CHugeRLEImage::Attach(result, body);
	return result;
}

} // namespace DAEmbed_PAVO4
