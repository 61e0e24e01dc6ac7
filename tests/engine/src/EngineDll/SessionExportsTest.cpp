#include "../../EngineTestSupport.h"

#include <Session/EngineSession.h>
#include <ZeltObjects/Src/CurrentSession.h>

#include <gtest/gtest.h>

using namespace EngineTest;

namespace {

class SessionExportsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ResetAllocator();
		LogTexts().clear();
	}
	void TearDown() override
	{
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees) << "every block taken from the caller goes back";
		EXPECT_EQ(0, Allocator().BadFrees);
	}
};

TEST_F(SessionExportsTest, CreateRefusesMissingCallbacks)
{
	const struct {
		TPavoAllocCallback alloc;
		TPavoFreeCallback free;
	} cases[] = {{nullptr, TestFree}, {TestAlloc, nullptr}, {nullptr, nullptr}};
	for (const auto& c : cases) {
		CEngineSession* session = reinterpret_cast<CEngineSession*>(&session);
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoCreateSession(c.alloc, c.free, nullptr, &session));
		EXPECT_EQ(nullptr, session);
	}
	EXPECT_EQ(0, Allocator().Allocs);
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoCreateSession(TestAlloc, TestFree, nullptr, nullptr));
}

TEST_F(SessionExportsTest, CreateWithoutMemoryForTheRecordReturns5)
{
	Allocator().FailAt = 1;
	CEngineSession* session = nullptr;
	EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, PavoCreateSession(TestAlloc, TestFree, TestLog, &session));
	EXPECT_EQ(nullptr, session);
	EXPECT_EQ(0, Allocator().Frees);
	EXPECT_TRUE(LogTexts().empty());
}

TEST_F(SessionExportsTest, CreateRefusesAMisalignedRecordAndGivesItBack)
{
	Allocator().Misalign = 4;
	CEngineSession* session = nullptr;
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoCreateSession(TestAlloc, TestFree, nullptr, &session));
	EXPECT_EQ(nullptr, session);
	EXPECT_EQ(1, Allocator().Frees);
}

TEST_F(SessionExportsTest, ModuleFailuresDuringCreationFreeEverything)
{
	// Modules live on the creating thread's current manager; failing its n-th allocation fails the n-th
	// module (or a part of one), wherever it is in the order.
	for (int failAt = 1; failAt <= 12; failAt++) {
		ResetAllocator();
		CFailingManager manager(failAt);
		CEngineSession* session = nullptr;
		int result;
		{
			ZObj::CMemoryManagerSwitcher switcher(&manager);
			result = PavoCreateSession(TestAlloc, TestFree, nullptr, &session);
		}
		if (result == PAVO_RESULT_OK) {
			ASSERT_NE(nullptr, session);
			ZObj::CMemoryManagerSwitcher switcher(&manager);
			EXPECT_EQ(PAVO_RESULT_OK, PavoDestroySession(&session));
		} else {
			EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, result) << failAt;
			EXPECT_EQ(nullptr, session);
		}
		EXPECT_EQ(0, manager.Live()) << failAt;
		EXPECT_EQ(Allocator().Allocs, Allocator().Frees) << failAt;
		EXPECT_EQ(nullptr, GetCurrentSession());
	}
}

TEST_F(SessionExportsTest, NewSessionHasEmptyLastErrorAndFourThreads)
{
	CTestSession session;
	EXPECT_EQ(L"", session.LastError());
	int threads = 0;
	EXPECT_EQ(PAVO_RESULT_OK, PavoGetRecognizerThreadsCount(session, &threads));
	EXPECT_EQ(4, threads);
	EXPECT_EQ(nullptr, GetCurrentSession());
}

TEST_F(SessionExportsTest, DestroyTwiceThroughOneVariable)
{
	CEngineSession* session = nullptr;
	ASSERT_EQ(PAVO_RESULT_OK, PavoCreateSession(TestAlloc, TestFree, nullptr, &session));
	EXPECT_EQ(PAVO_RESULT_OK, PavoDestroySession(&session));
	EXPECT_EQ(nullptr, session);
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoDestroySession(&session));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoDestroySession(nullptr));
}

TEST_F(SessionExportsTest, DestroyReturnsTheBlocksTheSessionHolderStillHolds)
{
	CEngineSession* session = nullptr;
	ASSERT_EQ(PAVO_RESULT_OK, PavoCreateSession(TestAlloc, TestFree, nullptr, &session));
	session->HolderManager.Alloc(100);
	session->HolderManager.Alloc(7);
	EXPECT_EQ(3, Allocator().Allocs - Allocator().Frees);
	EXPECT_EQ(PAVO_RESULT_OK, PavoDestroySession(&session));
}

