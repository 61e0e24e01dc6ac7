// Condition variables of the static part.

#include <StaticPart/StaticPart.h>

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

class ConditionVariable : public ::testing::Test {
protected:
	void SetUp() override
	{
		InitializeCriticalSection(&section);
		variable.Init();
	}
	void TearDown() override
	{
		variable.Destroy();
		DeleteCriticalSection(&section);
	}

	// Waits (under the section) until `ready` holds; returns the number of wake-ups it took.
	void WaitUntilReady(int* wokenCount)
	{
		EnterCriticalSection(&section);
		waiting++;
		while (!ready) {
			variable.Wait(&section);
		}
		(*wokenCount)++;
		LeaveCriticalSection(&section);
	}

	// Spins until the given number of threads are waiting; they release the section inside Wait.
	void AwaitWaiters(int count)
	{
		for (;;) {
			EnterCriticalSection(&section);
			const bool all = waiting == count;
			LeaveCriticalSection(&section);
			if (all) {
				return;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}

	CRITICAL_SECTION section;
	StaticPart::CConditionVariable variable;
	bool ready = false;
	int waiting = 0;
};

TEST_F(ConditionVariable, SignalWakesWaiter)
{
	int woken = 0;
	std::thread waiter([&] { WaitUntilReady(&woken); });
	AwaitWaiters(1);
	EnterCriticalSection(&section);
	ready = true;
	variable.Signal();
	LeaveCriticalSection(&section);
	waiter.join();
	EXPECT_EQ(1, woken);
}

TEST_F(ConditionVariable, BroadcastWakesAll)
{
	const int Waiters = 4;
	int woken = 0;
	std::vector<std::thread> threads;
	for (int i = 0; i < Waiters; i++) {
		threads.emplace_back([&] { WaitUntilReady(&woken); });
	}
	AwaitWaiters(Waiters);
	EnterCriticalSection(&section);
	ready = true;
	variable.Broadcast();
	LeaveCriticalSection(&section);
	for (std::thread& thread : threads) {
		thread.join();
	}
	EXPECT_EQ(Waiters, woken);
}

TEST_F(ConditionVariable, TimedWaitTimesOutAndIsWoken)
{
	EnterCriticalSection(&section);
	const auto start = std::chrono::steady_clock::now();
	EXPECT_FALSE(variable.TimedWait(&section, 40));
	EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
	EXPECT_FALSE(variable.TimedWait(&section, 0));
	LeaveCriticalSection(&section);

	// A signal ends a long timed wait early.
	bool result = false;
	std::thread waiter([&] {
		EnterCriticalSection(&section);
		waiting++;
		while (!ready) {
			result = variable.TimedWait(&section, 60000);
		}
		LeaveCriticalSection(&section);
	});
	AwaitWaiters(1);
	EnterCriticalSection(&section);
	ready = true;
	variable.Signal();
	LeaveCriticalSection(&section);
	waiter.join();
	EXPECT_TRUE(result);
}

TEST(ConditionVariableErrors, PosixFailureBecomesCheckError)
{
	// Waiting with a mutex the thread does not hold fails in POSIX (EPERM for an error-checking mutex),
	// which the variable raises as the foundation's error for that system code.
	pthread_mutexattr_t attributes;
	pthread_mutexattr_init(&attributes);
	pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ERRORCHECK);
	pthread_mutex_t mutex;
	pthread_mutex_init(&mutex, &attributes);
	pthread_mutexattr_destroy(&attributes);
	StaticPart::CConditionVariable variable;
	variable.Init();
	bool raised = false;
	try {
		variable.Wait(&mutex);
	} catch (ZObj::CException* exception) {
		raised = exception->Kind() != ZObj::EK_Memory;
		exception->Delete();
	}
	EXPECT_TRUE(raised);
	variable.Destroy();
	variable.Destroy(); // a second destroy does nothing
	pthread_mutex_destroy(&mutex);
}

} // namespace
