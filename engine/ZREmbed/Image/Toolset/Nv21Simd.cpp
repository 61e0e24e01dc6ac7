// Compiled once per instruction set Highway targets; the dispatch at the end picks the best the processor
// has on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ZREmbed/Image/Toolset/Nv21Simd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "Nv21Simd.h"

HWY_BEFORE_NAMESPACE();
namespace Image_PAVO4 {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// Drops the fraction bits of a Q15 value (already holding the rounding half) and clamps it to a byte.
template <class V>
HWY_INLINE V Q15ToByte(V value, V zero, V maxByte)
{
	return hn::Min(hn::Max(hn::ShiftRight<15>(value), zero), maxByte);
}

// The vector form of Nv21Formula::WritePixel. Each 32-bit lane holds one pixel pair: the two luma bytes
// and the two chroma bytes of the pair are read as one 16-bit word each, so the chroma terms are computed
// once per pair, and the even and odd pixels' bytes are packed back into one word per channel.
void ConvertPairs(const uint8_t* luma, const uint8_t* chroma, size_t pairs, uint8_t* out)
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
	for (; done < pairs; done++) {
		const int v = chroma[2 * done] - ChromaOffset;
		const int u = chroma[2 * done + 1] - ChromaOffset;
		WritePixel(out + 6 * done, luma[2 * done], v, u);
		WritePixel(out + 6 * done + 3, luma[2 * done + 1], v, u);
	}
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

// One round of the 16 x 16 byte transpose: row 2i takes the low halves of rows i and i + 8 interleaved,
// row 2i + 1 their high halves. Each round rotates the eight bits of a byte's (row, column) position by
// one, so four rounds transpose. Written with named vectors: scalable vector types cannot form arrays.
template <class D, class V>
HWY_INLINE void TransposeRound(D d, V& v0, V& v1, V& v2, V& v3, V& v4, V& v5, V& v6, V& v7, V& v8, V& v9, V& v10,
	V& v11, V& v12, V& v13, V& v14, V& v15)
{
	const V t0 = hn::InterleaveLower(d, v0, v8);
	const V t1 = hn::InterleaveUpper(d, v0, v8);
	const V t2 = hn::InterleaveLower(d, v1, v9);
	const V t3 = hn::InterleaveUpper(d, v1, v9);
	const V t4 = hn::InterleaveLower(d, v2, v10);
	const V t5 = hn::InterleaveUpper(d, v2, v10);
	const V t6 = hn::InterleaveLower(d, v3, v11);
	const V t7 = hn::InterleaveUpper(d, v3, v11);
	const V t8 = hn::InterleaveLower(d, v4, v12);
	const V t9 = hn::InterleaveUpper(d, v4, v12);
	const V t10 = hn::InterleaveLower(d, v5, v13);
	const V t11 = hn::InterleaveUpper(d, v5, v13);
	const V t12 = hn::InterleaveLower(d, v6, v14);
	const V t13 = hn::InterleaveUpper(d, v6, v14);
	const V t14 = hn::InterleaveLower(d, v7, v15);
	const V t15 = hn::InterleaveUpper(d, v7, v15);
	v0 = t0;
	v1 = t1;
	v2 = t2;
	v3 = t3;
	v4 = t4;
	v5 = t5;
	v6 = t6;
	v7 = t7;
	v8 = t8;
	v9 = t9;
	v10 = t10;
	v11 = t11;
	v12 = t12;
	v13 = t13;
	v14 = t14;
	v15 = t15;
}

// Transposes 16 x 16 bytes: source row i starts at source + i * sourceStep, destination row j at
// destination + j * destinationStep (either step may be negative, which mirrors the block).
HWY_INLINE void Transpose16(const uint8_t* source, ptrdiff_t sourceStep, uint8_t* destination, ptrdiff_t destinationStep)
{
	const hn::Full128<uint8_t> d;
	auto v0 = hn::LoadU(d, source);
	auto v1 = hn::LoadU(d, source + sourceStep);
	auto v2 = hn::LoadU(d, source + 2 * sourceStep);
	auto v3 = hn::LoadU(d, source + 3 * sourceStep);
	auto v4 = hn::LoadU(d, source + 4 * sourceStep);
	auto v5 = hn::LoadU(d, source + 5 * sourceStep);
	auto v6 = hn::LoadU(d, source + 6 * sourceStep);
	auto v7 = hn::LoadU(d, source + 7 * sourceStep);
	auto v8 = hn::LoadU(d, source + 8 * sourceStep);
	auto v9 = hn::LoadU(d, source + 9 * sourceStep);
	auto v10 = hn::LoadU(d, source + 10 * sourceStep);
	auto v11 = hn::LoadU(d, source + 11 * sourceStep);
	auto v12 = hn::LoadU(d, source + 12 * sourceStep);
	auto v13 = hn::LoadU(d, source + 13 * sourceStep);
	auto v14 = hn::LoadU(d, source + 14 * sourceStep);
	auto v15 = hn::LoadU(d, source + 15 * sourceStep);
	for (int round = 0; round < 4; round++) {
		TransposeRound(d, v0, v1, v2, v3, v4, v5, v6, v7, v8, v9, v10, v11, v12, v13, v14, v15);
	}
	hn::StoreU(v0, d, destination);
	hn::StoreU(v1, d, destination + destinationStep);
	hn::StoreU(v2, d, destination + 2 * destinationStep);
	hn::StoreU(v3, d, destination + 3 * destinationStep);
	hn::StoreU(v4, d, destination + 4 * destinationStep);
	hn::StoreU(v5, d, destination + 5 * destinationStep);
	hn::StoreU(v6, d, destination + 6 * destinationStep);
	hn::StoreU(v7, d, destination + 7 * destinationStep);
	hn::StoreU(v8, d, destination + 8 * destinationStep);
	hn::StoreU(v9, d, destination + 9 * destinationStep);
	hn::StoreU(v10, d, destination + 10 * destinationStep);
	hn::StoreU(v11, d, destination + 11 * destinationStep);
	hn::StoreU(v12, d, destination + 12 * destinationStep);
	hn::StoreU(v13, d, destination + 13 * destinationStep);
	hn::StoreU(v14, d, destination + 14 * destinationStep);
	hn::StoreU(v15, d, destination + 15 * destinationStep);
}

// Byte indices that reverse 16 bytes.
alignas(16) constexpr uint8_t ReversedBytes[16] = { 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 };
// Byte indices that reverse eight two-byte units, keeping each unit's byte order.
alignas(16) constexpr uint8_t ReversedPairs[16] = { 14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1 };

void TurnLuma(const uint8_t* luma, int width, int height, int code, uint8_t* out, ptrdiff_t outStride,
	int& doneColumns, int& doneRows)
{
	const hn::Full128<uint8_t> d;
	doneColumns = width - width % 16;
	if (code == 2) {
		doneRows = height;
		const auto reverse = hn::Load(d, ReversedBytes);
		for (int y = 0; y < height; y++) {
			const uint8_t* row = luma + static_cast<ptrdiff_t>(y) * width;
			uint8_t* target = out + static_cast<ptrdiff_t>(height - 1 - y) * outStride + width - 16;
			for (int x = 0; x < doneColumns; x += 16) {
				hn::StoreU(hn::TableLookupBytes(hn::LoadU(d, row + x), reverse), d, target - x);
			}
		}
		return;
	}
	doneRows = height - height % 16;
	for (int y = 0; y < doneRows; y += 16) {
		for (int x = 0; x < doneColumns; x += 16) {
			if (code == 1) {
				// Source (x, y) lands in row x, column H - 1 - y: the rows are read bottom up.
				Transpose16(luma + static_cast<ptrdiff_t>(y + 15) * width + x, -width,
					out + static_cast<ptrdiff_t>(x) * outStride + (height - 16 - y), outStride);
			} else {
				// Source (x, y) lands in row W - 1 - x, column y: the columns are written bottom up.
				Transpose16(luma + static_cast<ptrdiff_t>(y) * width + x, width,
					out + static_cast<ptrdiff_t>(width - 1 - x) * outStride + y, -outStride);
			}
		}
	}
}

void TurnColour(const uint8_t* luma, const uint8_t* chroma, int width, int height, int code, uint8_t* out,
	ptrdiff_t outStride, int& doneColumns, int& doneRows)
{
	const hn::Full128<uint8_t> d;
	const hn::Full128<uint16_t> dw;
	// One block's luma and chroma, laid out as the turned rows need them.
	HWY_ALIGN uint8_t lumaBlock[16 * 32];
	HWY_ALIGN uint8_t chromaBlock[16 * 16];
	HWY_ALIGN uint8_t pairs[32];
	if (code == 2) {
		// 32 columns of a row at a time, reversed: pixels x + 31 and x + 30 form the first pair, and they
		// share the chroma of pair x + 30 because x is even.
		doneColumns = width - width % 32;
		doneRows = height;
		const auto reverseBytes = hn::Load(d, ReversedBytes);
		const auto reversePairs = hn::Load(d, ReversedPairs);
		for (int y = 0; y < height; y++) {
			const uint8_t* lumaRow = luma + static_cast<ptrdiff_t>(y) * width;
			const uint8_t* chromaRow = chroma + static_cast<ptrdiff_t>(y / 2) * width;
			uint8_t* target = out + static_cast<ptrdiff_t>(height - 1 - y) * outStride;
			for (int x = 0; x < doneColumns; x += 32) {
				hn::Store(hn::TableLookupBytes(hn::LoadU(d, lumaRow + x + 16), reverseBytes), d, lumaBlock);
				hn::Store(hn::TableLookupBytes(hn::LoadU(d, lumaRow + x), reverseBytes), d, lumaBlock + 16);
				hn::Store(hn::TableLookupBytes(hn::LoadU(d, chromaRow + x + 16), reversePairs), d, pairs);
				hn::Store(hn::TableLookupBytes(hn::LoadU(d, chromaRow + x), reversePairs), d, pairs + 16);
				ConvertPairs(lumaBlock, pairs, 16, target + static_cast<ptrdiff_t>(width - 32 - x) * 3);
			}
		}
		return;
	}
	// Quarter turns: 16 source columns by 32 source rows at a time. Each source column becomes a turned row
	// of 32 pixels; its rows pair up as in the source (the block starts at an even row), and its chroma is
	// the block's transposed chroma column (V) with the next one (U).
	doneColumns = width - width % 16;
	doneRows = height - height % 32;
	const bool clockwise = code == 1;
	for (int y = 0; y < doneRows; y += 32) {
		for (int x = 0; x < doneColumns; x += 16) {
			if (clockwise) {
				// Turned rows run from the block's bottom row up.
				const uint8_t* bottom = luma + static_cast<ptrdiff_t>(y + 31) * width + x;
				Transpose16(bottom, -width, lumaBlock, 32);
				Transpose16(bottom - 16 * static_cast<ptrdiff_t>(width), -width, lumaBlock + 16, 32);
				Transpose16(chroma + static_cast<ptrdiff_t>(y / 2 + 15) * width + x, -width, chromaBlock, 16);
			} else {
				const uint8_t* top = luma + static_cast<ptrdiff_t>(y) * width + x;
				Transpose16(top, width, lumaBlock, 32);
				Transpose16(top + 16 * static_cast<ptrdiff_t>(width), width, lumaBlock + 16, 32);
				Transpose16(chroma + static_cast<ptrdiff_t>(y / 2) * width + x, width, chromaBlock, 16);
			}
			for (int column = 0; column < 16; column++) {
				const auto v = hn::Load(d, chromaBlock + 16 * (column & ~1));
				const auto u = hn::Load(d, chromaBlock + 16 * (column | 1));
				hn::Store(hn::BitCast(d, hn::ZipLower(dw, v, u)), d, pairs);
				hn::Store(hn::BitCast(d, hn::ZipUpper(dw, v, u)), d, pairs + 16);
				uint8_t* target = clockwise
					? out + static_cast<ptrdiff_t>(x + column) * outStride + static_cast<ptrdiff_t>(height - 32 - y) * 3
					: out + static_cast<ptrdiff_t>(width - 1 - x - column) * outStride + static_cast<ptrdiff_t>(y) * 3;
				ConvertPairs(lumaBlock + 32 * column, pairs, 16, target);
			}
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
