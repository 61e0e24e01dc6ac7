// Threads, waits and exit codes.

#include <Corvin/Corvin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace {

struct CGate {
	std::atomic<bool> open{false};
	std::atomic<DWORD> seenId{0};
};

DWORD WaitAtGate(LPVOID argument)
{
	CGate* gate = static_cast<CGate*>(argument);
	gate->seenId = GetCurrentThreadId();
	while (!gate->open) {
		Sleep(1);
	}
	return 42;
}

TEST(CorvinThread, CreateWaitTimeoutExitCode)
{
	CGate gate;
	DWORD id = 0;
	HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, &id);
	ASSERT_NE(nullptr, thread);
	EXPECT_NE(0u, id);
	EXPECT_NE(GetCurrentThreadId(), id);

	DWORD code = 0;
	ASSERT_TRUE(GetExitCodeThread(thread, &code));
	EXPECT_EQ(STILL_ACTIVE, code);
	EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObjectEx(thread, 0, FALSE));
	EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObjectEx(thread, 30, FALSE));

	gate.open = true;
	EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObjectEx(thread, INFINITE, FALSE));
	EXPECT_EQ(id, gate.seenId.load()); // the thread sees the id its creator got
	ASSERT_TRUE(GetExitCodeThread(thread, &code));
	EXPECT_EQ(42u, code);
	// An ended thread stays signalled.
	EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, 0));
	EXPECT_TRUE(CloseHandle(thread));
}

TEST(CorvinThread, HandleClosedWhileRunning)
{
	// Static: the thread may still read it after the test has returned.
	static CGate gate;
	HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, &gate, 0, nullptr);
	ASSERT_NE(nullptr, thread);
	EXPECT_TRUE(CloseHandle(thread));
	// The closed handle is refused; the thread goes on and ends by itself.
	EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(thread, 0));
	EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
	EXPECT_FALSE(CloseHandle(thread));
	gate.open = true;
	while (gate.seenId == 0) {
		Sleep(1);
	}
}

DWORD ReturnArgument(LPVOID argument)
{
	return static_cast<DWORD>(reinterpret_cast<uintptr_t>(argument));
}

TEST(CorvinThread, ManyThreadsDistinctIdsAndStackSize)
{
	const int Count = 16;
	HANDLE threads[Count];
	std::set<DWORD> ids;
	for (int i = 0; i < Count; i++) {
		DWORD id = 0;
		// A small explicit stack is raised to the system minimum.
		threads[i] = CreateThread(nullptr, i % 2 == 0 ? 0 : 1024, ReturnArgument,
								  reinterpret_cast<LPVOID>(static_cast<uintptr_t>(i + 100)), 0, &id);
		ASSERT_NE(nullptr, threads[i]);
		ids.insert(id);
	}
	EXPECT_EQ(static_cast<size_t>(Count), ids.size());
	for (int i = 0; i < Count; i++) {
		EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObjectEx(threads[i], INFINITE, FALSE));
		DWORD code = 0;
		EXPECT_TRUE(GetExitCodeThread(threads[i], &code));
		EXPECT_EQ(static_cast<DWORD>(i + 100), code);
		EXPECT_TRUE(CloseHandle(threads[i]));
	}
}

TEST(CorvinThread, RefusedArguments)
{
	EXPECT_EQ(nullptr, CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr));
	EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
	// Suspended start is not offered.
	EXPECT_EQ(nullptr, CreateThread(nullptr, 0, ReturnArgument, nullptr, 0x4, nullptr));
	EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());

	int notAHandle = 0;
	DWORD code = 0;
	EXPECT_EQ(WAIT_FAILED, WaitForSingleObjectEx(&notAHandle, 0, FALSE));
	EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
	EXPECT_FALSE(GetExitCodeThread(&notAHandle, &code));
	EXPECT_FALSE(CloseHandle(nullptr));

	// A mutex handle is not a thread.
	HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
	ASSERT_NE(nullptr, mutex);
	EXPECT_FALSE(GetExitCodeThread(mutex, &code));
	EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
	CloseHandle(mutex);
}

} // namespace
