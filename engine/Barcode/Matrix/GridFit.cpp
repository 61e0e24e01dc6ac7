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
	const int range = total / cells;
	long long bestCost = LLONG_MAX;
	for (int shift = -range; shift <= range; shift++) {
		long long cost = std::abs(shift);
		for (int i = 0; i < positions.Size(); i++) {
			const long long x = positions[i] - shift;
			long long c = roundedQuotient(x * cells, total);
			c = c < 0 ? 0 : (c > cells ? cells : c);
			const long long grid = roundedQuotient(c * total, cells);
			cost += grid > x ? grid - x : x - grid;
			// The cost only grows: a shift already no better than the best is left.
			if (cost >= bestCost) {
				break;
			}
		}
		if (cost < bestCost) {
			bestCost = cost;
			bestShift = shift;
		}
	}
}

} // namespace Barcodes_PAVO4
