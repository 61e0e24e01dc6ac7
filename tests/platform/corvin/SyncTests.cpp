// Interlocked counts, critical sections and the last error.

#include <Corvin/Corvin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(CorvinInterlocked, ReturnValues)
{
	volatile LONG value = 0;
	EXPECT_EQ(1, InterlockedIncrement(&value));
	EXPECT_EQ(2, InterlockedIncrement(&value));
	EXPECT_EQ(1, InterlockedDecrement(&value));
	EXPECT_EQ(0, InterlockedDecrement(&value));
	EXPECT_EQ(-1, InterlockedDecrement(&value));
	EXPECT_EQ(-1, InterlockedExchange(&value, 7));
	EXPECT_EQ(7, InterlockedExchangeAdd(&value, 5));
	EXPECT_EQ(12, InterlockedCompareExchange(&value, 1, 3)); // no match: unchanged
	EXPECT_EQ(12, InterlockedCompareExchange(&value, 1, 12));
	EXPECT_EQ(1, value);
	// 32 bits wrap like the Windows type, whatever the width of long.
	value = 0x7FFFFFFF;
	EXPECT_EQ(static_cast<LONG>(0x80000000u), InterlockedIncrement(&value));
	static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4, "Windows 32-bit types");
}

TEST(CorvinInterlocked, CountsUnderThreads)
{
	const int Threads = 8;
	const int Rounds = 20000;
	volatile LONG counter = 0;
	std::atomic<int> reachedZero(0);
	std::vector<std::thread> threads;
	for (int t = 0; t < Threads; t++) {
		threads.emplace_back([&] {
			for (int i = 0; i < Rounds; i++) {
				InterlockedIncrement(&counter);
				InterlockedIncrement(&counter);
				if (InterlockedDecrement(&counter) == 0) {
					reachedZero++;
				}
			}
		});
	}
	for (std::thread& thread : threads) {
		thread.join();
	}
	EXPECT_EQ(Threads * Rounds, counter);
	// Each thread keeps at least one count of its own while it decrements.
	EXPECT_EQ(0, reachedZero.load());
}

TEST(CorvinCriticalSection, RecursiveAndExclusive)
{
	CRITICAL_SECTION section;
	InitializeCriticalSection(&section);
	EnterCriticalSection(&section);
	EnterCriticalSection(&section);
	EXPECT_TRUE(TryEnterCriticalSection(&section)); // the owner enters again without waiting
	LeaveCriticalSection(&section);

	std::atomic<bool> otherTried(false);
	std::atomic<bool> otherEntered(false);
	std::thread other([&] {
		EXPECT_FALSE(TryEnterCriticalSection(&section));
		otherTried = true;
		EnterCriticalSection(&section);
		otherEntered = true;
		LeaveCriticalSection(&section);
	});
	// The other thread tries while the section is surely held (a slow start must not find it free).
	while (!otherTried.load()) {
		std::this_thread::yield();
	}
	// Still held twice: one leave does not free it.
	LeaveCriticalSection(&section);
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_FALSE(otherEntered.load());
	LeaveCriticalSection(&section);
	other.join();
	EXPECT_TRUE(otherEntered.load());
	DeleteCriticalSection(&section);
}

TEST(CorvinCriticalSection, ConditionVariableWaitsOnIt)
{
	CRITICAL_SECTION section;
	InitializeCriticalSection(&section);
	pthread_cond_t condition = PTHREAD_COND_INITIALIZER;
	bool ready = false;
	int seenByWaiter = 0;

	std::thread waiter([&] {
		EnterCriticalSection(&section);
		while (!ready) {
			pthread_cond_wait(&condition, CorvinGetCriticalSectionMutex(&section));
		}
		seenByWaiter = 1;
		LeaveCriticalSection(&section);
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	// The waiter released the section while waiting, so this thread can enter.
	EnterCriticalSection(&section);
	ready = true;
	pthread_cond_signal(&condition);
	LeaveCriticalSection(&section);
	waiter.join();
	EXPECT_EQ(1, seenByWaiter);
	pthread_cond_destroy(&condition);
	DeleteCriticalSection(&section);
}

TEST(CorvinLastError, ErrnoAndCodes)
{
	struct {
		int errorNumber;
		DWORD code;
	} cases[] = {
		{0, 0}, {ENOMEM, 8}, {ENOENT, 2}, {EACCES, 5}, {EINVAL, 87}, {ETIMEDOUT, 1460}, {EILSEQ, 0x20000000u | EILSEQ}};
	for (const auto& entry : cases) {
		errno = entry.errorNumber;
		EXPECT_EQ(entry.code, GetLastError()) << entry.errorNumber;
		EXPECT_EQ(entry.code, CorvinErrnoToLastError(entry.errorNumber));
	}
	// Every code survives a round trip, including those with no errno twin.
	const DWORD codes[] = {0, 8, 87, 183, 259, 288, 0xFFFFFFFFu, 0x20000000u | EILSEQ, 0x12345678u};
	for (DWORD code : codes) {
		SetLastError(code);
		EXPECT_EQ(code, GetLastError()) << code;
	}
	SetLastError(ERROR_NOT_ENOUGH_MEMORY);
	EXPECT_EQ(ENOMEM, errno);

	// Per thread.
	SetLastError(183);
	std::thread other([] {
		EXPECT_EQ(0u, GetLastError());
		SetLastError(87);
	});
	other.join();
	EXPECT_EQ(183u, GetLastError());
}

} // namespace
