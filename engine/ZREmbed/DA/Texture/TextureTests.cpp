#include "TextureTests.h"

#include <algorithm>
#include <cstdint>

namespace DAEmbed_PAVO4 {

namespace {

// Run lengths the histogram tells apart.
const int RunLengthBins = 64;

} // namespace

bool HasShortDominantRun(const CRleRowsView& image, const ZObj::CRect& rect, int threshold)
{
	const int limit = std::min(RunLengthBins, rect.right - rect.left);
	int counts[RunLengthBins] = {};
	const int top = std::max<int>(rect.top, 0);
	const int bottom = std::min<int>(rect.bottom, image.Height());
	for (int y = top; y < bottom; y++) {
		for (const TRleRun* run = image.Row(y); !PAVO4::IsRleTerminator(*run); run++) {
			const int length = run->End - run->Start;
			if (length >= 0 && length < limit) {
				counts[length]++;
			}
		}
	}
	int64_t total = 0;
	int64_t sum = 0;
	for (int k = 0; k < RunLengthBins; k++) {
		total += counts[k];
		sum += static_cast<int64_t>(k) * counts[k];
	}
	if (total == 0) {
		return false;
	}
	const int64_t mean = (sum + total / 2) / total;
	const int searchLimit = static_cast<int>(std::min<int64_t>(3 * mean / 2, RunLengthBins));
	int dominant = 0;
	if (searchLimit >= 2) {
		int64_t best = 0;
		for (int i = 2; i <= searchLimit; i++) {
			const int64_t score = 3 * static_cast<int64_t>(counts[i - 1]) + (i < RunLengthBins ? counts[i] : 0);
			if (best < score) {
				dominant = i - 1;
				best = score;
			} else if (4 * best < 5 * score) {
				dominant = i - 1;
			}
		}
	}
	return dominant < threshold;
}

} // namespace DAEmbed_PAVO4
