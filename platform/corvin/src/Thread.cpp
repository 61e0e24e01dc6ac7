// Threads over POSIX threads.
//
// A thread object is shared by its handle and by the running thread. Whoever drops the last reference ends
// the POSIX thread's life: the thread itself detaches, any other thread joins it, so a closed handle of an
// ended thread leaves nothing behind.

#include "Handles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <new>
#include <unistd.h>

namespace Corvin {
namespace Internal {

namespace {

// Ids count up from 1 for the life of the process, so a stored id never names a later thread.
std::atomic<DWORD> NextThreadId(1);
thread_local DWORD CurrentThreadId = 0;

class CThread : public CHandleObject {
public:
	CThread(LPTHREAD_START_ROUTINE start, LPVOID argument, DWORD id)
		: CHandleObject(HK_Thread), start(start), argument(argument), id(id), thread(), started(false), finished(false),
		  exitCode(0)
	{
		pthread_mutex_init(&stateLock, nullptr);
	}

	~CThread() override
	{
		if (started) {
			if (CurrentThreadId == id) {
				pthread_detach(pthread_self());
			} else {
				pthread_join(thread, nullptr);
			}
		}
		pthread_mutex_destroy(&stateLock);
	}

	// Starts the POSIX thread, which holds a reference of its own; returns the pthread_create error.
	int Start(SIZE_T stackSize)
	{
		pthread_attr_t attributes;
		pthread_attr_init(&attributes);
		if (stackSize != 0) {
			const SIZE_T minimum = static_cast<SIZE_T>(PTHREAD_STACK_MIN);
			pthread_attr_setstacksize(&attributes, stackSize < minimum ? minimum : stackSize);
		}
		AddRef();
		started = true;
		const int result = pthread_create(&thread, &attributes, &CThread::Run, this);
		pthread_attr_destroy(&attributes);
		if (result != 0) {
			started = false;
			Release();
		}
		return result;
	}

	DWORD Wait(DWORD milliseconds) override
	{
		const CDeadline deadline(milliseconds);
		pthread_mutex_lock(&stateLock);
		while (!finished) {
			if (!ended.Wait(&stateLock, deadline)) {
				break;
			}
		}
		const bool result = finished;
		pthread_mutex_unlock(&stateLock);
		return result ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
	}

	DWORD ExitCode()
	{
		pthread_mutex_lock(&stateLock);
		const DWORD result = finished ? exitCode : STILL_ACTIVE;
		pthread_mutex_unlock(&stateLock);
		return result;
	}

private:
	const LPTHREAD_START_ROUTINE start;
	const LPVOID argument;
	const DWORD id;
	pthread_t thread;
	bool started;
	pthread_mutex_t stateLock;
	CMonotonicCondition ended;
	bool finished;
	DWORD exitCode;

	static void* Run(void* self)
	{
		CThread* thread = static_cast<CThread*>(self);
		CurrentThreadId = thread->id;
		const DWORD code = thread->start(thread->argument);
		pthread_mutex_lock(&thread->stateLock);
		thread->exitCode = code;
		thread->finished = true;
		thread->ended.Broadcast();
		pthread_mutex_unlock(&thread->stateLock);
		thread->Release();
		return nullptr;
	}
};

} // namespace

} // namespace Internal
} // namespace Corvin

using Corvin::Internal::CHandleObject;
using Corvin::Internal::CThread;

extern "C" {

CORVIN_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES /*attributes*/, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
							   LPVOID argument, DWORD flags, LPDWORD threadId)
{
	if (start == nullptr || (flags & ~STACK_SIZE_PARAM_IS_A_RESERVATION) != 0) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	const DWORD id = Corvin::Internal::NextThreadId.fetch_add(1, std::memory_order_relaxed);
	CThread* thread = new (std::nothrow) CThread(start, argument, id);
	if (thread == nullptr) {
		SetLastError(ERROR_NOT_ENOUGH_MEMORY);
		return nullptr;
	}
	// The handle is entered first, so a start routine that closes or waits on it finds it.
	HANDLE handle = Corvin::Internal::EnterHandle(thread);
	if (handle == nullptr) {
		return nullptr;
	}
	const int result = thread->Start(stackSize);
	if (result != 0) {
		CloseHandle(handle);
		// The system's refusal for lack of resources (EAGAIN) is the out-of-memory failure of the caller.
		SetLastError(result == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : CorvinErrnoToLastError(result));
		return nullptr;
	}
	if (threadId != nullptr) {
		*threadId = id;
	}
	return handle;
}

CORVIN_API DWORD GetCurrentThreadId(void)
{
	DWORD id = Corvin::Internal::CurrentThreadId;
	if (id == 0) {
		id = Corvin::Internal::NextThreadId.fetch_add(1, std::memory_order_relaxed);
		Corvin::Internal::CurrentThreadId = id;
	}
	return id;
}

CORVIN_API DWORD GetCurrentProcessId(void)
{
	return static_cast<DWORD>(getpid());
}

CORVIN_API BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode)
{
	CHandleObject* object = Corvin::Internal::ReferenceHandle(handle);
	if (object == nullptr) {
		return FALSE;
	}
	if (object->Kind() != Corvin::Internal::HK_Thread || exitCode == nullptr) {
		const DWORD error =
			object->Kind() != Corvin::Internal::HK_Thread ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER;
		object->Release();
		SetLastError(error);
		return FALSE;
	}
	*exitCode = static_cast<CThread*>(object)->ExitCode();
	object->Release();
	return TRUE;
}

CORVIN_API void Sleep(DWORD milliseconds)
{
	timespec duration;
	duration.tv_sec = milliseconds / 1000;
	duration.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
	while (nanosleep(&duration, &duration) != 0 && errno == EINTR) {
	}
}

} // extern "C"