TEST_F(SessionExportsTest, AllocMemoryChecksAndResults)
{
	CTestSession session(TestLog);
	void* block = reinterpret_cast<void*>(&block);

	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, PavoAllocMemory(nullptr, 16, &block));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 0, &block));
	EXPECT_EQ(L"`size` argument is less or equal to zero.", session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, -3, nullptr));
	EXPECT_EQ(L"`size` argument is less or equal to zero.", session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 3, nullptr));
	EXPECT_EQ(L"`ptr` argument is null.", session.LastError());

	ASSERT_EQ(PAVO_RESULT_OK, PavoAllocMemory(session, 24, &block));
	EXPECT_EQ(24, Allocator().Sizes.back());
	EXPECT_EQ(L"`ptr` argument is null.", session.LastError()) << "success leaves the text alone";
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, block));

	Allocator().FailAt = static_cast<int>(Allocator().Sizes.size()) + 1;
	EXPECT_EQ(PAVO_RESULT_NOT_ENOUGH_MEMORY, PavoAllocMemory(session, 24, &block));
	EXPECT_EQ(nullptr, block);
	EXPECT_EQ(L"Not enough memory.", session.LastError());

	const std::vector<std::wstring> expectedLog = {L"`size` argument is less or equal to zero.",
		L"`size` argument is less or equal to zero.", L"`ptr` argument is null.", L"Not enough memory."};
	EXPECT_EQ(expectedLog, LogTexts());
}

TEST_F(SessionExportsTest, AllocMemoryRefusesMisalignedBlocksAndGivesThemBack)
{
	CTestSession session;
	const int freesBefore = Allocator().Frees;
	Allocator().Misalign = 4;
	void* block = nullptr;
	EXPECT_EQ(PAVO_RESULT_OK, PavoAllocMemory(session, 4, &block)) << "blocks under 8 bytes are not checked";
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, block));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 8, &block));
	EXPECT_EQ(L"Alloc function must return pointers aligned to sizeof(void*) bytes: 8 bytes for 32-bit OS and 16 "
			  L"bytes for 64-bit OS.",
		session.LastError());
	EXPECT_EQ(freesBefore + 2, Allocator().Frees) << "the refused block went back";
	if (sizeof(void*) == 8) {
		Allocator().Misalign = 8;
		EXPECT_EQ(PAVO_RESULT_OK, PavoAllocMemory(session, 8, &block));
		EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, block));
		EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 16, &block));
	}
	Allocator().Misalign = 0;
}

TEST_F(SessionExportsTest, FreeMemoryAndLastErrorWithoutSession)
{
	CTestSession session;
	const int freesBefore = Allocator().Frees;
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, nullptr));
	EXPECT_EQ(freesBefore, Allocator().Frees);
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoFreeMemory(nullptr, nullptr));
	const wchar_t* text = nullptr;
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoGetLastErrorMessage(nullptr, &text));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoGetLastErrorMessage(session, nullptr));
	EXPECT_EQ(nullptr, text);
}

TEST_F(SessionExportsTest, VersionNeedsNoSession)
{
	int numbers[4] = {};
	PavoGetVersionInfo(&numbers[0], &numbers[1], &numbers[2], &numbers[3]);
	EXPECT_EQ(1, numbers[0]);
	EXPECT_EQ(0, numbers[1]);
	EXPECT_EQ(12, numbers[2]);
	EXPECT_EQ(168760, numbers[3]);
}

TEST_F(SessionExportsTest, TracesOnlyCallsInTheFrame)
{
	CTraceRecorder trace;
	CTestSession session;
	void* block = nullptr;
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, PavoAllocMemory(nullptr, 8, &block));
	EXPECT_EQ(PAVO_RESULT_OK, PavoAllocMemory(session, 8, &block));
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, block));
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS, PavoAllocMemory(session, 0, &block));
	const wchar_t* text = nullptr;
	PavoGetLastErrorMessage(session, &text);
	int numbers[4];
	PavoGetVersionInfo(&numbers[0], &numbers[1], &numbers[2], &numbers[3]);

	const std::vector<std::wstring> expected = {
		L"Begin PavoAllocMemory\n", L"End PavoAllocMemory\n", L"Begin PavoAllocMemory\n"};
	EXPECT_EQ(expected, trace.Lines());
}

} // namespace
