#include "CountingManager.h"

#include <ZObj/ThreadData.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ZObj;

namespace {

std::atomic<int> liveValues{0};

struct CPerThread {
	CPerThread() { liveValues++; }
	~CPerThread() { liveValues--; }
	int value = 0;
};

} // namespace

TEST(ThreadDataTest, EachThreadHasItsOwnValueDestroyedWhenItEnds)
{
	{
		CThreadData<CPerThread> data;
		EXPECT_EQ(data.Find(), nullptr);
		data.Get().value = 1;
		int otherValue = -1;
		bool otherStartedEmpty = false;
		std::thread other([&] {
			otherStartedEmpty = data.Find() == nullptr;
			data.Get().value = 2;
			otherValue = data.Get().value;
		});
		other.join();
		EXPECT_TRUE(otherStartedEmpty);
		EXPECT_EQ(otherValue, 2);
		EXPECT_EQ(data.Get().value, 1);
		EXPECT_EQ(liveValues, 1); // the other thread's value went with it
	}
	EXPECT_EQ(liveValues, 0);
}

TEST(ThreadDataTest, ValuesLiveOnTheProcessHeap)
{
	ZObjTest::CCountingManager current;
	CThreadData<CPerThread> data;
	{
		CMemoryManagerSwitcher on(&current);
		data.Get();
	}
	EXPECT_EQ(current.allocs, 0);
}

TEST(ThreadDataTest, RawSlotStartsNullPerThread)
{
	CThreadDataStorage slot;
	int mine = 0;
	slot.Set(&mine);
	void* seenByOther = &mine;
	std::thread other([&] { seenByOther = slot.Get(); });
	other.join();
	EXPECT_EQ(seenByOther, nullptr);
	EXPECT_EQ(slot.Get(), &mine);
	slot.Set(nullptr);
}
