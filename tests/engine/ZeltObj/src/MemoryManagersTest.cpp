#include "../../EngineTestSupport.h"

#include <ZeltObj/src/FastHeapManager.h>
#include <ZeltObj/src/HolderMemoryManager.h>
#include <ZObj/MemoryManagers.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

using namespace EngineTest;
using PAVO4::CFastHeapManager;

namespace {

// The block step of the fast heap: 8 bytes, or the foundation's 16-byte alignment on 64-bit builds.
const int Step = ZObj::BlockAlignment;

int roundToStep(int value)
{
	return (value + Step - 1) / Step * Step;
}

TEST(FastHeapManagerTest, BlockSizes)
{
	const struct {
		int request;
		int block;
	} cases[] = {{0, 16}, {1, 16}, {8, 16}, {9, roundToStep(17)}, {100, roundToStep(108)}};
	for (const auto& c : cases) {
		CFastHeapManager heap;
		void* block = heap.Alloc(c.request);
		EXPECT_EQ(static_cast<std::size_t>(c.block), heap.AllocatedBytes()) << c.request;
		EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block) % ZObj::BlockAlignment) << c.request;
		heap.Free(block);
		EXPECT_EQ(0u, heap.AllocatedBytes());
	}
	if (Step == 8) {
		EXPECT_EQ(24, CFastHeapManager::BlockSizeFor(9));
	}
}

TEST(FastHeapManagerTest, FreeBlockIsCutOnlyFromBlockSizePlus80)
{
	const int request = 40;
	const int block = CFastHeapManager::BlockSizeFor(request);
	// The page's one free block is exactly the page size here.
	const struct {
		int freeSize;
		int handedOut;
		int freeLeft;
	} cases[] = {
		{block + 16, block + 16, 0},
		{block + 80 - Step, block + 80 - Step, 0},
		{block + 80, block, 80},
		{block + 208, block, 208},
	};
	for (const auto& c : cases) {
		CFastHeapManager heap(c.freeSize);
		heap.Alloc(request);
		EXPECT_EQ(static_cast<std::size_t>(c.freeSize), heap.PageBytes());
		EXPECT_EQ(static_cast<std::size_t>(c.handedOut), heap.AllocatedBytes()) << c.freeSize;
		EXPECT_EQ(c.freeLeft, heap.LargestFreeBlock()) << c.freeSize;
	}
}

TEST(FastHeapManagerTest, FirstFitTakesTheLowestHoleThatFits)
{
	// Eight blocks fill a page; they are cut from the end, so the first lies highest.
	const int request = 120;
	const int block = CFastHeapManager::BlockSizeFor(request);
	CFastHeapManager heap(8 * block);
	char* blocks[8];
	for (char*& b : blocks) {
		b = static_cast<char*>(heap.Alloc(request));
	}
	ASSERT_EQ(1, heap.PageCount());
	ASSERT_EQ(0, heap.FreeBlockCount());
	// A large hole low in the page and a snug one higher up: first fit takes the low one.
	heap.Free(blocks[7]);
	heap.Free(blocks[6]);
	heap.Free(blocks[2]);
	char* taken = static_cast<char*>(heap.Alloc(request - Step));
	EXPECT_GE(taken, blocks[7]);
	EXPECT_LT(taken, blocks[5]);
	EXPECT_EQ(1, heap.PageCount());
}

TEST(FastHeapManagerTest, LargeRequestGetsAPageOfItsOwnSize)
{
	CFailingManager parent;
	CFastHeapManager heap(PAVO4::FastHeapPageSize, &parent);
	heap.Alloc(10);
	EXPECT_EQ(1, heap.PageCount());
	EXPECT_EQ(static_cast<std::size_t>(PAVO4::FastHeapPageSize), heap.PageBytes());

	const int request = 100000;
	void* large = heap.Alloc(request);
	EXPECT_EQ(2, heap.PageCount());
	const int block = CFastHeapManager::BlockSizeFor(request);
	EXPECT_EQ(static_cast<std::size_t>(PAVO4::FastHeapPageSize + roundToStep(block + 16)), heap.PageBytes());
	// What stays of the large page is too small to cut, so the block takes the whole page.
	EXPECT_EQ(static_cast<std::size_t>(CFastHeapManager::BlockSizeFor(10) + roundToStep(block + 16)),
			  heap.AllocatedBytes());
	std::memset(large, 0x5A, request);
	heap.Free(large);
}

TEST(FastHeapManagerTest, NeighboursMergeInAnyOrder)
{
	int order[3] = {0, 1, 2};
	do {
		CFastHeapManager heap;
		void* blocks[3];
		for (void*& block : blocks) {
			block = heap.Alloc(40);
		}
		// A fourth block keeps the three apart from the page's remaining free space.
		void* fence = heap.Alloc(40);
		const int before = heap.FreeBlockCount();
		for (int i : order) {
			heap.Free(blocks[i]);
		}
		EXPECT_EQ(before + 1, heap.FreeBlockCount()) << "the three became one free block";
		heap.Free(fence);
		EXPECT_EQ(1, heap.FreeBlockCount()) << "everything merged back into one free area";
	} while (std::next_permutation(order, order + 3));
}

