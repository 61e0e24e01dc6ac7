// Compiled once per instruction set Highway targets; the dispatch at the end picks the best the processor
// has on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "Image/Services/Transforms/src/MinMaxKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "MinMaxKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace Image {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// The working rows of the column pass stay within about this many bytes, so that they stay in the
// processor's second-level cache.
const std::size_t ColumnWorkBytes = 512 * 1024;
// Column bands are a multiple of this many bytes wide.
const int ColumnBandStep = 64;

template <bool Maximum> struct CExtreme {
	static uint8_t Of(uint8_t a, uint8_t b) { return Maximum ? std::max(a, b) : std::min(a, b); }
	template <class V> static V Of(V a, V b) { return Maximum ? hn::Max(a, b) : hn::Min(a, b); }
};

// out[x] = extreme(a[x], b[x]) for x < count; out may be a or b.
template <bool Maximum> HWY_INLINE void extremeOfRows(const uint8_t* a, const uint8_t* b, uint8_t* out, int count)
{
	const hn::ScalableTag<uint8_t> d;
	const int lanes = static_cast<int>(hn::Lanes(d));
	int x = 0;
	for (; x + lanes <= count; x += lanes) {
		hn::StoreU(CExtreme<Maximum>::Of(hn::LoadU(d, a + x), hn::LoadU(d, b + x)), d, out + x);
	}
	for (; x < count; x++) {
		out[x] = CExtreme<Maximum>::Of(a[x], b[x]);
	}
}

// The line padded with h copies of its edge bytes on each side, then windows doubled in place: after
// each pass byte x holds the extreme of the `cover` bytes from x. Once the cover reaches half the window,
// two overlapping covers make the window. Ascending in place is sound: a vector reads bytes x .. x + cover +
// lanes before it writes x .. x + lanes, and later vectors read only bytes not yet written. Bytes past the
// padded line are scratch whose values never reach a window inside it. `source` may be `target`.
template <bool Maximum>
void alongLine(const uint8_t* source, uint8_t* target, int length, int h, std::vector<unsigned char>& scratch)
{
	const hn::ScalableTag<uint8_t> d;
	const int lanes = static_cast<int>(hn::Lanes(d));
	const int window = 2 * h + 1;
	const int padded = length + 2 * h;
	const int rounded = (padded + lanes - 1) / lanes * lanes;
	const std::size_t size = static_cast<std::size_t>(rounded) + static_cast<std::size_t>(window) + lanes;
	if (scratch.size() < size) {
		scratch.resize(size);
	}
	uint8_t* m = scratch.data();
	std::memset(m, source[0], static_cast<std::size_t>(h));
	std::memcpy(m + h, source, static_cast<std::size_t>(length));
	std::memset(m + h + length, source[length - 1], static_cast<std::size_t>(h));
	int cover = 1;
	for (; 2 * cover <= window; cover *= 2) {
		for (int x = 0; x < rounded; x += lanes) {
			const auto here = hn::LoadU(d, m + x);
			const auto there = hn::LoadU(d, m + x + cover);
			hn::StoreU(CExtreme<Maximum>::Of(here, there), d, m + x);
		}
	}
	extremeOfRows<Maximum>(m, m + (window - cover), target, length);
}

