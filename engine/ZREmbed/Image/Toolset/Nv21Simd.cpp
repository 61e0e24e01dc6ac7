// Compiled once per instruction set Highway targets; the dispatch at the end picks the best the processor
// has on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ZREmbed/Image/Toolset/Nv21Simd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include <ZObj/ByteTranspose-inl.h>

#include "Nv21Simd.h"

#include <vector>

HWY_BEFORE_NAMESPACE();
namespace Image_PAVO4 {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Drops the fraction bits of a Q15 value (already holding the rounding half) and clamps it to a byte.
template <class V> HWY_INLINE V Q15ToByte(V value, V zero, V maxByte)
{
	return hn::Min(hn::Max(hn::ShiftRight<15>(value), zero), maxByte);
}

// The pairs the vectors leave (fewer than one vector's worth): kept out of line, so that the inlined
// vector loops stay short.
HWY_NOINLINE void ConvertPairsPlain(const uint8_t* luma, const uint8_t* chroma, size_t pairs, uint8_t* out)
{
	using namespace Nv21Formula;
	for (size_t k = 0; k < pairs; k++) {
		const int v = chroma[2 * k] - ChromaOffset;
		const int u = chroma[2 * k + 1] - ChromaOffset;
		WritePixel(out + 6 * k, luma[2 * k], v, u);
		WritePixel(out + 6 * k + 3, luma[2 * k + 1], v, u);
	}
}

// The vector form of Nv21Formula::WritePixel. Each 32-bit lane holds one pixel pair: the two luma bytes
// and the two chroma bytes of the pair are read as one 16-bit word each, so the chroma terms are computed
// once per pair, and the even and odd pixels' bytes are packed back into one word per channel. Inlined into
// the turning loops, whose short runs would otherwise pay for the constants on every call.
HWY_INLINE void ConvertPairsInline(const uint8_t* luma, const uint8_t* chroma, size_t pairs, uint8_t* out)
{
	using namespace Nv21Formula;
	size_t done = 0;
#if HWY_TARGET != HWY_SCALAR
	const hn::ScalableTag<int32_t> di;
	const hn::Rebind<uint16_t, decltype(di)> dw;
	const hn::Repartition<uint8_t, decltype(dw)> db;
	const size_t lanes = hn::Lanes(di);
	const auto lowByte = hn::Set(di, 0xFF);
	const auto zero = hn::Zero(di);
	const auto maxByte = hn::Set(di, 255);
	const auto lumaOffset = hn::Set(di, LumaOffset);
	const auto chromaOffset = hn::Set(di, ChromaOffset);
	const auto lumaScale = hn::Set(di, LumaScale);
	const auto half = hn::Set(di, RoundingHalf);
	for (; done + lanes <= pairs; done += lanes) {
		const auto lumaWords = hn::PromoteTo(di, hn::BitCast(dw, hn::LoadU(db, luma + 2 * done)));
		const auto chromaWords = hn::PromoteTo(di, hn::BitCast(dw, hn::LoadU(db, chroma + 2 * done)));
		const auto v = hn::Sub(hn::And(chromaWords, lowByte), chromaOffset);
		const auto u = hn::Sub(hn::ShiftRight<8>(chromaWords), chromaOffset);
		const auto blueTerm = hn::Mul(u, hn::Set(di, UToBlue));
		const auto greenTerm = hn::Add(hn::Mul(v, hn::Set(di, VToGreen)), hn::Mul(u, hn::Set(di, UToGreen)));
		const auto redTerm = hn::Mul(v, hn::Set(di, VToRed));
		const auto evenLuma = hn::Max(hn::Sub(hn::And(lumaWords, lowByte), lumaOffset), zero);
		const auto oddLuma = hn::Max(hn::Sub(hn::ShiftRight<8>(lumaWords), lumaOffset), zero);
		const auto even = hn::Add(hn::Mul(evenLuma, lumaScale), half);
		const auto odd = hn::Add(hn::Mul(oddLuma, lumaScale), half);
		const auto blue = hn::Or(Q15ToByte(hn::Add(even, blueTerm), zero, maxByte),
								 hn::ShiftLeft<8>(Q15ToByte(hn::Add(odd, blueTerm), zero, maxByte)));
		const auto green = hn::Or(Q15ToByte(hn::Sub(even, greenTerm), zero, maxByte),
								  hn::ShiftLeft<8>(Q15ToByte(hn::Sub(odd, greenTerm), zero, maxByte)));
		const auto red = hn::Or(Q15ToByte(hn::Add(even, redTerm), zero, maxByte),
								hn::ShiftLeft<8>(Q15ToByte(hn::Add(odd, redTerm), zero, maxByte)));
		hn::StoreInterleaved3(hn::BitCast(db, hn::DemoteTo(dw, blue)), hn::BitCast(db, hn::DemoteTo(dw, green)),
							  hn::BitCast(db, hn::DemoteTo(dw, red)), db, out + 6 * done);
	}
#endif
	if (done < pairs) {
		ConvertPairsPlain(luma + 2 * done, chroma + 2 * done, pairs - done, out + 6 * done);
	}
}

void ConvertPairs(const uint8_t* luma, const uint8_t* chroma, size_t pairs, uint8_t* out)
{
	ConvertPairsInline(luma, chroma, pairs, out);
}

#if HWY_TARGET == HWY_SCALAR

// One-lane vectors have nothing to gain on turned frames: the caller's plain code does them whole.
void TurnLuma(const uint8_t*, int, int, int, uint8_t*, ptrdiff_t, int& doneColumns, int& doneRows)
{
	doneColumns = 0;
	doneRows = 0;
}

void TurnColour(const uint8_t*, const uint8_t*, int, int, int, uint8_t*, ptrdiff_t, int& doneColumns, int& doneRows)
{
	doneColumns = 0;
	doneRows = 0;
}

#else

using ZObj::HWY_NAMESPACE::ReverseBytes16;
using ZObj::HWY_NAMESPACE::TransposeBytes16;

// Byte indices that reverse eight two-byte units, keeping each unit's byte order.
alignas(16) constexpr uint8_t ReversedPairs[16] = {14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1};

void TurnLuma(const uint8_t* luma, int width, int height, int code, uint8_t* out, ptrdiff_t outStride, int& doneColumns,
			  int& doneRows)
{
	const hn::Full128<uint8_t> d;
	doneColumns = width - width % 16;
	if (code == 2) {
		doneRows = height;
		for (int y = 0; y < height; y++) {
			const uint8_t* row = luma + static_cast<ptrdiff_t>(y) * width;
			uint8_t* target = out + static_cast<ptrdiff_t>(height - 1 - y) * outStride + width - 16;
			for (int x = 0; x < doneColumns; x += 16) {
				hn::StoreU(ReverseBytes16(hn::LoadU(d, row + x)), d, target - x);
			}
		}
		return;
	}
	doneRows = height - height % 16;
	for (int y = 0; y < doneRows; y += 16) {
		for (int x = 0; x < doneColumns; x += 16) {
			if (code == 1) {
				// Source (x, y) lands in row x, column H - 1 - y: the rows are read bottom up.
				TransposeBytes16(luma + static_cast<ptrdiff_t>(y + 15) * width + x, -width,
								 out + static_cast<ptrdiff_t>(x) * outStride + (height - 16 - y), outStride);
			} else {
				// Source (x, y) lands in row W - 1 - x, column y: the columns are written bottom up.
				TransposeBytes16(luma + static_cast<ptrdiff_t>(y) * width + x, width,
								 out + static_cast<ptrdiff_t>(width - 1 - x) * outStride + y, -outStride);
			}
		}
	}
}

// Colour turns stage the turned luma and chroma of whole turned rows in `staging` before converting them:
// the vector loads then read bytes stored long before, which the processor no longer holds in its store
// queue (a wide load over narrower stores still in flight stalls).
void TurnColour(const uint8_t* luma, const uint8_t* chroma, int width, int height, int code, uint8_t* out,
				ptrdiff_t outStride, int& doneColumns, int& doneRows)
{
	const hn::Full128<uint8_t> d;
	const hn::Full128<uint16_t> dw;
	if (code == 2) {
		// 16 pixels at a time from the row's end: pixels x + 15 and x + 14 form the first pair, and share the
		// chroma of pair x + 14 because x is even.
		doneColumns = width - width % 16;
		doneRows = height;
		std::vector<uint8_t> staging(2 * static_cast<size_t>(doneColumns));
		uint8_t* lumaRow = staging.data();
		uint8_t* pairs = lumaRow + doneColumns;
		const auto reversePairs = hn::Load(d, ReversedPairs);
		for (int y = 0; y < height; y++) {
			const uint8_t* lumaSource = luma + static_cast<ptrdiff_t>(y) * width;
			const uint8_t* chromaSource = chroma + static_cast<ptrdiff_t>(y / 2) * width;
			for (int x = 0; x < doneColumns; x += 16) {
				const int at = doneColumns - 16 - x;
				hn::StoreU(ReverseBytes16(hn::LoadU(d, lumaSource + x)), d, lumaRow + at);
				hn::StoreU(hn::TableLookupBytes(hn::LoadU(d, chromaSource + x), reversePairs), d, pairs + at);
			}
			ConvertPairsInline(lumaRow, pairs, static_cast<size_t>(doneColumns / 2),
							   out + static_cast<ptrdiff_t>(height - 1 - y) * outStride +
								   static_cast<ptrdiff_t>(width - doneColumns) * 3);
		}
		return;
	}
	// Quarter turns, 16 source columns at a time: their luma and chroma transposed over the done rows give
	// 16 turned rows. Source rows pair up as before the turn (blocks start at even rows); a turned row's
	// chroma pairs are the transposed chroma column of its pair (V) zipped with the next one (U).
	doneColumns = width - width % 16;
	doneRows = height - height % 32;
	const int chromaRows = doneRows / 2;
	std::vector<uint8_t> staging(16 * static_cast<size_t>(doneRows) + 16 * static_cast<size_t>(chromaRows) +
								 static_cast<size_t>(doneRows));
	uint8_t* lumaRows = staging.data();
	uint8_t* chromaColumns = lumaRows + 16 * static_cast<ptrdiff_t>(doneRows);
	uint8_t* pairs = chromaColumns + 16 * static_cast<ptrdiff_t>(chromaRows);
	const bool clockwise = code == 1;
	for (int x = 0; x < doneColumns; x += 16) {
		if (clockwise) {
			// Turned columns run from the bottom source row up: the block of rows y..y+15 is read bottom up
			// and lands at the mirrored place.
			for (int y = 0; y < doneRows; y += 16) {
				TransposeBytes16(luma + static_cast<ptrdiff_t>(y + 15) * width + x, -width,
								 lumaRows + (doneRows - 16 - y), doneRows);
			}
			for (int y = 0; y < chromaRows; y += 16) {
				TransposeBytes16(chroma + static_cast<ptrdiff_t>(y + 15) * width + x, -width,
								 chromaColumns + (chromaRows - 16 - y), chromaRows);
			}
		} else {
			for (int y = 0; y < doneRows; y += 16) {
				TransposeBytes16(luma + static_cast<ptrdiff_t>(y) * width + x, width, lumaRows + y, doneRows);
			}
			for (int y = 0; y < chromaRows; y += 16) {
				TransposeBytes16(chroma + static_cast<ptrdiff_t>(y) * width + x, width, chromaColumns + y, chromaRows);
			}
		}
		for (int column = 0; column < 16; column++) {
			const uint8_t* v = chromaColumns + static_cast<ptrdiff_t>(column & ~1) * chromaRows;
			const uint8_t* u = chromaColumns + static_cast<ptrdiff_t>(column | 1) * chromaRows;
			for (int k = 0; k < chromaRows; k += 16) {
				const auto vs = hn::LoadU(d, v + k);
				const auto us = hn::LoadU(d, u + k);
				hn::StoreU(hn::BitCast(d, hn::ZipLower(dw, vs, us)), d, pairs + 2 * k);
				hn::StoreU(hn::BitCast(d, hn::ZipUpper(dw, vs, us)), d, pairs + 2 * k + 16);
			}
			uint8_t* target = clockwise ? out + static_cast<ptrdiff_t>(x + column) * outStride +
											  static_cast<ptrdiff_t>(height - doneRows) * 3
										: out + static_cast<ptrdiff_t>(width - 1 - x - column) * outStride;
			ConvertPairsInline(lumaRows + static_cast<ptrdiff_t>(column) * doneRows, pairs,
							   static_cast<size_t>(chromaRows), target);
		}
	}
}

#endif

} // namespace HWY_NAMESPACE
} // namespace Image_PAVO4
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Image_PAVO4 {

HWY_EXPORT(ConvertPairs);
HWY_EXPORT(TurnLuma);
HWY_EXPORT(TurnColour);

void ConvertNv21PairsToBgr(const uint8_t* luma, const uint8_t* chroma, size_t pairs, uint8_t* out)
{
	HWY_DYNAMIC_DISPATCH(ConvertPairs)(luma, chroma, pairs, out);
}

void TurnLumaBlocks(const uint8_t* luma, int width, int height, int code, uint8_t* out, ptrdiff_t outStride,
					int& doneColumns, int& doneRows)
{
	HWY_DYNAMIC_DISPATCH(TurnLuma)(luma, width, height, code, out, outStride, doneColumns, doneRows);
}

void TurnNv21BlocksToBgr(const uint8_t* luma, const uint8_t* chroma, int width, int height, int code, uint8_t* out,
						 ptrdiff_t outStride, int& doneColumns, int& doneRows)
{
	HWY_DYNAMIC_DISPATCH(TurnColour)(luma, chroma, width, height, code, out, outStride, doneColumns, doneRows);
}

} // namespace Image_PAVO4
#endif
