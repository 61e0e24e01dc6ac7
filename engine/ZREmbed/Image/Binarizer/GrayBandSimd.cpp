// Compiled once per instruction set Highway targets; the dispatch at the end picks the best the processor
// has on the first call.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ZREmbed/Image/Binarizer/GrayBandSimd.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "GrayBandSimd.h"

#include <cstring>

HWY_BEFORE_NAMESPACE();
namespace PAVO4 {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

inline int quadWeight(int rank, int diagonal)
{
	return (rank == 1) * (1 + diagonal) + (rank == 2) * (1 - diagonal) - (rank == 0) - (rank == 3);
}

HWY_NOINLINE void QuadWeightsPlain(const int16_t* upper, const int16_t* lower, const int16_t* mask, int from, int width,
								   int16_t* w00, int16_t* w01, int16_t* w10, int16_t* w11)
{
	for (int x = from; x < width; x++) {
		const int p00 = upper[x - 1];
		const int p01 = upper[x];
		const int p10 = lower[x - 1];
		const int p11 = lower[x];
		const int m1 = p00 < p11 ? p00 : p11;
		const int n1 = p00 < p11 ? p11 : p00;
		const int m2 = p01 < p10 ? p01 : p10;
		const int n2 = p01 < p10 ? p10 : p01;
		const int lowMiddle = m1 < m2 ? m2 : m1;
		const int highMiddle = n1 < n2 ? n1 : n2;
		const int b = lowMiddle < highMiddle ? lowMiddle : highMiddle;
		const int cc = lowMiddle < highMiddle ? highMiddle : lowMiddle;
		const int diagonal = 2 * ((b < cc) & ((m1 > n2) | (m2 > n1)));
		// Ranks with ties broken by position, so the four are 0 .. 3 once each; tied pixels add to one entry
		// whichever takes which rank.
		const int r00 = (p01 < p00) + (p10 < p00) + (p11 < p00);
		const int r01 = (p00 <= p01) + (p10 < p01) + (p11 < p01);
		const int r10 = (p00 <= p10) + (p01 <= p10) + (p11 < p10);
		const int r11 = (p00 <= p11) + (p01 <= p11) + (p10 <= p11);
		w00[x] = static_cast<int16_t>(mask[x] * quadWeight(r00, diagonal));
		w01[x] = static_cast<int16_t>(mask[x] * quadWeight(r01, diagonal));
		w10[x] = static_cast<int16_t>(mask[x] * quadWeight(r10, diagonal));
		w11[x] = static_cast<int16_t>(mask[x] * quadWeight(r11, diagonal));
	}
}

void QuadWeights(const int16_t* upper, const int16_t* lower, const int16_t* mask, int width, int16_t* w00, int16_t* w01,
				 int16_t* w10, int16_t* w11)
{
	int x = 1;
#if HWY_TARGET != HWY_SCALAR
	const hn::ScalableTag<int16_t> d;
	const int lanes = static_cast<int>(hn::Lanes(d));
	const auto one = hn::Set(d, 1);
	const auto two = hn::Set(d, 2);
	const auto minusOne = hn::Set(d, -1);
	// A true comparison is -1 in every bit: sums of them are minus the counts.
	auto count = [d](auto m) { return hn::VecFromMask(d, m); };
	for (; x + lanes <= width; x += lanes) {
		const auto p00 = hn::LoadU(d, upper + x - 1);
		const auto p01 = hn::LoadU(d, upper + x);
		const auto p10 = hn::LoadU(d, lower + x - 1);
		const auto p11 = hn::LoadU(d, lower + x);
		const auto m1 = hn::Min(p00, p11);
		const auto n1 = hn::Max(p00, p11);
		const auto m2 = hn::Min(p01, p10);
		const auto n2 = hn::Max(p01, p10);
		const auto lowMiddle = hn::Max(m1, m2);
		const auto highMiddle = hn::Min(n1, n2);
		const auto split = hn::Ne(lowMiddle, highMiddle);
		const auto onDiagonal = hn::Or(hn::Gt(m1, n2), hn::Gt(m2, n1));
		const auto diagonal = hn::IfThenElseZero(hn::And(split, onDiagonal), two);
		const auto second = hn::Add(one, diagonal);
		const auto third = hn::Sub(one, diagonal);
		const auto m = hn::LoadU(d, mask + x);
		auto weight = [&](auto negativeRank) {
			const auto w = hn::IfThenElse(hn::Eq(negativeRank, minusOne), second,
										  hn::IfThenElse(hn::Eq(negativeRank, hn::Neg(two)), third, minusOne));
			return hn::Mul(w, m);
		};
		const auto r00 = hn::Add(hn::Add(count(hn::Lt(p01, p00)), count(hn::Lt(p10, p00))), count(hn::Lt(p11, p00)));
		const auto r01 =
			hn::Add(hn::Add(count(hn::Not(hn::Gt(p00, p01))), count(hn::Lt(p10, p01))), count(hn::Lt(p11, p01)));
		const auto r10 = hn::Add(hn::Add(count(hn::Not(hn::Gt(p00, p10))), count(hn::Not(hn::Gt(p01, p10)))),
								 count(hn::Lt(p11, p10)));
		const auto r11 = hn::Add(hn::Add(count(hn::Not(hn::Gt(p00, p11))), count(hn::Not(hn::Gt(p01, p11)))),
								 count(hn::Not(hn::Gt(p10, p11))));
		hn::StoreU(weight(r00), d, w00 + x);
		hn::StoreU(weight(r01), d, w01 + x);
		hn::StoreU(weight(r10), d, w10 + x);
		hn::StoreU(weight(r11), d, w11 + x);
	}
#endif
	if (x < width) {
		QuadWeightsPlain(upper, lower, mask, x, width, w00, w01, w10, w11);
	}
}

HWY_NOINLINE void PixelWeightsPlain(const GrayBand::TPixelWeightRows& r, int from, int width, int flatDifference)
{
	auto flat = [flatDifference](int diff) { return (diff <= flatDifference) & (diff >= -flatDifference); };
	auto sign = [](int diff) { return (diff > 0) - (diff < 0); };
	for (int x = from; x < width; x++) {
		const int v = r.Own[x];
		const int left = r.Across * r.PairMask[x];
		const int right = r.Across * r.PairMask[x + 1];
		const int dl = r.Own[x - 1] - v;
		const int dr = r.Own[x + 1] - v;
		const int du = r.Up[x] - v;
		const int dd = r.Down[x] - v;
		r.Flat[x] =
			static_cast<int16_t>(left * flat(dl) + right * flat(dr) + r.Vertical * flat(du) + r.Below * flat(dd));
		r.Edge[x] =
			static_cast<int16_t>(left * sign(dl) + right * sign(dr) + r.Vertical * sign(du) + r.Below * sign(dd));
		r.Contrast[x] = static_cast<int16_t>(left * dl + right * dr + r.Vertical * du + r.Below * dd);
		r.Euler[x] = static_cast<int16_t>(r.W10[x + 1] + r.W11[x] + r.W00[x + 1] + r.W01[x]);
	}
}

void PixelWeights(const GrayBand::TPixelWeightRows& r, int width, int flatDifference)
{
	int x = 0;
#if HWY_TARGET != HWY_SCALAR
	const hn::ScalableTag<int16_t> d;
	const int lanes = static_cast<int>(hn::Lanes(d));
	const auto zero = hn::Zero(d);
	const auto limit = hn::Set(d, static_cast<int16_t>(flatDifference + 1));
	const auto across = hn::Set(d, static_cast<int16_t>(r.Across));
	const auto vertical = hn::Set(d, static_cast<int16_t>(r.Vertical));
	const auto below = hn::Set(d, static_cast<int16_t>(r.Below));
	for (; x + lanes <= width; x += lanes) {
		const auto v = hn::LoadU(d, r.Own + x);
		const auto left = hn::Mul(across, hn::LoadU(d, r.PairMask + x));
		const auto right = hn::Mul(across, hn::LoadU(d, r.PairMask + x + 1));
		const auto dl = hn::Sub(hn::LoadU(d, r.Own + x - 1), v);
		const auto dr = hn::Sub(hn::LoadU(d, r.Own + x + 1), v);
		const auto du = hn::Sub(hn::LoadU(d, r.Up + x), v);
		const auto dd = hn::Sub(hn::LoadU(d, r.Down + x), v);
		// Comparisons give -1 for true: the flat and sign terms are subtracted.
		auto flat = [&](auto diff, auto weight) {
			return hn::Mul(weight, hn::VecFromMask(d, hn::Lt(hn::Abs(diff), limit)));
		};
		auto sign = [&](auto diff, auto weight) {
			return hn::Mul(weight,
						   hn::Sub(hn::VecFromMask(d, hn::Lt(diff, zero)), hn::VecFromMask(d, hn::Gt(diff, zero))));
		};
		const auto flatSum =
			hn::Add(hn::Add(flat(dl, left), flat(dr, right)), hn::Add(flat(du, vertical), flat(dd, below)));
		const auto signSum =
			hn::Add(hn::Add(sign(dl, left), sign(dr, right)), hn::Add(sign(du, vertical), sign(dd, below)));
		const auto contrast =
			hn::Add(hn::Add(hn::Mul(dl, left), hn::Mul(dr, right)), hn::Add(hn::Mul(du, vertical), hn::Mul(dd, below)));
		const auto euler = hn::Add(hn::Add(hn::LoadU(d, r.W10 + x + 1), hn::LoadU(d, r.W11 + x)),
								   hn::Add(hn::LoadU(d, r.W00 + x + 1), hn::LoadU(d, r.W01 + x)));
		hn::StoreU(hn::Neg(flatSum), d, r.Flat + x);
		hn::StoreU(signSum, d, r.Edge + x);
		hn::StoreU(contrast, d, r.Contrast + x);
		hn::StoreU(euler, d, r.Euler + x);
	}
#endif
	if (x < width) {
		PixelWeightsPlain(r, x, width, flatDifference);
	}
}

void BitsAtLeast(const uint8_t* row, const uint8_t* thresholds, int width, uint64_t* bits)
{
	std::memset(bits, 0, sizeof(uint64_t) * static_cast<size_t>((width + 63) / 64));
	int x = 0;
#if HWY_TARGET != HWY_SCALAR
	const hn::ScalableTag<uint8_t> d;
	const int lanes = static_cast<int>(hn::Lanes(d));
	if (lanes >= 8) {
		// Mask bits are stored lowest lane first, eight to a byte: the bytes of little-endian words.
		static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "bit words are filled byte by byte");
		uint8_t* bytes = reinterpret_cast<uint8_t*>(bits);
		for (; x + lanes <= width; x += lanes) {
			const auto below = hn::Lt(hn::LoadU(d, row + x), hn::LoadU(d, thresholds + x));
			hn::StoreMaskBits(d, hn::Not(below), bytes + x / 8);
		}
	}
#endif
	for (; x < width; x++) {
		bits[x / 64] |= static_cast<uint64_t>(row[x] >= thresholds[x]) << (x % 64);
	}
}

} // namespace HWY_NAMESPACE
} // namespace PAVO4
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace PAVO4 {
namespace GrayBand {

HWY_EXPORT(QuadWeights);
HWY_EXPORT(PixelWeights);
HWY_EXPORT(BitsAtLeast);

void QuadWeights(const int16_t* upper, const int16_t* lower, const int16_t* mask, int width, int16_t* w00, int16_t* w01,
				 int16_t* w10, int16_t* w11)
{
	HWY_DYNAMIC_DISPATCH(QuadWeights)(upper, lower, mask, width, w00, w01, w10, w11);
}

void PixelWeights(const TPixelWeightRows& rows, int width, int flatDifference)
{
	HWY_DYNAMIC_DISPATCH(PixelWeights)(rows, width, flatDifference);
}

void BitsAtLeast(const uint8_t* row, const uint8_t* thresholds, int width, uint64_t* bits)
{
	HWY_DYNAMIC_DISPATCH(BitsAtLeast)(row, thresholds, width, bits);
}

} // namespace GrayBand
} // namespace PAVO4
#endif
