#include <ZeltObj/src/BlockReserve.h>
#include <ZeltObj/src/FastHeapManager.h>
#include <ZObj/MemoryManagers.h>

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using PAVO4::CBlockReserve;

namespace {

TEST(BlockReserveThreadTest, CallHeapsOnSeveralThreadsShareOneReserve)
{
	CBlockReserve reserve(1 << 20, ZObj::DefaultManager());
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&reserve, t] {
			for (int round = 0; round < 20; round++) {
				ZObj::CThreadSafeAllocator<PAVO4::CFastHeapManager> heap(4096, &reserve);
				for (int i = 0; i < 50; i++) {
					char* block = static_cast<char*>(heap.Alloc(100 + (i + t) % 3000));
					block[0] = static_cast<char>(t);
				}
			}
		});
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	EXPECT_GT(reserve.KeptBlockCount(), 0);
	EXPECT_LE(reserve.KeptBytes(), 1u << 20);
}

} // namespace
