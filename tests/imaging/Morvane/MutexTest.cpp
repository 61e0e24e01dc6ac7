#include "Morvane/src/Mutex.h"

#include "MorvaneTestTools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace MorvaneTest;

namespace {

ZObj::CUnicodeString uniqueName(const char* what)
{
	return ZObj::CUnicodeString::Format(L"Morvane.MutexTest.%S.%d", what, static_cast<int>(getpid()));
}

TEST(MutexTest, SecondCreateOpensTheSameMutex)
{
	const ZObj::CUnicodeString name = uniqueName("shared");
	Morvane::CMutex first;
	Morvane::CMutex second;
	EXPECT_TRUE(first.Create(name, false, static_cast<LPSECURITY_ATTRIBUTES>(nullptr)));
	EXPECT_FALSE(second.Create(name, false, false));
	ASSERT_TRUE(first.Lock(INFINITE));
	std::atomic<int> result{-1};
	std::thread other([&] { result = second.Lock(0) ? 1 : 0; });
	other.join();
	EXPECT_EQ(result, 0);
	first.Unlock();
	std::thread again([&] {
		result = second.Lock(0) ? 1 : 0;
		if (result == 1) {
			second.Unlock();
		}
	});
	again.join();
	EXPECT_EQ(result, 1);
}

TEST(MutexTest, MisuseIsAnInternalError)
{
	Morvane::CMutex mutex;
	EXPECT_EQ(ErrorOf([&] { mutex.Lock(0); }), "internal");
	EXPECT_EQ(ErrorOf([&] { mutex.Unlock(); }), "internal");
	mutex.Close();
	EXPECT_TRUE(mutex.Create(ZObj::CUnicodeString(), false, static_cast<LPSECURITY_ATTRIBUTES>(nullptr)));
	HANDLE held = mutex.Handle();
	EXPECT_EQ(ErrorOf([&] { mutex.Create(uniqueName("again"), false, false); }), "internal");
	EXPECT_EQ(mutex.Handle(), held);
	EXPECT_EQ(ErrorOf([&] { mutex.Attach(held); }), "internal");
	HANDLE detached = mutex.Detach();
	EXPECT_EQ(mutex.Handle(), nullptr);
	mutex.Attach(detached);
	EXPECT_TRUE(mutex.Lock(0));
	mutex.Unlock();
	mutex.Close();
	EXPECT_EQ(mutex.Handle(), nullptr);
}

// Two processes: the child holds the mutex while the parent cannot take it, and the parent takes it at
// once after the child lets go; a child that ends while holding it leaves it to the next waiter.
TEST(MutexTest, ExcludesAnotherProcess)
{
	const ZObj::CUnicodeString name = uniqueName("process");
	int toParent[2];
	int toChild[2];
	ASSERT_EQ(pipe(toParent), 0);
	ASSERT_EQ(pipe(toChild), 0);
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		char signal = 0;
		Morvane::CMutex mutex(name, false, static_cast<LPSECURITY_ATTRIBUTES>(nullptr));
		const bool locked = mutex.Lock(INFINITE);
		ssize_t io = write(toParent[1], "L", 1);
		io = read(toChild[0], &signal, 1);
		mutex.Unlock();
		io = write(toParent[1], "U", 1);
		io = read(toChild[0], &signal, 1);
		// Ends while holding the mutex.
		mutex.Lock(INFINITE);
		io = write(toParent[1], "H", 1);
		(void)io;
		_exit(locked ? 0 : 1);
	}
	char signal = 0;
	Morvane::CMutex mutex(name, false, static_cast<LPSECURITY_ATTRIBUTES>(nullptr));
	ASSERT_EQ(read(toParent[0], &signal, 1), 1);
	EXPECT_EQ(signal, 'L');
	EXPECT_FALSE(mutex.Lock(0));
	EXPECT_FALSE(mutex.Lock(50));
	ASSERT_EQ(write(toChild[1], "u", 1), 1);
	ASSERT_EQ(read(toParent[0], &signal, 1), 1);
	EXPECT_EQ(signal, 'U');
	EXPECT_TRUE(mutex.Lock(INFINITE));
	mutex.Unlock();
	ASSERT_EQ(write(toChild[1], "h", 1), 1);
	ASSERT_EQ(read(toParent[0], &signal, 1), 1);
	EXPECT_EQ(signal, 'H');
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	// Abandoned by its owner: still acquired.
	EXPECT_TRUE(mutex.Lock(INFINITE));
	mutex.Unlock();
	for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) {
		close(fd);
	}
}

} // namespace
