#include "GridFit.h"

#include <Barcode/Common/RowSeparators.h>

#include <ZObj/Exceptions.h>

#include <climits>
#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

// n / d rounded half away from zero, d > 0.
long long roundedQuotient(long long n, long long d)
{
	return n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d);
}

} // namespace

CRleBandCounter::CRleBandCounter(const CRLEImageHolder& image_, const CRect& band_) : image(image_), band(band_)
{
	if (image.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"band counter without an image", 0);
	}
	const TRunWord* line = image->Runs();
	const TRunWord* end = image->Runs() + image->RunWords;
	for (int y = 0; y < image->LineCount; y++) {
		lineStarts.push_back(line);
		line = SkipRleLines(line, end, 1);
	}
}

int CRleBandCounter::CountDifferences(int lineA, int lineB) const
{
	if (lineA < 0 || lineB < 0 || lineA >= image->LineCount || lineB >= image->LineCount) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"line outside the image", lineA);
	}
	return CountLineDifference(lineStarts[lineA], lineStarts[lineB], band.left, band.right);
}

CRegularGridFit::CRegularGridFit(const CIntList& widths, int cells_) : total(0), cells(cells_), bestShift(0)
{
	if (cells <= 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"grid of no cells", cells);
	}
	positions.Add(0);
	for (int i = 0; i < widths.Size(); i++) {
		total += widths[i];
		positions.Add(total);
	}
	if (total <= 0) {
		return;
	}
	// Shifts nearest to zero first: a shift costs at least its size, so once the size passes the best cost
	// no further shift can match it, and a shift's sum stops as soon as it passes the best.
	const int range = total / cells;
	long long bestCost = LLONG_MAX;
	for (int size = 0; size <= range && size <= bestCost; size++) {
		for (int shift = -size; shift <= size; shift += size > 0 ? 2 * size : 1) {
			long long cost = size;
			for (int i = 0; i < positions.Size() && cost <= bestCost; i++) {
				const long long x = positions[i] - shift;
				long long c = roundedQuotient(x * cells, total);
				c = c < 0 ? 0 : (c > cells ? cells : c);
				const long long grid = roundedQuotient(c * total, cells);
				cost += grid > x ? grid - x : x - grid;
			}
			// Among equal costs the most negative shift wins.
			if (cost < bestCost || (cost == bestCost && shift < bestShift)) {
				bestCost = cost;
				bestShift = shift;
			}
		}
	}
}

} // namespace Barcodes_PAVO4
