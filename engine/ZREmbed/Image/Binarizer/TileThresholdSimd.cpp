// Compiled once per instruction set Highway targets; the dispatch at the end picks the best the processor
// has on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ZREmbed/Image/Binarizer/TileThresholdSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "TileThresholdSimd.h"

HWY_BEFORE_NAMESPACE();
namespace PAVO4 {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Columns from `from` on, one at a time.
HWY_NOINLINE void SumColumnsPlain(const uint8_t* rows, ptrdiff_t stride, int count, int from, int width,
								  uint16_t* columnSums, uint64_t* quadSums, uint32_t* squarePairs)
{
	for (int x = from; x < width; x++) {
		int sum = 0;
		uint32_t squares = 0;
		for (int r = 0; r < count; r++) {
			const int v = rows[r * stride + x];
			sum += v;
			squares += static_cast<uint32_t>(v * v);
		}
		columnSums[x] = static_cast<uint16_t>(sum);
		squarePairs[x / 2] += squares;
	}
	for (int q = (from + 3) / 4; 4 * q + 4 <= width; q++) {
		quadSums[q] = static_cast<uint64_t>(columnSums[4 * q]) + columnSums[4 * q + 1] + columnSums[4 * q + 2] +
					  columnSums[4 * q + 3];
	}
}

void SumRowGroup(const uint8_t* rows, ptrdiff_t stride, int count, int width, uint16_t* columnSums, uint64_t* quadSums,
				 uint32_t* squarePairs)
{
	int x = 0;
#if HWY_TARGET != HWY_SCALAR
	// Each 16-bit lane sums one column over the rows; a pixel's square fits 16 bits, and the squares of
	// neighbouring columns are added into 32-bit lanes, those into the pair sums. Quads: the 16-bit column
	// sums added in pairs (32-bit lanes), then the pairs in pairs (64-bit lanes).
	const hn::ScalableTag<uint16_t> d16;
	const hn::Rebind<uint8_t, decltype(d16)> d8;
	const hn::Repartition<uint32_t, decltype(d16)> d32;
	const hn::Repartition<uint64_t, decltype(d16)> d64;
	const int lanes = static_cast<int>(hn::Lanes(d16));
	const auto low16 = hn::Set(d32, 0xFFFFu);
	const auto low32 = hn::Set(d64, 0xFFFFFFFFull);
	for (; x + lanes <= width; x += lanes) {
		auto sum = hn::Zero(d16);
		auto squares = hn::Zero(d32);
		for (int r = 0; r < count; r++) {
			const auto v = hn::PromoteTo(d16, hn::LoadU(d8, rows + r * stride + x));
			sum = hn::Add(sum, v);
			const auto square = hn::BitCast(d32, hn::Mul(v, v));
			squares = hn::Add(squares, hn::Add(hn::And(square, low16), hn::ShiftRight<16>(square)));
		}
		hn::StoreU(sum, d16, columnSums + x);
		hn::StoreU(hn::Add(hn::LoadU(d32, squarePairs + x / 2), squares), d32, squarePairs + x / 2);
		const auto pairs32 = hn::BitCast(d32, sum);
		const auto pairs = hn::BitCast(d64, hn::Add(hn::And(pairs32, low16), hn::ShiftRight<16>(pairs32)));
		hn::StoreU(hn::Add(hn::And(pairs, low32), hn::ShiftRight<32>(pairs)), d64, quadSums + x / 4);
	}
#endif
	if (x < width) {
		SumColumnsPlain(rows, stride, count, x, width, columnSums, quadSums, squarePairs);
	}
}

// Bits of the pixels from `from` on, one at a time.
HWY_NOINLINE void InkBitsPlain(const uint8_t* row, int from, int width, bool complement, const int* limits,
							   uint32_t* bits)
{
	const int flip = complement ? 0xFF : 0;
	for (int x = from; x < width; x++) {
		const int limit = limits[x / TileThreshold::Side];
		if (x % TileThreshold::Side == 0) {
			bits[x / TileThreshold::Side] = 0;
		}
		if ((row[x] ^ flip) <= limit) {
			bits[x / TileThreshold::Side] |= 1u << (x % TileThreshold::Side);
		}
	}
}

void InkBitsOfRow(const uint8_t* row, int width, bool complement, const int* limits, uint32_t* bits)
{
	int done = 0;
#if HWY_TARGET != HWY_SCALAR
	const int side = TileThreshold::Side;
	const int whole = width / side;
	// At most 32 lanes, so that a vector never spans two tiles.
	const hn::CappedTag<uint8_t, 32> d;
	const int lanes = static_cast<int>(hn::Lanes(d));
	const auto flip = hn::Set(d, complement ? 0xFF : 0);
	const auto zero = hn::Zero(d);
	if (lanes >= 8) {
		for (int j = 0; j < whole; j++) {
			if (limits[j] < 0) {
				bits[j] = 0;
				continue;
			}
			// At most the limit: nothing left when the limit is taken off with saturation.
			const auto limit = hn::Set(d, static_cast<uint8_t>(limits[j] < 255 ? limits[j] : 255));
			uint8_t packed[4] = {0, 0, 0, 0};
			for (int k = 0; k < side; k += lanes) {
				const auto v = hn::Xor(hn::LoadU(d, row + j * side + k), flip);
				hn::StoreMaskBits(d, hn::Eq(hn::SaturatedSub(v, limit), zero), packed + k / 8);
			}
			bits[j] = static_cast<uint32_t>(packed[0]) | static_cast<uint32_t>(packed[1]) << 8 |
					  static_cast<uint32_t>(packed[2]) << 16 | static_cast<uint32_t>(packed[3]) << 24;
		}
		done = whole * side;
	}
#endif
	if (done < width) {
		InkBitsPlain(row, done, width, complement, limits, bits);
	}
}

} // namespace HWY_NAMESPACE
} // namespace PAVO4
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace PAVO4 {
namespace TileThreshold {

HWY_EXPORT(SumRowGroup);
HWY_EXPORT(InkBitsOfRow);

void SumRowGroup(const uint8_t* rows, ptrdiff_t stride, int count, int width, uint16_t* columnSums, uint64_t* quadSums,
				 uint32_t* squarePairs)
{
	HWY_DYNAMIC_DISPATCH(SumRowGroup)(rows, stride, count, width, columnSums, quadSums, squarePairs);
}

void InkBitsOfRow(const uint8_t* row, int width, bool complement, const int* limits, uint32_t* bits)
{
	HWY_DYNAMIC_DISPATCH(InkBitsOfRow)(row, width, complement, limits, bits);
}

} // namespace TileThreshold
} // namespace PAVO4
#endif
