// Mutexes, named across processes.

#include <Corvin/Corvin.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Named mutexes leave their files in the temporary folder; each test gets a folder of its own.
class CorvinMutex : public ::testing::Test {
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/corvin-mutex-test-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		folder = pattern;
		const char* previous = std::getenv("TMPDIR");
		hadTmpDir = previous != nullptr;
		previousTmpDir = hadTmpDir ? previous : "";
		setenv("TMPDIR", folder.c_str(), 1);
	}
	void TearDown() override
	{
		if (hadTmpDir) {
			setenv("TMPDIR", previousTmpDir.c_str(), 1);
		} else {
			unsetenv("TMPDIR");
		}
		std::filesystem::remove_all(folder);
	}

private:
	std::string folder;
	std::string previousTmpDir;
	bool hadTmpDir = false;
};

// A name of this test process alone, so parallel test runs do not meet.
std::wstring UniqueName(const wchar_t* base)
{
	return std::wstring(L"Global\\corvin-test/") + base + L"-" + std::to_wstring(getpid());
}

TEST_F(CorvinMutex, UnnamedRecursiveOwnership)
{
	HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
	ASSERT_NE(nullptr, mutex);
	EXPECT_EQ(0u, GetLastError());
	EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0)); // owned twice now

	std::atomic<DWORD> otherResult(0);
	std::thread other([&] {
		otherResult = WaitForSingleObject(mutex, 0);
		EXPECT_FALSE(ReleaseMutex(mutex));
		EXPECT_EQ(ERROR_NOT_OWNER, GetLastError());
	});
	other.join();
	EXPECT_EQ(WAIT_TIMEOUT, otherResult.load());

	EXPECT_TRUE(ReleaseMutex(mutex));
	EXPECT_TRUE(ReleaseMutex(mutex));
	EXPECT_FALSE(ReleaseMutex(mutex));

	std::thread taker([&] {
		otherResult = WaitForSingleObject(mutex, INFINITE);
		EXPECT_TRUE(ReleaseMutex(mutex));
	});
	taker.join();
	EXPECT_EQ(WAIT_OBJECT_0, otherResult.load());
	EXPECT_TRUE(CloseHandle(mutex));
}

TEST_F(CorvinMutex, NamedOpensExistingInProcess)
{
	const std::wstring name = UniqueName(L"reopen");
	HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
	ASSERT_NE(nullptr, first);
	EXPECT_EQ(0u, GetLastError());
	HANDLE second = CreateMutexW(nullptr, TRUE, name.c_str());
	ASSERT_NE(nullptr, second);
	EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
	// initialOwner does not apply to an existing mutex; both handles name one mutex.
	EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(first, 0));
	std::atomic<DWORD> otherResult(0);
	std::thread other([&] { otherResult = WaitForSingleObject(second, 20); });
	other.join();
	EXPECT_EQ(WAIT_TIMEOUT, otherResult.load());
	EXPECT_TRUE(ReleaseMutex(second));
	EXPECT_TRUE(CloseHandle(first));
	EXPECT_TRUE(CloseHandle(second));

	// After the last handle the name is free again: the next open creates it.
	HANDLE third = CreateMutexW(nullptr, FALSE, name.c_str());
	ASSERT_NE(nullptr, third);
	EXPECT_EQ(0u, GetLastError());
	CloseHandle(third);
}

TEST_F(CorvinMutex, NamesCannotEscapeAndLongNames)
{
	// Path separators and dots stay inside the mutex folder; distinct names stay distinct.
	const std::wstring a = UniqueName(L"../../etc/x");
	const std::wstring b = UniqueName(L".._.._etc_x");
	HANDLE first = CreateMutexW(nullptr, FALSE, a.c_str());
	ASSERT_NE(nullptr, first);
	HANDLE second = CreateMutexW(nullptr, FALSE, b.c_str());
	ASSERT_NE(nullptr, second);
	EXPECT_EQ(0u, GetLastError());
	CloseHandle(first);
	CloseHandle(second);

	// 260 characters of non-ASCII text encode far beyond a file name's length and still work.
	const std::wstring longName = UniqueName(L"") + std::wstring(240, L'\x4E2D');
	HANDLE longMutex = CreateMutexW(nullptr, FALSE, longName.substr(0, 260).c_str());
	ASSERT_NE(nullptr, longMutex);
	CloseHandle(longMutex);
	EXPECT_EQ(nullptr, CreateMutexW(nullptr, FALSE, std::wstring(261, L'a').c_str()));
	EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, GetLastError());
}

// Runs in the child: reports each step as one byte through the pipe.
void ChildSide(const std::wstring& name, int toParent, int fromParent)
{
	char step = 0;
	HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
	// 'E': the mutex existed; 'T': the parent's hold keeps us out.
	step = mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS ? 'E' : 'e';
	(void)!write(toParent, &step, 1);
	step = WaitForSingleObject(mutex, 50) == WAIT_TIMEOUT ? 'T' : 't';
	(void)!write(toParent, &step, 1);
	// The parent releases once it reads our answers; then the wait succeeds.
	step = WaitForSingleObject(mutex, 10000) == WAIT_OBJECT_0 ? 'A' : 'a';
	(void)!write(toParent, &step, 1);
	// Hold until the parent has tried, then end while owning the mutex.
	(void)!read(fromParent, &step, 1);
	_exit(0);
}

TEST_F(CorvinMutex, ExcludesAnotherProcessAndReportsAbandonment)
{
	const std::wstring name = UniqueName(L"process");
	HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
	ASSERT_NE(nullptr, mutex);
	ASSERT_EQ(0u, GetLastError());

	int toParent[2];
	int fromParent[2];
	ASSERT_EQ(0, pipe(toParent));
	ASSERT_EQ(0, pipe(fromParent));
	const pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		close(toParent[0]);
		close(fromParent[1]);
		ChildSide(name, toParent[1], fromParent[0]);
	}
	close(toParent[1]);
	close(fromParent[0]);

	char steps[3] = {};
	ASSERT_EQ(1, read(toParent[0], &steps[0], 1));
	ASSERT_EQ(1, read(toParent[0], &steps[1], 1));
	EXPECT_EQ('E', steps[0]);
	EXPECT_EQ('T', steps[1]);
	EXPECT_TRUE(ReleaseMutex(mutex));
	ASSERT_EQ(1, read(toParent[0], &steps[2], 1));
	EXPECT_EQ('A', steps[2]);

	// The child owns it now.
	EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(mutex, 30));
	const char go = 'g';
	ASSERT_EQ(1, write(fromParent[1], &go, 1));
	int status = 0;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

	// The child ended while owning it.
	EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(mutex, 1000));
	EXPECT_TRUE(ReleaseMutex(mutex));
	EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));
	EXPECT_TRUE(ReleaseMutex(mutex));
	EXPECT_TRUE(CloseHandle(mutex));
	close(toParent[0]);
	close(fromParent[1]);
}

} // namespace
