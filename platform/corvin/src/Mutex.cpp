// Mutexes.
//
// Every mutex is an in-process core: an owning thread, a recursion count and a condition that wakes the
// threads of this process waiting for it. A named mutex adds two files in a folder of the user's own under
// the temporary folder, and all handles of one name in a process share one core:
//   "<name>.lock"  held with an exclusive flock by the process whose thread owns the mutex; its first byte
//                  is 1 while owned, so a waiter that gets the lock after the owner process died (the kernel
//                  drops its flock) sees the mark and reports the mutex abandoned;
//   "<name>.ref"   held with a shared flock by every process that has the mutex open, so a process that
//                  gets an exclusive flock on it knows it creates the mutex.
// A flock dies with its process, unlike a process-shared POSIX mutex in shared memory, which stays locked.
// Creation and opening run under an exclusive flock on the folder, so two processes never both create.
// The files stay behind when the last handle closes: removing them would race with a process opening them.

#include "Handles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Corvin {
namespace Internal {

namespace {

// The longest name a mutex may have, in characters.
const std::size_t MaxMutexNameLength = 260;
// Encoded names longer than this are cut and end in a hash of the whole name, keeping file names within
// the 255 bytes that file systems allow.
const std::size_t MaxEncodedNameLength = 200;
const std::size_t EncodedNamePrefixLength = 180;
// Characters other than [A-Za-z0-9.-] are written as '_' and six hex digits, so the encoding is one-to-one
// and never yields a path separator.
const std::size_t EscapeLength = 7;
const std::size_t MaxKeyLength = MaxEncodedNameLength + 1;
// Polling steps while a named mutex with a time-out waits for another process (flock cannot time out).
const long FirstPollMicroseconds = 500;
const long MaxPollMicroseconds = 16000;

const unsigned char OwnedMark = 1;
const unsigned char FreeMark = 0;

bool IsPlainNameCharacter(wchar_t c)
{
	return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.' || c == L'-';
}

std::uint64_t HashName(const wchar_t* name, std::size_t length)
{
	// FNV-1a over the 32-bit characters.
	std::uint64_t hash = 14695981039346656037ull;
	for (std::size_t i = 0; i < length; i++) {
		for (int shift = 0; shift < 32; shift += 8) {
			hash ^= (static_cast<std::uint32_t>(name[i]) >> shift) & 0xFFu;
			hash *= 1099511628211ull;
		}
	}
	return hash;
}

// Writes the file-name form of a mutex name into key (MaxKeyLength bytes). False for names that are too
// long.
bool EncodeName(const wchar_t* name, char* key)
{
	const wchar_t GlobalPrefix[] = L"Global\\";
	const wchar_t LocalPrefix[] = L"Local\\";
	if (std::wcsncmp(name, GlobalPrefix, 7) == 0) {
		name += 7;
	} else if (std::wcsncmp(name, LocalPrefix, 6) == 0) {
		name += 6;
	}
	const std::size_t length = std::wcslen(name);
	if (length > MaxMutexNameLength) {
		return false;
	}
	char encoded[MaxMutexNameLength * EscapeLength + 1];
	std::size_t size = 0;
	for (std::size_t i = 0; i < length; i++) {
		if (IsPlainNameCharacter(name[i])) {
			encoded[size++] = static_cast<char>(name[i]);
		} else {
			std::snprintf(encoded + size, EscapeLength + 1, "_%06x", static_cast<unsigned>(name[i]) & 0xFFFFFFu);
			size += EscapeLength;
		}
	}
	encoded[size] = '\0';
	if (size > MaxEncodedNameLength) {
		std::snprintf(encoded + EncodedNamePrefixLength, MaxKeyLength - EncodedNamePrefixLength, "~%016llx",
					  static_cast<unsigned long long>(HashName(name, length)));
	}
	const std::size_t keyLength = std::strlen(encoded);
	if (keyLength >= MaxKeyLength) {
		return false;
	}
	std::memcpy(key, encoded, keyLength + 1);
	return true;
}

// The folder of the user's named mutexes, created on first use. It must be a real folder owned by the user,
// so nobody else can plant files or links in it. False with the last error set.
bool GetMutexFolder(char* path, std::size_t size)
{
	const char* base = std::getenv("TMPDIR");
	if (base == nullptr || base[0] != '/') {
		base = "/tmp";
	}
	const int written = std::snprintf(path, size, "%s/corvin-mutex-%u", base, static_cast<unsigned>(geteuid()));
	if (written < 0 || static_cast<std::size_t>(written) >= size) {
		SetLastError(ERROR_FILENAME_EXCED_RANGE);
		return false;
	}
	if (mkdir(path, 0700) != 0 && errno != EEXIST) {
		SetLastError(CorvinErrnoToLastError(errno));
		return false;
	}
	struct stat status;
	if (lstat(path, &status) != 0) {
		SetLastError(CorvinErrnoToLastError(errno));
		return false;
	}
	if (!S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
		SetLastError(ERROR_ACCESS_DENIED);
		return false;
	}
	return true;
}

int OpenMutexFile(const char* folder, const char* key, const char* extension)
{
	char path[PATH_MAX];
	const int written = std::snprintf(path, sizeof(path), "%s/%s%s", folder, key, extension);
	if (written < 0 || static_cast<std::size_t>(written) >= sizeof(path)) {
		errno = ENAMETOOLONG;
		return -1;
	}
	return open(path, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Writes the owner mark; false (errno set) when the byte could not be written.
bool WriteMark(int fd, unsigned char mark)
{
	const ssize_t written = pwrite(fd, &mark, 1, 0);
	if (written != 1 && written >= 0) {
		errno = EIO;
	}
	return written == 1;
}

int FlockRetrying(int fd, int operation)
{
	int result;
	do {
		result = flock(fd, operation);
	} while (result != 0 && errno == EINTR);
	return result;
}

class CMutexCore {
public:
	explicit CMutexCore(bool named)
		: named(named), handles(1), owner(0), recursion(0), lockFd(-1), refFd(-1), stale(false), next(nullptr)
	{
		key[0] = '\0';
		pthread_mutex_init(&stateLock, nullptr);
	}

	~CMutexCore()
	{
		if (lockFd >= 0) {
			close(lockFd);
		}
		if (refFd >= 0) {
			close(refFd);
		}
		pthread_mutex_destroy(&stateLock);
	}

	CMutexCore(const CMutexCore&) = delete;
	CMutexCore& operator=(const CMutexCore&) = delete;

	DWORD Acquire(DWORD milliseconds);
	BOOL ReleaseOwnership();
	// Makes a freshly created core owned by the calling thread; a named core has its file locked already.
	void TakeInitialOwnership();

	const bool named;
	// Number of handles of this process; guarded by the registry lock for named cores.
	int handles;
	DWORD owner;
	std::uint32_t recursion;
	int lockFd;
	int refFd;
	// Set in a child process after fork: the files belong to the parent.
	std::atomic<bool> stale;
	char key[MaxKeyLength];
	CMutexCore* next;

private:
	pthread_mutex_t stateLock;
	CMonotonicCondition freed;

	DWORD LockFile(const CDeadline& deadline);
};

DWORD CMutexCore::LockFile(const CDeadline& deadline)
{
	if (deadline.IsInfinite()) {
		if (FlockRetrying(lockFd, LOCK_EX) != 0) {
			SetLastError(CorvinErrnoToLastError(errno));
			return WAIT_FAILED;
		}
	} else {
		long pause = FirstPollMicroseconds;
		while (FlockRetrying(lockFd, LOCK_EX | LOCK_NB) != 0) {
			if (errno != EWOULDBLOCK) {
				SetLastError(CorvinErrnoToLastError(errno));
				return WAIT_FAILED;
			}
			if (deadline.HasPassed()) {
				return WAIT_TIMEOUT;
			}
			usleep(static_cast<useconds_t>(pause));
			pause = pause * 2 > MaxPollMicroseconds ? MaxPollMicroseconds : pause * 2;
		}
	}
	unsigned char mark = FreeMark;
	const bool abandoned = pread(lockFd, &mark, 1, 0) == 1 && mark == OwnedMark;
	// Without the mark a later waiter could not tell an abandoned mutex; the lock itself holds either way.
	WriteMark(lockFd, OwnedMark);
	return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

DWORD CMutexCore::Acquire(DWORD milliseconds)
{
	if (stale.load()) {
		SetLastError(ERROR_INVALID_HANDLE);
		return WAIT_FAILED;
	}
	const CDeadline deadline(milliseconds);
	const DWORD self = GetCurrentThreadId();
	pthread_mutex_lock(&stateLock);
	if (owner == self) {
		// recursion is 0 only while this thread is between claiming the core and locking the file, which it
		// cannot be while calling here.
		recursion++;
		pthread_mutex_unlock(&stateLock);
		return WAIT_OBJECT_0;
	}
	while (owner != 0) {
		if (!freed.Wait(&stateLock, deadline) && owner != 0) {
			pthread_mutex_unlock(&stateLock);
			return WAIT_TIMEOUT;
		}
	}
	owner = self;
	pthread_mutex_unlock(&stateLock);

	const DWORD result = lockFd >= 0 ? LockFile(deadline) : WAIT_OBJECT_0;

	pthread_mutex_lock(&stateLock);
	if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
		recursion = 1;
	} else {
		owner = 0;
		freed.Signal();
	}
	pthread_mutex_unlock(&stateLock);
	return result;
}

BOOL CMutexCore::ReleaseOwnership()
{
	const DWORD self = GetCurrentThreadId();
	pthread_mutex_lock(&stateLock);
	if (stale.load() || owner != self || recursion == 0) {
		pthread_mutex_unlock(&stateLock);
		SetLastError(ERROR_NOT_OWNER);
		return FALSE;
	}
	if (--recursion == 0) {
		if (lockFd >= 0) {
			// A mark left behind makes the next owner read the mutex as abandoned, which is the safe side.
			WriteMark(lockFd, FreeMark);
			FlockRetrying(lockFd, LOCK_UN);
		}
		owner = 0;
		freed.Signal();
	}
	pthread_mutex_unlock(&stateLock);
	return TRUE;
}

void CMutexCore::TakeInitialOwnership()
{
	owner = GetCurrentThreadId();
	recursion = 1;
	if (lockFd >= 0) {
		WriteMark(lockFd, OwnedMark);
	}
}

// The named cores of this process.
pthread_mutex_t RegistryLock = PTHREAD_MUTEX_INITIALIZER;
CMutexCore* NamedCores = nullptr;
pthread_once_t ForkHandlersOnce = PTHREAD_ONCE_INIT;

void LockRegistryBeforeFork()
{
	pthread_mutex_lock(&RegistryLock);
}

void UnlockRegistryInParent()
{
	pthread_mutex_unlock(&RegistryLock);
}

// The child shares the parent's open file descriptions, and with them the parent's flocks; it must neither
// use nor unlock them. Its handles of named mutexes become invalid, and it opens the names anew.
void ForgetNamedCoresInChild()
{
	for (CMutexCore* core = NamedCores; core != nullptr; core = core->next) {
		core->stale.store(true);
		close(core->lockFd);
		close(core->refFd);
		core->lockFd = -1;
		core->refFd = -1;
	}
	NamedCores = nullptr;
	pthread_mutex_unlock(&RegistryLock);
}

void InstallForkHandlers()
{
	pthread_atfork(LockRegistryBeforeFork, UnlockRegistryInParent, ForgetNamedCoresInChild);
}

// Opens the files of a new named core under the folder lock. False with the last error set.
bool OpenNamedCore(CMutexCore* core, bool initialOwner, bool* created)
{
	char folder[PATH_MAX];
	if (!GetMutexFolder(folder, sizeof(folder))) {
		return false;
	}
	const int folderFd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
	if (folderFd < 0 || FlockRetrying(folderFd, LOCK_EX) != 0) {
		SetLastError(CorvinErrnoToLastError(errno));
		if (folderFd >= 0) {
			close(folderFd);
		}
		return false;
	}
	bool ok = false;
	core->refFd = OpenMutexFile(folder, core->key, ".ref");
	core->lockFd = core->refFd >= 0 ? OpenMutexFile(folder, core->key, ".lock") : -1;
	if (core->lockFd >= 0 && FlockRetrying(core->refFd, LOCK_EX | LOCK_NB) == 0) {
		// No process has the mutex open: this one creates it, fresh even if an owner once died holding it.
		// Nobody else can hold the lock file then, so taking it does not wait.
		*created = true;
		ok = WriteMark(core->lockFd, FreeMark) && FlockRetrying(core->refFd, LOCK_SH) == 0 &&
			 (!initialOwner || FlockRetrying(core->lockFd, LOCK_EX) == 0);
		if (ok && initialOwner) {
			core->TakeInitialOwnership();
		}
	} else if (core->lockFd >= 0 && errno == EWOULDBLOCK) {
		*created = false;
		ok = FlockRetrying(core->refFd, LOCK_SH) == 0;
	}
	if (!ok) {
		SetLastError(CorvinErrnoToLastError(errno));
	}
	FlockRetrying(folderFd, LOCK_UN);
	close(folderFd);
	return ok;
}

// Drops one handle's hold on a core; the last one closes the core.
void ReleaseCore(CMutexCore* core)
{
	if (!core->named) {
		delete core;
		return;
	}
	pthread_mutex_lock(&RegistryLock);
	const bool last = --core->handles == 0;
	if (last && !core->stale.load()) {
		CMutexCore** link = &NamedCores;
		while (*link != core) {
			link = &(*link)->next;
		}
		*link = core->next;
		// The owner mark stays if a thread of this process still owns the mutex: other processes then
		// acquire it as abandoned. The lock file closes first, so no process opening the name can see it
		// unowned while the reference still claims an open handle.
		close(core->lockFd);
		core->lockFd = -1;
	}
	pthread_mutex_unlock(&RegistryLock);
	if (last) {
		delete core;
	}
}

// One handle of a mutex core.
class CMutexHandle : public CHandleObject {
public:
	explicit CMutexHandle(CMutexCore* core) : CHandleObject(HK_Mutex), core(core) {}
	~CMutexHandle() override { ReleaseCore(core); }

	DWORD Wait(DWORD milliseconds) override { return core->Acquire(milliseconds); }
	CMutexCore* Core() const { return core; }

private:
	CMutexCore* const core;
};

} // namespace

} // namespace Internal
} // namespace Corvin

using namespace Corvin::Internal;

extern "C" {

CORVIN_API HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES /*attributes*/, BOOL initialOwner, LPCWSTR name)
{
	if (name == nullptr || name[0] == L'\0') {
		CMutexCore* core = new (std::nothrow) CMutexCore(false);
		CMutexHandle* handle = core != nullptr ? new (std::nothrow) CMutexHandle(core) : nullptr;
		if (handle == nullptr) {
			delete core;
			SetLastError(ERROR_NOT_ENOUGH_MEMORY);
			return nullptr;
		}
		if (initialOwner) {
			core->TakeInitialOwnership();
		}
		HANDLE result = EnterHandle(handle);
		if (result != nullptr) {
			SetLastError(ERROR_SUCCESS);
		}
		return result;
	}

	char key[MaxKeyLength];
	if (!EncodeName(name, key)) {
		SetLastError(ERROR_FILENAME_EXCED_RANGE);
		return nullptr;
	}
	pthread_once(&ForkHandlersOnce, InstallForkHandlers);
	pthread_mutex_lock(&RegistryLock);
	CMutexCore* core = NamedCores;
	while (core != nullptr && std::strcmp(core->key, key) != 0) {
		core = core->next;
	}
	bool created = false;
	if (core != nullptr) {
		core->handles++;
	} else {
		core = new (std::nothrow) CMutexCore(true);
		if (core == nullptr) {
			pthread_mutex_unlock(&RegistryLock);
			SetLastError(ERROR_NOT_ENOUGH_MEMORY);
			return nullptr;
		}
		std::memcpy(core->key, key, sizeof(key));
		if (!OpenNamedCore(core, initialOwner != FALSE, &created)) {
			pthread_mutex_unlock(&RegistryLock);
			const DWORD error = GetLastError();
			delete core;
			SetLastError(error);
			return nullptr;
		}
		core->next = NamedCores;
		NamedCores = core;
	}
	pthread_mutex_unlock(&RegistryLock);

	CMutexHandle* handle = new (std::nothrow) CMutexHandle(core);
	if (handle == nullptr) {
		ReleaseCore(core);
		SetLastError(ERROR_NOT_ENOUGH_MEMORY);
		return nullptr;
	}
	HANDLE result = EnterHandle(handle);
	if (result != nullptr) {
		SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
	}
	return result;
}

CORVIN_API BOOL ReleaseMutex(HANDLE mutex)
{
	CHandleObject* object = ReferenceHandle(mutex);
	if (object == nullptr) {
		return FALSE;
	}
	BOOL result = FALSE;
	if (object->Kind() == HK_Mutex) {
		result = static_cast<CMutexHandle*>(object)->Core()->ReleaseOwnership();
	} else {
		SetLastError(ERROR_INVALID_HANDLE);
	}
	object->Release();
	return result;
}

CORVIN_API HANDLE LocalFree(HANDLE memory)
{
	std::free(memory);
	return nullptr;
}

} // extern "C"
