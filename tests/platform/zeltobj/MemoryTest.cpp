#include "CountingManager.h"

#include <ZObj/Memory.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <unistd.h>

using namespace ZObj;
using ZObjTest::CCountingManager;
using ZObjTest::RaisedKind;

TEST(MemoryTest, BlockGoesBackToItsManagerWhateverIsCurrentAtFree)
{
	CCountingManager a;
	CCountingManager b;
	// (manager current at allocation, manager current at free); null = default.
	struct {
		IMemoryManager* allocOn;
		IMemoryManager* freeUnder;
	} cases[] = {{&a, &b}, {&a, nullptr}, {nullptr, &a}, {&a, &a}};
	for (const auto& c : cases) {
		const int aAllocs = a.allocs, aFrees = a.frees, bAllocs = b.allocs, bFrees = b.frees;
		void* block;
		{
			CMemoryManagerSwitcher on(c.allocOn);
			block = doAlloc(40);
		}
		EXPECT_EQ(ManagerOfBlock(block), c.allocOn != nullptr ? c.allocOn : DefaultManager());
		{
			CMemoryManagerSwitcher under(c.freeUnder);
			doFree(block);
		}
		const int expectedA = c.allocOn == &a ? 1 : 0;
		EXPECT_EQ(a.allocs - aAllocs, expectedA);
		EXPECT_EQ(a.frees - aFrees, expectedA);
		EXPECT_EQ(b.allocs - bAllocs, 0);
		EXPECT_EQ(b.frees - bFrees, 0);
	}
	EXPECT_EQ(a.Live(), 0);
}

TEST(MemoryTest, AllocOnNamedManagerIgnoresCurrent)
{
	CCountingManager a;
	CCountingManager b;
	CMemoryManagerSwitcher on(&b);
	void* block = doAllocOn(&a, 8);
	EXPECT_EQ(ManagerOfBlock(block), &a);
	doFree(block);
	EXPECT_EQ(a.allocs, 1);
	EXPECT_EQ(a.frees, 1);
	EXPECT_EQ(b.allocs, 0);
	doFree(nullptr);
}

TEST(MemoryTest, BlocksAreAlignedAndUsable)
{
	for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(15), std::size_t(16), std::size_t(1000)}) {
		char* block = static_cast<char*>(doAlloc(size));
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % BlockAlignment, 0u) << size;
		for (std::size_t i = 0; i < size; i++) {
			block[i] = static_cast<char>(i);
		}
		doFree(block);
	}
}

TEST(MemoryTest, SwitchersNestAndRestore)
{
	CCountingManager a;
	CCountingManager b;
	EXPECT_EQ(CurrentManager(), DefaultManager());
	{
		CMemoryManagerSwitcher outer(&a);
		EXPECT_EQ(CurrentManager(), &a);
		{
			CMemoryManagerSwitcher inner(&b);
			EXPECT_EQ(CurrentManager(), &b);
			{
				CMemoryManagerSwitcher toDefault(nullptr);
				EXPECT_EQ(CurrentManager(), DefaultManager());
			}
			EXPECT_EQ(CurrentManager(), &b);
		}
		EXPECT_EQ(CurrentManager(), &a);
	}
	EXPECT_EQ(CurrentManager(), DefaultManager());
	EXPECT_EQ(ProcessHeap(), DefaultManager());
}

TEST(MemoryTest, CurrentManagerIsPerThread)
{
	CCountingManager mainManager;
	CCountingManager threadManager;
	CMemoryManagerSwitcher on(&mainManager);
	IMemoryManager* seenAtStart = nullptr;
	IMemoryManager* seenInside = nullptr;
	std::thread worker([&] {
		seenAtStart = CurrentManager();
		CMemoryManagerSwitcher threadOn(&threadManager);
		seenInside = CurrentManager();
		doFree(doAlloc(10));
	});
	worker.join();
	EXPECT_EQ(seenAtStart, DefaultManager());
	EXPECT_EQ(seenInside, &threadManager);
	EXPECT_EQ(CurrentManager(), &mainManager);
	EXPECT_EQ(threadManager.allocs, 1);
	EXPECT_EQ(mainManager.allocs, 0);
}

TEST(MemoryTest, FailuresRaiseTheMemoryException)
{
	ZObjTest::CFailingManager failing;
	ZObjTest::CNullManager answersNull;
	CCountingManager counting;
	struct {
		const char* what;
		IMemoryManager* manager;
		std::size_t size;
	} cases[] = {
		{"failing manager", &failing, 16},
		{"manager answering null", &answersNull, 16},
		{"size overflowing the header", &counting, ~std::size_t(0)},
		{"size beyond the manager interface", &counting, std::size_t(0x7FFFFFFF)},
	};
	for (const auto& c : cases) {
		CMemoryManagerSwitcher on(c.manager);
		EXPECT_EQ(RaisedKind([&] { doAlloc(c.size); }), EK_Memory) << c.what;
	}
	EXPECT_EQ(counting.allocs, 0);
	EXPECT_EQ(RaisedKind([] { DefaultManager()->Alloc(-1); }), EK_Memory);
}

TEST(MemoryTest, FreeingABlockNotFromDoAllocIsAnInternalError)
{
	alignas(16) unsigned char foreign[64] = {};
	EXPECT_EQ(RaisedKind([&] { doFree(foreign + 16); }), EK_Internal);
}

TEST(MemoryTest, PageSizeIsTheSystems)
{
	EXPECT_EQ(MemoryPageSize(), static_cast<int>(sysconf(_SC_PAGESIZE)));
}
