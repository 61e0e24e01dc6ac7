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
	// Track the borders one module apart from the strongest change in the middle module outwards, each at
	// the strongest change near its prediction (kept at the prediction where nothing changes); the outer
	// borders end the tracks.
	const int reach = std::max(1, static_cast<int>(std::lround(size * SearchShare)));
	auto strongestNear = [&](double predicted, int low, int high) {
		const int centre = static_cast<int>(std::lround(predicted));
		int best = -1;
		for (int y = std::max(centre - reach, low); y <= std::min(centre + reach, high); y++) {
			if (best < 0 || change[static_cast<size_t>(y - top)] > change[static_cast<size_t>(best - top)]) {
				best = y;
			}
		}
		return best >= 0 && change[static_cast<size_t>(best - top)] >= threshold ? best : centre;
	};
	// The anchor: the strongest change within a module around the middle.
	const int middle = (first + last) / 2;
	int anchor = middle;
	for (int y = std::max(first, middle - static_cast<int>(size / 2));
		 y <= std::min(last, middle + static_cast<int>(size / 2)); y++) {
		if (change[static_cast<size_t>(y - top)] > change[static_cast<size_t>(anchor - top)]) {
			anchor = y;
		}
	}
	std::vector<int> found(1, anchor);
	for (int direction = -1; direction <= 1; direction += 2) {
		double position = anchor;
		for (;;) {
			const double predicted = position + direction * size;
			if (direction < 0 ? predicted < first + size / 2 : predicted > last - size / 2) {
				break;
			}
			const int previous = static_cast<int>(std::lround(position));
			const int line = direction < 0 ? strongestNear(predicted, first + 1, previous - 1)
										   : strongestNear(predicted, previous + 1, last - 1);
			if (direction < 0 ? line >= previous || line <= first : line <= previous || line >= last) {
				break;
			}
			found.push_back(line);
			position = line;
		}
	}
	found.push_back(first);
	found.push_back(last);
	std::sort(found.begin(), found.end());
	found.erase(std::unique(found.begin(), found.end()), found.end());
	for (int line : found) {
		lines.Add(line);
	}
}

} // namespace Barcodes_PAVO4
