#include "CountingManager.h"

#include <ZObj/MemoryManagers.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

using namespace ZObj;
using ZObjTest::CCountingManager;
using ZObjTest::RaisedKind;

TEST(MemoryManagersTest, HeapManagerGivesEverythingBackAtOnce)
{
	CCountingManager parent;
	{
		CHeapManager heap(&parent);
		void* blocks[3] = {heap.Alloc(10), heap.Alloc(0), heap.Alloc(100)};
		for (void* block : blocks) {
			EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % BlockAlignment, 0u);
		}
		std::memset(blocks[2], 0x5A, 100);
		EXPECT_EQ(heap.BlockCount(), 3);
		EXPECT_EQ(heap.BytesInUse(), 110u);
		heap.Free(blocks[1]);
		heap.Free(nullptr);
		EXPECT_EQ(heap.BlockCount(), 2);
		EXPECT_EQ(parent.Live(), 2);
		heap.FreeAll();
		EXPECT_EQ(parent.Live(), 0);
		EXPECT_EQ(heap.BytesInUse(), 0u);
		heap.Alloc(5); // still usable; the destructor returns it
		heap.Alloc(6);
		EXPECT_EQ(parent.Live(), 2);
	}
	EXPECT_EQ(parent.Live(), 0);
}

TEST(MemoryManagersTest, BlockManagerReusesCellsAndPages)
{
	CCountingManager parent;
	{
		// Room for a header and a few 24-byte cells (rounded to the alignment) per page.
		CBlockManager cells(24, 256, &parent);
		EXPECT_EQ(cells.CellSize() % BlockAlignment, 0);
		EXPECT_GE(cells.CellSize(), 24);
		void* a = cells.Alloc(24);
		void* b = cells.Alloc(1);
		EXPECT_NE(a, b);
		EXPECT_EQ(cells.PageCount(), 1);
		cells.Free(a);
		EXPECT_EQ(cells.Alloc(8), a); // the freed cell comes back first
		EXPECT_EQ(cells.CellsInUse(), 2);

		std::set<void*> distinct = {a, b};
		for (int i = 0; i < 40; i++) {
			void* cell = cells.Alloc(24);
			std::memset(cell, i, 24);
			EXPECT_TRUE(distinct.insert(cell).second);
		}
		EXPECT_GT(cells.PageCount(), 1);
		EXPECT_EQ(parent.Live(), cells.PageCount());
		EXPECT_EQ(RaisedKind([&] { cells.Alloc(cells.CellSize() + 1); }), EK_Internal);

		cells.Reset();
		EXPECT_EQ(parent.Live(), 0);
		EXPECT_EQ(cells.CellsInUse(), 0);
		cells.Alloc(4);
		EXPECT_EQ(parent.Live(), 1);
	}
	EXPECT_EQ(parent.Live(), 0);
}

TEST(MemoryManagersTest, StackManagerCountsBytesAndReleasesToMarks)
{
	CCountingManager parent;
	CStackManager stack(1024, &parent);
	static_assert(sizeof(void*) < 8 || BlockAlignment == 16, "64-bit blocks are 16-byte aligned");
	// Sizes rounded up to the alignment, and at least one unit so blocks never share an address.
	const std::size_t unit = BlockAlignment;
	struct {
		int size;
		std::size_t handedOut;
	} cases[] = {{0, unit}, {1, unit}, {16, 16}, {17, 16 + unit}, {100, (100 + unit - 1) / unit * unit}};
	for (const auto& c : cases) {
		const std::size_t before = stack.BytesHandedOut();
		void* block = stack.Alloc(c.size);
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % BlockAlignment, 0u);
		EXPECT_EQ(stack.BytesHandedOut() - before, c.handedOut) << c.size;
	}

	const std::size_t atMark = stack.BytesHandedOut();
	CStackManager::TMark mark = stack.Mark();
	void* afterMark = stack.Alloc(40);
	stack.Alloc(5000); // larger than a page
	for (int i = 0; i < 50; i++) {
		stack.Alloc(100);
	}
	const int pages = parent.Live();
	EXPECT_GT(pages, 2);
	stack.Free(afterMark); // accepted, gives nothing back
	stack.Release(mark);
	EXPECT_EQ(stack.BytesHandedOut(), atMark);
	EXPECT_EQ(stack.Alloc(40), afterMark);
	// Pages kept from before the release serve again.
	for (int i = 0; i < 40; i++) {
		stack.Alloc(100);
	}
	EXPECT_EQ(parent.Live(), pages);
	stack.ReleaseAll();
	EXPECT_EQ(stack.BytesHandedOut(), 0u);
	EXPECT_EQ(RaisedKind([&] { stack.Alloc(-1); }), EK_Memory);
}

TEST(MemoryManagersTest, StackManagerReturnsPagesWhenDestroyed)
{
	CCountingManager parent;
	{
		CStackManager stack(512, &parent);
		for (int i = 0; i < 30; i++) {
			stack.Alloc(64);
		}
		EXPECT_GT(parent.Live(), 1);
	}
	EXPECT_EQ(parent.Live(), 0);
}

TEST(MemoryManagersTest, ThreadSafeAllocatorServesTwoThreads)
{
	CThreadSafeAllocator<CBlockManager> shared(32, 4096, nullptr);
	const int rounds = 20000;
	auto work = [&](unsigned char pattern) {
		std::vector<unsigned char*> held;
		for (int i = 0; i < rounds; i++) {
			unsigned char* cell = static_cast<unsigned char*>(shared.Alloc(32));
			std::memset(cell, pattern, 32);
			held.push_back(cell);
			if (held.size() > 16) {
				// A cell handed to both threads at once would show the other thread's pattern.
				for (unsigned char* check : held) {
					ASSERT_EQ(check[0], pattern);
					ASSERT_EQ(check[31], pattern);
				}
				for (unsigned char* release : held) {
					shared.Free(release);
				}
				held.clear();
			}
		}
		for (unsigned char* release : held) {
			shared.Free(release);
		}
	};
	std::thread first(work, 0x11);
	std::thread second(work, 0x22);
	first.join();
	second.join();
	std::lock_guard<std::recursive_mutex> guard(shared.Lock());
	EXPECT_EQ(shared.Manager().CellsInUse(), 0);
}

namespace {

CCountingManager* testManager = nullptr;
struct CTestManagerPolicy {
	static IMemoryManager* Manager() { return testManager; }
};

class CPlacedObject : public CAllocatedOn<CTestManagerPolicy> {
public:
	int values[5] = {1, 2, 3, 4, 5};
};

class CSmallObject : public CAllocatedOn<CStaticBlockManager<32>> {
public:
	std::int64_t a = 1;
	std::int64_t b = 2;
};

} // namespace

TEST(MemoryManagersTest, AllocatedOnUsesItsManagerWhateverIsCurrent)
{
	CCountingManager placed;
	CCountingManager current;
	testManager = &placed;
	{
		CMemoryManagerSwitcher on(&current);
		CPlacedObject* object = new CPlacedObject();
		CPlacedObject* array = new CPlacedObject[3];
		EXPECT_EQ(array[2].values[4], 5);
		CMemoryManagerSwitcher other(nullptr);
		delete object;
		delete[] array;
	}
	EXPECT_EQ(placed.allocs, 2);
	EXPECT_EQ(placed.frees, 2);
	EXPECT_EQ(current.allocs, 0);
	testManager = nullptr;

	CSmallObject* small = new CSmallObject();
	EXPECT_EQ(small->b, 2);
	delete small;
	CSmallObject* again = new CSmallObject();
	EXPECT_EQ(again, small); // the cell is reused
	delete again;
}
