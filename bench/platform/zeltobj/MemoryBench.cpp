// doAlloc/doFree against the C heap they sit on, and the cell and stack managers against both.

#include <ZObj/MemoryManagers.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const std::size_t SmallObject = 48;

void BM_MallocFree(benchmark::State& state)
{
	for (auto _ : state) {
		void* block = std::malloc(SmallObject);
		benchmark::DoNotOptimize(block);
		std::free(block);
	}
}
BENCHMARK(BM_MallocFree);

void BM_DoAllocDoFree(benchmark::State& state)
{
	for (auto _ : state) {
		void* block = ZObj::doAlloc(SmallObject);
		benchmark::DoNotOptimize(block);
		ZObj::doFree(block);
	}
}
BENCHMARK(BM_DoAllocDoFree);

void BM_DoAllocOnBlockManager(benchmark::State& state)
{
	ZObj::CBlockManager cells(static_cast<int>(SmallObject + 16), 65536);
	ZObj::CMemoryManagerSwitcher on(&cells);
	for (auto _ : state) {
		void* block = ZObj::doAlloc(SmallObject);
		benchmark::DoNotOptimize(block);
		ZObj::doFree(block);
	}
}
BENCHMARK(BM_DoAllocOnBlockManager);

void BM_ThreadSafeBlockManager(benchmark::State& state)
{
	ZObj::CThreadSafeAllocator<ZObj::CBlockManager> cells(static_cast<int>(SmallObject), 65536, nullptr);
	for (auto _ : state) {
		void* block = cells.Alloc(static_cast<int>(SmallObject));
		benchmark::DoNotOptimize(block);
		cells.Free(block);
	}
}
BENCHMARK(BM_ThreadSafeBlockManager);

void BM_StackManagerThousandBlocks(benchmark::State& state)
{
	ZObj::CStackManager stack(65536);
	for (auto _ : state) {
		const ZObj::CStackManager::TMark mark = stack.Mark();
		for (int i = 0; i < 1000; i++) {
			benchmark::DoNotOptimize(stack.Alloc(static_cast<int>(SmallObject)));
		}
		stack.Release(mark);
	}
}
BENCHMARK(BM_StackManagerThousandBlocks);

} // namespace
