// Compiled once per instruction set Highway targets; the dispatch at the end picks the best the processor
// has on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "Image/Services/Transforms/src/MinMaxKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/cache_control.h>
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

HWY_INLINE void prefetchForWrite(uint8_t* p)
{
#if defined(__GNUC__) || defined(__clang__)
	__builtin_prefetch(p, 1);
#else
	hwy::Prefetch(p);
#endif
}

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

// As extremeOfRows, and meanwhile the bytes at `readAhead` and `writeAhead` (null: none) are fetched into
// the cache, for reading and for writing: the rows wanted next lie a page or more away, where the
// processor's own read-ahead stops, and each would otherwise wait for memory one line at a time.
template <bool Maximum>
HWY_INLINE void extremeOfRowsAhead(const uint8_t* a, const uint8_t* b, uint8_t* out, int count,
								   const uint8_t* readAhead, uint8_t* writeAhead)
{
	const int lineBytes = 64;
	int x = 0;
	for (; x + lineBytes <= count; x += lineBytes) {
		if (readAhead != nullptr) {
			hwy::Prefetch(readAhead + x);
		}
		if (writeAhead != nullptr) {
			prefetchForWrite(writeAhead + x);
		}
		extremeOfRows<Maximum>(a + x, b + x, out + x, lineBytes);
	}
	extremeOfRows<Maximum>(a + x, b + x, out + x, count - x);
}

// out[x] = the extreme of bytes x .. x + Cover - 1 of the padded line for x < count, read straight from
// `source`: the padded line is the source with its edge bytes repeated h times before it and without end
// after it. Vectors run where every byte they read lies inside the source; near the end they read a copy of
// the source's last bytes, padded; windows wholly beyond an edge are its byte. `out` must not overlap the
// source.
template <bool Maximum, int Cover>
void windowsFromSource(const uint8_t* source, int length, int h, uint8_t* out, int count)
{
	const hn::ScalableTag<uint8_t> d;
	const int lanes = static_cast<int>(hn::Lanes(d));
	const auto edgeWindow = [&](int x) {
		uint8_t extreme = source[std::min(std::max(x - h, 0), length - 1)];
		for (int i = 1; i < Cover; i++) {
			extreme = CExtreme<Maximum>::Of(extreme, source[std::min(std::max(x + i - h, 0), length - 1)]);
		}
		out[x] = extreme;
	};
	const auto vectorWindow = [&](const uint8_t* in, int x) {
		auto extreme = hn::LoadU(d, in);
		for (int i = 1; i < Cover; i++) {
			extreme = CExtreme<Maximum>::Of(extreme, hn::LoadU(d, in + i));
		}
		hn::StoreU(extreme, d, out + x);
	};
	const int start = std::min(h, count);
	const int before = std::max(0, std::min(start, h - Cover + 1));
	std::memset(out, source[0], static_cast<std::size_t>(before));
	int x = before;
	for (; x < start; x++) {
		edgeWindow(x);
	}
	const int lastVector = std::min(count - lanes, length + h - Cover - lanes + 1);
	for (; x <= lastVector; x += lanes) {
		vectorWindow(source + (x - h), x);
	}
	const int tailBytes = 512;
	alignas(64) uint8_t tail[tailBytes];
	while (x < count && x - h < length - 1) {
		if (x + lanes <= count && x >= h && lanes + Cover <= tailBytes) {
			const int inside = std::min(length - (x - h), lanes + Cover);
			std::memcpy(tail, source + (x - h), static_cast<std::size_t>(inside));
			std::memset(tail + inside, source[length - 1], static_cast<std::size_t>(lanes + Cover - inside));
			vectorWindow(tail, x);
			x += lanes;
		} else {
			edgeWindow(x);
			x++;
		}
	}
	if (x < count) {
		std::memset(out + x, source[length - 1], static_cast<std::size_t>(count - x));
	}
}

template <bool Maximum>
void windowsFromSource(int cover, const uint8_t* source, int length, int h, uint8_t* out, int count)
{
	switch (cover) {
	case 3:
		windowsFromSource<Maximum, 3>(source, length, h, out, count);
		break;
	case 5:
		windowsFromSource<Maximum, 5>(source, length, h, out, count);
		break;
	default:
		windowsFromSource<Maximum, 7>(source, length, h, out, count);
		break;
	}
}

// Windows up to this many bytes are made straight from the source, one load per byte of the window.
const int DirectWindow = 7;

