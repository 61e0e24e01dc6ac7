// The module-row borders of an Aztec symbol, for the bull's-eye measurement and the body sampling.

#include "AztecImagePreparer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Barcodes_PAVO4 {

namespace {

// A border must change at least this share of the strongest change to count as one.
const int BorderShareDivisor = 8;
// A border is searched within a third of a module of where the module size puts it.
const double SearchShare = 1.0 / 3;

} // namespace

void CollectAztecGridLines(const CRLEImageData& image, const CRect& rect, const ZObj::rational& moduleSize,
	CAztecGridLines& lines)
{
	lines.DeleteAll();
	const double size = static_cast<double>(moduleSize);
	if (size <= 0 || rect.left >= rect.right || rect.bottom - rect.top < 2 * size) {
		return;
	}
	// change[y - top]: pixels in which line y differs from line y - 1 within the rectangle's columns; lines
	// outside the image are white.
	const int top = rect.top, bottom = rect.bottom;
	const TRunWord white = RleLineEnd;
	auto lineAt = [&](int y) { return y >= 0 && y < image.LineCount ? image.Line(y) : &white; };
	std::vector<int> change(static_cast<size_t>(bottom - top + 1), 0);
	const TRunWord* previous = lineAt(top - 1);
	for (int y = top; y <= bottom; y++) {
		const TRunWord* current = lineAt(y);
		change[static_cast<size_t>(y - top)] = CountLineDifference(previous, current, rect.left, rect.right);
		previous = current;
	}
	const int strongest = *std::max_element(change.begin(), change.end());
	const int threshold = std::max(1, strongest / BorderShareDivisor);
	// The outer borders: the first and the last strong change.
	int first = top, last = bottom;
	while (first <= bottom && change[static_cast<size_t>(first - top)] < threshold) {
		first++;
	}
	while (last > first && change[static_cast<size_t>(last - top)] < threshold) {
		last--;
	}
	if (last - first < size) {
		return;
	}
	// Track the borders between them one module apart, each at the strongest change near its prediction
	// (kept at the prediction where nothing changes).
	lines.Add(first);
	double position = first;
	const int reach = std::max(1, static_cast<int>(std::lround(size * SearchShare)));
	for (;;) {
		const double predicted = position + size;
		if (predicted > last - size / 2) {
			break;
		}
		const int centre = static_cast<int>(std::lround(predicted));
		const int from = std::max(centre - reach, lines[lines.Size() - 1] + 1), to = std::min(centre + reach, last - 1);
		int best = -1;
		for (int y = from; y <= to; y++) {
			if (best < 0 || change[static_cast<size_t>(y - top)] > change[static_cast<size_t>(best - top)]) {
				best = y;
			}
		}
		if (best >= 0 && change[static_cast<size_t>(best - top)] >= threshold) {
			position = best;
		} else {
			position = predicted;
		}
		const int line = static_cast<int>(std::lround(position));
		if (line <= lines[lines.Size() - 1] || line >= last) {
			break;
		}
		lines.Add(line);
	}
	lines.Add(last);
}

} // namespace Barcodes_PAVO4
