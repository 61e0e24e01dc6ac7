#pragma once
// The vector kernels of the CPU engine, compiled for every instruction set Highway targets.

#include <cstddef>

namespace Dravon {

// c[i][j] = bias[j] + sum over t of a[i][t] * b[t][j]; see IMathEngine::MultiplyMatrixByMatrix.
void CpuMultiplyMatrixByMatrix(const float* a, int m, int k, const float* b, int n, const float* bias, float* c,
							   int ldc);

} // namespace Dravon
