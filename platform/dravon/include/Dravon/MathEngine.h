#pragma once
// Math engines: where blob values live and the kernels that work on them. This build has the CPU engine
// (vectorised with Highway, the instruction set chosen at run time); no GPU engine is offered.

#include "DravonApi.h"

#include <cstddef>

namespace Dravon {

class DRAVON_API IMathEngine {
public:
	virtual ~IMathEngine();

	// Host-to-device and device-to-host copies of `count` floats.
	virtual void DataExchangeToDevice(float* device, const float* host, std::size_t count) = 0;
	virtual void DataExchangeToHost(float* host, const float* device, std::size_t count) = 0;
	// Releases the buffers kept between runs. The CPU engine keeps none: its layers hold their own scratch
	// rows, so one engine serves networks on several threads.
	virtual void CleanUp() = 0;

	// c[i][j] = bias[j] + sum over t of a[i][t] * b[t][j], for i < m, j < n, t < k. Row strides: a k, b n,
	// c ldc. `bias` may be null.
	virtual void MultiplyMatrixByMatrix(const float* a, int m, int k, const float* b, int n, const float* bias,
										float* c, int ldc) = 0;
};

// The process-wide CPU engine; owned by the library.
DRAVON_API IMathEngine& GetDefaultCpuMathEngine();
// A new GPU engine owned by the caller, or null when none is available (always null in this build).
DRAVON_API IMathEngine* GetRecommendedGpuMathEngine(unsigned int memoryLimit);
// A new CPU engine owned by the caller: for callers that run networks on several threads at once.
DRAVON_API IMathEngine* CreateCpuMathEngine();

} // namespace Dravon
