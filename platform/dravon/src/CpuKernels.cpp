// Compiled once per instruction set Highway targets; the dispatch picks the best the processor has.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "CpuKernels.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "CpuKernels.h"

HWY_BEFORE_NAMESPACE();
namespace Dravon {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

// One row of c: the columns in blocks of four vectors held in registers while the k products are added
// (each a broadcast of a[i][t] times a row of b), then single vectors, then the scalar tail.
HWY_NOINLINE void MultiplyRow(const float* a, int k, const float* b, int n, const float* bias, float* c)
{
	const hn::ScalableTag<float> d;
	const int lanes = static_cast<int>(hn::Lanes(d));
	int j = 0;
	for (; j + 4 * lanes <= n; j += 4 * lanes) {
		auto acc0 = bias != nullptr ? hn::LoadU(d, bias + j) : hn::Zero(d);
		auto acc1 = bias != nullptr ? hn::LoadU(d, bias + j + lanes) : hn::Zero(d);
		auto acc2 = bias != nullptr ? hn::LoadU(d, bias + j + 2 * lanes) : hn::Zero(d);
		auto acc3 = bias != nullptr ? hn::LoadU(d, bias + j + 3 * lanes) : hn::Zero(d);
		const float* row = b + j;
		for (int t = 0; t < k; t++, row += n) {
			const auto value = hn::Set(d, a[t]);
			acc0 = hn::MulAdd(value, hn::LoadU(d, row), acc0);
			acc1 = hn::MulAdd(value, hn::LoadU(d, row + lanes), acc1);
			acc2 = hn::MulAdd(value, hn::LoadU(d, row + 2 * lanes), acc2);
			acc3 = hn::MulAdd(value, hn::LoadU(d, row + 3 * lanes), acc3);
		}
		hn::StoreU(acc0, d, c + j);
		hn::StoreU(acc1, d, c + j + lanes);
		hn::StoreU(acc2, d, c + j + 2 * lanes);
		hn::StoreU(acc3, d, c + j + 3 * lanes);
	}
	for (; j + lanes <= n; j += lanes) {
		auto acc = bias != nullptr ? hn::LoadU(d, bias + j) : hn::Zero(d);
		const float* row = b + j;
		for (int t = 0; t < k; t++, row += n) {
			acc = hn::MulAdd(hn::Set(d, a[t]), hn::LoadU(d, row), acc);
		}
		hn::StoreU(acc, d, c + j);
	}
	if (j < n) {
		if (n - j == 1) {
			// A single column (one filter, one output): a dot product over k, vectorised along k.
			auto acc = hn::Zero(d);
			int t = 0;
			// b's column j is strided; gathered through a scalar loop only for the tail of k.
			float sum = bias != nullptr ? bias[j] : 0.f;
			if (n == 1) {
				for (; t + lanes <= k; t += lanes) {
					acc = hn::MulAdd(hn::LoadU(d, a + t), hn::LoadU(d, b + t), acc);
				}
				sum += hn::GetLane(hn::SumOfLanes(d, acc));
			}
			for (; t < k; t++) {
				sum += a[t] * b[static_cast<std::size_t>(t) * n + j];
			}
			c[j] = sum;
			return;
		}
		for (int jj = j; jj < n; jj++) {
			c[jj] = bias != nullptr ? bias[jj] : 0.f;
		}
		const float* row = b;
		for (int t = 0; t < k; t++, row += n) {
			const float value = a[t];
			for (int jj = j; jj < n; jj++) {
				c[jj] += value * row[jj];
			}
		}
	}
}

void MultiplyMatrixByMatrix(const float* a, int m, int k, const float* b, int n, const float* bias, float* c, int ldc)
{
	for (int i = 0; i < m; i++) {
		MultiplyRow(a + static_cast<std::size_t>(i) * k, k, b, n, bias, c + static_cast<std::size_t>(i) * ldc);
	}
}

} // namespace HWY_NAMESPACE
} // namespace Dravon
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Dravon {

HWY_EXPORT(MultiplyMatrixByMatrix);

void CpuMultiplyMatrixByMatrix(const float* a, int m, int k, const float* b, int n, const float* bias, float* c,
							   int ldc)
{
	HWY_DYNAMIC_DISPATCH(MultiplyMatrixByMatrix)(a, m, k, b, n, bias, c, ldc);
}

} // namespace Dravon
#endif