TEST(FastHeapManagerTest, FirstFitReusesFreedSpace)
{
	// A small page: two blocks of 200 leave too little below them for a third of 100.
	CFastHeapManager heap(512);
	char* a = static_cast<char*>(heap.Alloc(200));
	void* b = heap.Alloc(200);
	EXPECT_LT(static_cast<void*>(b), static_cast<void*>(a)) << "blocks are cut from the end of free space";
	heap.Free(a);
	char* c = static_cast<char*>(heap.Alloc(100));
	EXPECT_EQ(1, heap.PageCount()) << "the freed block serves without a new page";
	EXPECT_GE(c, a);
	EXPECT_LE(c + 100, a + 200);
	heap.Free(b);
	heap.Free(c);
	EXPECT_EQ(1, heap.FreeBlockCount());
}

TEST(FastHeapManagerTest, PagesGoBackToTheParentWhateverIsStillHandedOut)
{
	CFailingManager parent;
	{
		CFastHeapManager heap(1024, &parent);
		for (int i = 0; i < 100; i++) {
			heap.Alloc(100);
		}
		EXPECT_GT(parent.Allocs(), 1);
	}
	EXPECT_EQ(0, parent.Live());
}

TEST(FastHeapManagerTest, ParentOutOfMemoryLeavesTheHeapUnchanged)
{
	CFailingManager parent(2);
	CFastHeapManager heap(1024, &parent);
	void* first = heap.Alloc(500);
	const std::size_t allocated = heap.AllocatedBytes();
	try {
		heap.Alloc(5000);
		ADD_FAILURE() << "the parent had no second page";
	} catch (ZObj::CException* exception) {
		EXPECT_EQ(ZObj::EK_Memory, exception->Kind());
		exception->Delete();
	}
	EXPECT_EQ(allocated, heap.AllocatedBytes());
	EXPECT_EQ(1, heap.PageCount());
	heap.Free(first);
	try {
		heap.Alloc(-1);
		ADD_FAILURE() << "a negative size";
	} catch (ZObj::CException* exception) {
		EXPECT_EQ(ZObj::EK_Memory, exception->Kind());
		exception->Delete();
	}
}

TEST(FastHeapManagerTest, ThreadSafeWrapperServesSeveralThreads)
{
	ZObj::CThreadSafeAllocator<CFastHeapManager> heap(PAVO4::FastHeapPageSize, ZObj::DefaultManager());
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&heap, t] {
			std::vector<void*> blocks;
			for (int i = 0; i < 500; i++) {
				char* block = static_cast<char*>(heap.Alloc(8 + (i + t) % 64));
				block[0] = static_cast<char>(t);
				blocks.push_back(block);
			}
			for (void* block : blocks) {
				EXPECT_EQ(static_cast<char>(t), *static_cast<char*>(block));
				heap.Free(block);
			}
		});
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	EXPECT_EQ(0u, heap.Manager().AllocatedBytes());
}

TEST(HolderMemoryManagerTest, FreeAllAndDestructionReturnEveryBlockOnce)
{
	CFailingManager parent;
	{
		CHolderMemoryManager holder(&parent);
		void* blocks[5];
		for (int i = 0; i < 5; i++) {
			blocks[i] = holder.Alloc(16 * (i + 1));
			EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(blocks[i]) % ZObj::BlockAlignment);
		}
		holder.Free(blocks[2]);
		holder.Free(blocks[0]);
		holder.Free(nullptr);
		EXPECT_EQ(3, holder.BlockCount());
		EXPECT_EQ(3, parent.Live());
		holder.FreeAll();
		EXPECT_EQ(0, parent.Live());
		EXPECT_EQ(0, holder.BlockCount());
		holder.Alloc(10);
		holder.Alloc(20);
		EXPECT_EQ(2, parent.Live()) << "the holder stays usable";
	}
	EXPECT_EQ(0, parent.Live());
	EXPECT_EQ(7, parent.Allocs());
	EXPECT_EQ(7, parent.Frees());
}

// A parent without a lock of its own that notes when two threads are inside it at once.
class COverlapWatchingManager : public ZObj::IMemoryManager {
public:
	void* Alloc(int size) override
	{
		enter();
		void* block = ZObj::DefaultManager()->Alloc(size);
		leave();
		return block;
	}
	void Free(void* block) override
	{
		enter();
		ZObj::DefaultManager()->Free(block);
		leave();
	}
	bool Overlapped() const { return overlapped; }

private:
	std::atomic<int> inside{0};
	std::atomic<bool> overlapped{false};

	void enter()
	{
		if (inside.fetch_add(1) != 0) {
			overlapped = true;
		}
		// Stay long enough for another thread to come in if the holder lets it.
		for (int i = 0; i < 20; i++) {
			std::this_thread::yield();
		}
	}
	void leave() { inside.fetch_sub(1); }
};

TEST(HolderMemoryManagerTest, ParentIsNeverEnteredByTwoThreadsAtOnce)
{
	COverlapWatchingManager parent;
	{
		CHolderMemoryManager holder(&parent);
		std::vector<std::thread> threads;
		for (int t = 0; t < 4; t++) {
			threads.emplace_back([&holder] {
				for (int i = 0; i < 300; i++) {
					holder.Free(holder.Alloc(32));
				}
			});
		}
		for (std::thread& thread : threads) {
			thread.join();
		}
	}
	EXPECT_FALSE(parent.Overlapped());
}

TEST(HolderMemoryManagerTest, NullParentIsAnInternalError)
{
	try {
		CHolderMemoryManager holder(nullptr);
		ADD_FAILURE() << "a holder needs a parent";
	} catch (ZObj::CException* exception) {
		EXPECT_EQ(ZObj::EK_Internal, exception->Kind());
		exception->Delete();
	}
}

} // namespace