// Van Herk / Gil-Werman down the columns, streamed: the padded rows (row p is image row p - h, clamped,
// filtered along the line first when `lineH` is above 0) fall into blocks of k = 2h rows. The window of
// output row i, padded rows i .. i + k, is the suffix extreme of i's block from i (kept for the whole
// block) and the prefix extreme of the next block up to i + k (one running row). Every padded row is
// read before the output rows at or below its image row are written, so the target may be the source;
// the next block's rows are copied aside while the prefix runs over them, as outputs overwrite them.
template <bool Maximum>
void downColumns(const uint8_t* const* sourceRows, uint8_t* const* targetRows, int width, int height, int h, int lineH,
				 std::vector<unsigned char>& scratch, std::vector<unsigned char>& lineScratch)
{
	const int k = 2 * h;
	// Bands of columns keep the working rows in cache; a line filter needs whole lines.
	int band = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(width),
													  ColumnWorkBytes / (2 * static_cast<std::size_t>(k) + 1)));
	band = std::max(ColumnBandStep, band - band % ColumnBandStep);
	band = lineH > 0 ? width : std::min(band, width);
	const std::size_t size = (2 * static_cast<std::size_t>(k) + 1) * static_cast<std::size_t>(band);
	if (scratch.size() < size) {
		scratch.resize(size);
	}
	uint8_t* current = scratch.data();
	uint8_t* next = current + static_cast<std::ptrdiff_t>(k) * band;
	uint8_t* prefix = next + static_cast<std::ptrdiff_t>(k) * band;
	for (int left = 0; left < width; left += band) {
		const int count = std::min(band, width - left);
		// Padded row p into `out`; the clamped rows repeat the row fetched just before.
		int lastRow = -1;
		const uint8_t* last = nullptr;
		auto fetch = [&](int p, uint8_t* out) {
			const int row = std::min(std::max(p - h, 0), height - 1);
			if (row == lastRow) {
				std::memcpy(out, last, static_cast<std::size_t>(count));
			} else if (lineH > 0) {
				alongLine<Maximum>(sourceRows[row], out, width, lineH, lineScratch);
			} else {
				std::memcpy(out, sourceRows[row] + left, static_cast<std::size_t>(count));
			}
			lastRow = row;
			last = out;
		};
		for (int j = 0; j < k; j++) {
			fetch(j, current + static_cast<std::ptrdiff_t>(j) * band);
		}
		for (int start = 0; start < height; start += k) {
			// The suffix extremes of this block, in place of its rows (the last row, which a repeated row may
			// be copied from, stays as fetched).
			for (int j = k - 2; j >= 0; j--) {
				uint8_t* row = current + static_cast<std::ptrdiff_t>(j) * band;
				extremeOfRows<Maximum>(row, row + band, row, count);
			}
			const int outputs = std::min(k, height - start);
			for (int j = 0; j < outputs; j++) {
				uint8_t* in = next + static_cast<std::ptrdiff_t>(j) * band;
				fetch(start + k + j, in);
				if (j == 0) {
					std::memcpy(prefix, in, static_cast<std::size_t>(count));
				} else {
					extremeOfRows<Maximum>(prefix, in, prefix, count);
				}
				extremeOfRows<Maximum>(current + static_cast<std::ptrdiff_t>(j) * band, prefix,
									   targetRows[start + j] + left, count);
			}
			std::swap(current, next);
		}
	}
}

// A half window beyond the line's length covers the whole line from every pixel, as that length does: the
// windows are bounded so that huge half windows neither overflow nor allocate.
void AlongLine(const uint8_t* source, uint8_t* target, int length, int h, bool maximum,
			   std::vector<unsigned char>& scratch)
{
	h = std::min(h, length);
	if (maximum) {
		alongLine<true>(source, target, length, h, scratch);
	} else {
		alongLine<false>(source, target, length, h, scratch);
	}
}

void DownColumns(const uint8_t* const* sourceRows, uint8_t* const* targetRows, int width, int height, int h, int lineH,
				 bool maximum, std::vector<unsigned char>& scratch, std::vector<unsigned char>& lineScratch)
{
	h = std::min(h, height);
	lineH = std::min(lineH, width);
	if (maximum) {
		downColumns<true>(sourceRows, targetRows, width, height, h, lineH, scratch, lineScratch);
	} else {
		downColumns<false>(sourceRows, targetRows, width, height, h, lineH, scratch, lineScratch);
	}
}

} // namespace HWY_NAMESPACE
} // namespace Image
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Image {

HWY_EXPORT(AlongLine);
HWY_EXPORT(DownColumns);

void RunningExtremeAlongLine(const unsigned char* source, unsigned char* target, int length, int halfWindow,
							 bool maximum, std::vector<unsigned char>& scratch)
{
	HWY_DYNAMIC_DISPATCH(AlongLine)(source, target, length, halfWindow, maximum, scratch);
}

void RunningExtremeDownColumns(const unsigned char* const* sourceRows, unsigned char* const* targetRows, int width,
							   int height, int halfWindow, int lineHalfWindow, bool maximum,
							   std::vector<unsigned char>& scratch, std::vector<unsigned char>& lineScratch)
{
	HWY_DYNAMIC_DISPATCH(DownColumns)
	(sourceRows, targetRows, width, height, halfWindow, lineHalfWindow, maximum, scratch, lineScratch);
}

} // namespace Image
#endif
