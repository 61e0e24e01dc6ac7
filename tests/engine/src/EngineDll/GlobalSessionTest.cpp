#include "../../EngineTestSupport.h"

#include <EngineDll/GlobalSession.h>
#include <Session/EngineSession.h>
#include <Session/CallFrame.h>

#include <gtest/gtest.h>

using namespace EngineTest;

namespace {

class GlobalSessionTest : public ::testing::Test {
protected:
	void SetUp() override { ResetAllocator(); }
	void TearDown() override
	{
		ZeltDeinitialize();
		ZeltDeinitialize2Session();
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees);
	}
};

TEST_F(GlobalSessionTest, InitialiseAndDeinitialiseOnce)
{
	EXPECT_EQ(PAVO_RESULT_OK, ZeltInitialize(TestAlloc, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_SESSION_EXISTS, ZeltInitialize(TestAlloc, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltDeinitialize());
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltDeinitialize());

	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, ZeltInitialize2Session(nullptr, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltInitialize2Session(TestAlloc, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_SESSION_EXISTS, ZeltInitialize2Session(TestAlloc, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltDeinitialize2Session());
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltDeinitialize2Session());
}

TEST_F(GlobalSessionTest, TwinsNeedGlobalSessionOne)
{
	void* block = nullptr;
	const wchar_t* text = nullptr;
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltAllocMemory(8, &block));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltFreeMemory(nullptr));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltGetLastErrorMessage(&text));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltUnpackDataFromMemory("MDA", 4, &block));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltSetRecognizerThreadsCount(2));
	EXPECT_EQ(1, ZeltAreCjkLanguagesSupported());

	ASSERT_EQ(PAVO_RESULT_OK, ZeltInitialize2Session(TestAlloc, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltAllocMemory(8, &block)) << "session 2 does not stand in for 1";
	EXPECT_EQ(GlobalSession2(), GlobalSession2OrSession1());

	ASSERT_EQ(PAVO_RESULT_OK, ZeltInitialize(TestAlloc, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltAllocMemory(8, &block));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltFreeMemory(block));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, ZeltSetRecognizerThreadsCount(0));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltGetLastErrorMessage(&text));
	EXPECT_EQ(std::wstring(L"`threadsCount` argument is not positive."), text);
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, ZeltUnpackDataFromMemory("MDA", 3, &block));
	EXPECT_EQ(1, ZeltAreCjkLanguagesSupported());

	int numbers[4] = {};
	ZeltGetVersionInfo(&numbers[0], &numbers[1], &numbers[2], &numbers[3]);
	EXPECT_EQ(168760, numbers[3]);

	EXPECT_EQ(PAVO_RESULT_OK, ZeltDeinitialize2Session());
	EXPECT_EQ(GlobalSession1(), GlobalSession2OrSession1());
}

TEST_F(GlobalSessionTest, FailedInitialiseLeavesTheSlotFree)
{
	Allocator().FailAt = 1;
	EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, ZeltInitialize(TestAlloc, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, ZeltInitialize2Session(TestAlloc, nullptr, nullptr));
	EXPECT_EQ(nullptr, GlobalSession1());
	EXPECT_EQ(nullptr, GlobalSession2());
	void* block = nullptr;
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltAllocMemory(8, &block));
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltDeinitialize());
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltDeinitialize2Session());

	LogTexts().clear();
	ASSERT_EQ(PAVO_RESULT_OK, ZeltInitialize(TestAlloc, TestFree, TestLog));
	ASSERT_EQ(PAVO_RESULT_OK, ZeltInitialize2Session(TestAlloc, TestFree, nullptr));
	CEngineSession* const second = GlobalSession2();
	EXPECT_NE(GlobalSession1(), second);
	// The twin's failure reaches the log callback given to ZeltInitialize.
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, ZeltAllocMemory(0, &block));
	EXPECT_EQ(std::vector<std::wstring>{L"`size` argument is less or equal to zero."}, LogTexts());
	// Each deinitialise call touches its own session only.
	EXPECT_EQ(PAVO_RESULT_OK, ZeltDeinitialize());
	EXPECT_EQ(second, GlobalSession2());
	EXPECT_EQ(PAVO_RESULT_OK, ZeltInitialize(TestAlloc, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltDeinitialize2Session());
	EXPECT_NE(nullptr, GlobalSession1());
}

int zeltProgressCalls = 0;
int lastPercent = -1;
int zeltProgress(int percent, int eventId, void* data)
{
	zeltProgressCalls++;
	lastPercent = percent;
	EXPECT_EQ(3, eventId);
	EXPECT_EQ(nullptr, data);
	return 0;
}

void* receivedBuffer = nullptr;
void zeltEvent(int kind, void* buffer)
{
	EXPECT_EQ(PAVO_EVENT_ROTATION, kind);
	receivedBuffer = buffer;
}

TEST_F(GlobalSessionTest, ForwardingCallbacks)
{
	zeltProgressCalls = 0;
	receivedBuffer = nullptr;
	EXPECT_EQ(1, ForwardZeltProgress(nullptr, 50, 0, nullptr)) << "no callback goes on";
	EXPECT_EQ(0, ForwardZeltProgress(ZeltProgressUserData(zeltProgress), 42, 3, nullptr));
	EXPECT_EQ(1, zeltProgressCalls);
	EXPECT_EQ(42, lastPercent);

	ASSERT_EQ(PAVO_RESULT_OK, ZeltInitialize(TestAlloc, TestFree, nullptr));
	int freesAfterDrop = -1;
	EXPECT_EQ(PAVO_RESULT_OK, RunInCallFrame(GlobalSession1(), "TestCall", [&] {
				  void* dropped = GlobalSession1()->PlatformManager.Alloc(4);
				  const int before = Allocator().Frees;
				  ForwardZeltEvent(nullptr, PAVO_EVENT_ROTATION, dropped);
				  freesAfterDrop = Allocator().Frees - before;
				  ForwardZeltEvent(ZeltEventUserData(zeltEvent), PAVO_EVENT_ROTATION,
								   GlobalSession1()->PlatformManager.Alloc(4));
			  }));
	EXPECT_EQ(1, freesAfterDrop);
	ASSERT_NE(nullptr, receivedBuffer);
	EXPECT_EQ(PAVO_RESULT_OK, ZeltFreeMemory(receivedBuffer));
}

} // namespace