// A small window straight from the source when the target is elsewhere. Otherwise the line padded with h
// copies of its edge bytes on each side, then windows doubled in place: after each pass byte x holds the
// extreme of the `cover` bytes from x. Once the cover reaches half the window, two overlapping covers make
// the window. Ascending in place is sound: a vector reads bytes x .. x + cover + lanes before it writes
// x .. x + lanes, and later vectors read only bytes not yet written. Bytes past the padded line are scratch
// whose values never reach a window inside it. `source` may be `target`.
template <bool Maximum>
void alongLine(const uint8_t* source, uint8_t* target, int length, int h, std::vector<unsigned char>& scratch)
{
	const hn::ScalableTag<uint8_t> d;
	const int lanes = static_cast<int>(hn::Lanes(d));
	const int window = 2 * h + 1;
	const std::uintptr_t in = reinterpret_cast<std::uintptr_t>(source);
	const std::uintptr_t out = reinterpret_cast<std::uintptr_t>(target);
	const bool apart =
		in + static_cast<std::uintptr_t>(length) <= out || out + static_cast<std::uintptr_t>(length) <= in;
	if (window <= DirectWindow && apart) {
		windowsFromSource<Maximum>(window, source, length, h, target, length);
		return;
	}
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

// Van Herk / Gil-Werman down the columns of one band, streamed: the padded rows (row p is image row
// p - h, clamped, as the row source gives it) fall into blocks of k = 2h rows. The window of output row i,
// padded rows i .. i + k, is the suffix extreme of i's block from i (kept for the whole block) and the
// prefix extreme of the next block up to i + k (one running row). Output row i needs image rows up to
// i + h only, and the rows are asked of the source in order, each once: an image row is read before any
// output row at or below it is written, so the target may be the source, and one pass can feed another.
template <bool Maximum, class TRowSource> class CColumnPass {
public:
	// `work` holds (2k + 1) * band bytes.
	CColumnPass(TRowSource& source, int count, int band, int height, int h, uint8_t* work)
		: source(source), count(count), band(band), height(height), h(h), k(2 * h), current(work),
		  next(work + static_cast<std::ptrdiff_t>(k) * band), prefix(next + static_cast<std::ptrdiff_t>(k) * band)
	{}

	// Output rows 0, 1, ... in turn into `out`; `writeAhead` (may be null) is the row written next.
	void Next(uint8_t* out, uint8_t* writeAhead)
	{
		if (start == 0 && j == 0) {
			for (int i = 0; i < k; i++) {
				fetch(i, row(current, i));
			}
		}
		if (j == 0) {
			// The suffix extremes of this block, in place of its rows (the last row, which a repeated row
			// may be copied from, stays as fetched).
			for (int i = k - 2; i >= 0; i--) {
				extremeOfRows<Maximum>(row(current, i), row(current, i + 1), row(current, i), count);
			}
		}
		uint8_t* in = row(next, j);
		fetch(start + k + j, in);
		if (j == 0) {
			std::memcpy(prefix, in, static_cast<std::size_t>(count));
		} else {
			extremeOfRows<Maximum>(prefix, in, prefix, count);
		}
		extremeOfRowsAhead<Maximum>(row(current, j), prefix, out, count, source.Ahead(imageRow(start + k + j + 1)),
									writeAhead);
		if (++j == k) {
			std::swap(current, next);
			start += k;
			j = 0;
		}
	}

private:
	TRowSource& source;
	const int count;
	const int band;
	const int height;
	const int h;
	const int k;
	uint8_t* current;
	uint8_t* next;
	uint8_t* prefix;
	// The first output row of the current block, and the position in it.
	int start = 0;
	int j = 0;
	// The image row fetched last and where it went: clamped rows repeat it.
	int lastRow = -1;
	const uint8_t* last = nullptr;

	uint8_t* row(uint8_t* rows, int i) const { return rows + static_cast<std::ptrdiff_t>(i) * band; }
	int imageRow(int p) const { return std::min(std::max(p - h, 0), height - 1); }

	// Padded row p into `out`.
	void fetch(int p, uint8_t* out)
	{
		const int image = imageRow(p);
		if (image == lastRow) {
			std::memcpy(out, last, static_cast<std::size_t>(count));
		} else {
			source.Row(image, out);
		}
		lastRow = image;
		last = out;
	}
};

// Rows of the image, filtered along the lines first when `lineH` is above 0 (whole lines then).
template <bool Maximum> struct CImageRows {
	const uint8_t* const* rows;
	int left;
	int count;
	int width;
	int lineH;
	std::vector<unsigned char>& lineScratch;

	void Row(int y, uint8_t* out)
	{
		if (lineH > 0) {
			alongLine<Maximum>(rows[y], out, width, lineH, lineScratch);
		} else {
			std::memcpy(out, rows[y] + left, static_cast<std::size_t>(count));
		}
	}
	const uint8_t* Ahead(int y) const { return rows[y] + left; }
};

// The output rows of another pass, in order, filtered along the lines first when `lineH` is above 0.
template <bool Maximum, class TPass> struct CPassRows {
	TPass& pass;
	uint8_t* line;
	int width;
	int lineH;
	std::vector<unsigned char>& lineScratch;

	void Row(int, uint8_t* out)
	{
		if (lineH > 0) {
			pass.Next(line, nullptr);
			alongLine<Maximum>(line, out, width, lineH, lineScratch);
		} else {
			pass.Next(out, nullptr);
		}
	}
	// Rows made here are in the cache already.
	const uint8_t* Ahead(int) const { return nullptr; }
};

// Columns per band: the working rows of `passes` column passes stay in cache; a line filter needs whole
// lines.
int columnBand(int width, int k, int lineH, int passes)
{
	if (lineH > 0) {
		return width;
	}
	int band = static_cast<int>(std::min<std::size_t>(
		static_cast<std::size_t>(width), ColumnWorkBytes / ((2 * static_cast<std::size_t>(k) + 1) * passes + 1)));
	band = std::max(ColumnBandStep, band - band % ColumnBandStep);
	return std::min(band, width);
}

template <bool Maximum>
void downColumns(const uint8_t* const* sourceRows, uint8_t* const* targetRows, int width, int height, int h, int lineH,
				 std::vector<unsigned char>& scratch, std::vector<unsigned char>& lineScratch)
{
	const int k = 2 * h;
	const int band = columnBand(width, k, lineH, 1);
	const std::size_t size = (2 * static_cast<std::size_t>(k) + 1) * static_cast<std::size_t>(band);
	if (scratch.size() < size) {
		scratch.resize(size);
	}
	for (int left = 0; left < width; left += band) {
		const int count = std::min(band, width - left);
		CImageRows<Maximum> rows{sourceRows, left, count, width, lineH, lineScratch};
		CColumnPass<Maximum, CImageRows<Maximum>> pass(rows, count, band, height, h, scratch.data());
		for (int y = 0; y < height; y++) {
			pass.Next(targetRows[y] + left, y + 1 < height ? targetRows[y + 1] + left : nullptr);
		}
	}
}

// One extreme, then the opposite one over the same window, in one pass: the second pass takes the first's
// rows as they are made, so the intermediate image never goes to memory.
template <bool MaximumFirst>
void downColumnsPair(const uint8_t* const* sourceRows, uint8_t* const* targetRows, int width, int height, int h,
					 int lineH, std::vector<unsigned char>& scratch, std::vector<unsigned char>& lineScratch)
{
	const int k = 2 * h;
	const int band = columnBand(width, k, lineH, 2);
	const std::size_t work = (2 * static_cast<std::size_t>(k) + 1) * static_cast<std::size_t>(band);
	const std::size_t size = 2 * work + static_cast<std::size_t>(width);
	if (scratch.size() < size) {
		scratch.resize(size);
	}
	typedef CImageRows<MaximumFirst> TFirstRows;
	typedef CColumnPass<MaximumFirst, TFirstRows> TFirstPass;
	typedef CPassRows<!MaximumFirst, TFirstPass> TSecondRows;
	for (int left = 0; left < width; left += band) {
		const int count = std::min(band, width - left);
		TFirstRows rows{sourceRows, left, count, width, lineH, lineScratch};
		TFirstPass first(rows, count, band, height, h, scratch.data());
		TSecondRows between{first, scratch.data() + 2 * work, width, lineH, lineScratch};
		CColumnPass<!MaximumFirst, TSecondRows> second(between, count, band, height, h, scratch.data() + work);
		for (int y = 0; y < height; y++) {
			second.Next(targetRows[y] + left, y + 1 < height ? targetRows[y + 1] + left : nullptr);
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

void DownColumnsPair(const uint8_t* const* sourceRows, uint8_t* const* targetRows, int width, int height, int h,
					 int lineH, bool maximumFirst, std::vector<unsigned char>& scratch,
					 std::vector<unsigned char>& lineScratch)
{
	h = std::min(h, height);
	lineH = std::min(lineH, width);
	if (maximumFirst) {
		downColumnsPair<true>(sourceRows, targetRows, width, height, h, lineH, scratch, lineScratch);
	} else {
		downColumnsPair<false>(sourceRows, targetRows, width, height, h, lineH, scratch, lineScratch);
	}
}

} // namespace HWY_NAMESPACE
} // namespace Image
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Image {

HWY_EXPORT(AlongLine);
HWY_EXPORT(DownColumns);
HWY_EXPORT(DownColumnsPair);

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

void RunningExtremePairDownColumns(const unsigned char* const* sourceRows, unsigned char* const* targetRows, int width,
								   int height, int halfWindow, int lineHalfWindow, bool maximumFirst,
								   std::vector<unsigned char>& scratch, std::vector<unsigned char>& lineScratch)
{
	HWY_DYNAMIC_DISPATCH(DownColumnsPair)
	(sourceRows, targetRows, width, height, halfWindow, lineHalfWindow, maximumFirst, scratch, lineScratch);
}

} // namespace Image
#endif
