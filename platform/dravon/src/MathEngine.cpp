// The CPU math engine.

#include "CpuKernels.h"

#include <Dravon/MathEngine.h>

#include <cstring>

namespace Dravon {

IMathEngine::~IMathEngine() = default;

namespace {

class CCpuMathEngine : public IMathEngine {
public:
	void DataExchangeToDevice(float* device, const float* host, std::size_t count) override
	{
		copy(device, host, count);
	}
	void DataExchangeToHost(float* host, const float* device, std::size_t count) override { copy(host, device, count); }
	void CleanUp() override {}
	void MultiplyMatrixByMatrix(const float* a, int m, int k, const float* b, int n, const float* bias, float* c,
								int ldc) override
	{
		DRAVON_CHECK(a != nullptr && b != nullptr && c != nullptr);
		DRAVON_CHECK(m >= 0 && k >= 0 && n >= 0 && ldc >= n);
		CpuMultiplyMatrixByMatrix(a, m, k, b, n, bias, c, ldc);
	}

private:
	static void copy(float* to, const float* from, std::size_t count)
	{
		DRAVON_CHECK(to != nullptr && from != nullptr);
		if (to != from && count > 0) {
			std::memmove(to, from, count * sizeof(float));
		}
	}
};

} // namespace

IMathEngine& GetDefaultCpuMathEngine()
{
	// Never destroyed: networks held by other libraries' static caches may outlive this library's statics.
	static CCpuMathEngine* const engine = new CCpuMathEngine();
	return *engine;
}

IMathEngine* GetRecommendedGpuMathEngine(unsigned int /*memoryLimit*/)
{
	return nullptr;
}

IMathEngine* CreateCpuMathEngine()
{
	return new CCpuMathEngine();
}

} // namespace Dravon
