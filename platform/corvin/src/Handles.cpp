// The handle table, waits on handles and closing.

#include "Handles.h"

#include <cerrno>
#include <mutex>
#include <new>
#include <unordered_set>

namespace Corvin {
namespace Internal {

namespace {

const long NanosecondsPerSecond = 1000000000L;
const long NanosecondsPerMillisecond = 1000000L;

std::mutex& HandleTableLock()
{
	static std::mutex* lock = new std::mutex;
	return *lock;
}

// Never destroyed: threads may close handles while the process runs its exit handlers.
std::unordered_set<CHandleObject*>& HandleTable()
{
	static std::unordered_set<CHandleObject*>* table = new std::unordered_set<CHandleObject*>;
	return *table;
}

} // namespace

void CHandleObject::Release()
{
	if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		delete this;
	}
}

HANDLE EnterHandle(CHandleObject* object)
{
	try {
		std::lock_guard<std::mutex> guard(HandleTableLock());
		HandleTable().insert(object);
	} catch (const std::bad_alloc&) {
		object->Release();
		SetLastError(ERROR_NOT_ENOUGH_MEMORY);
		return nullptr;
	}
	return object;
}

CHandleObject* ReferenceHandle(HANDLE handle)
{
	CHandleObject* object = static_cast<CHandleObject*>(handle);
	std::lock_guard<std::mutex> guard(HandleTableLock());
	if (HandleTable().count(object) == 0) {
		SetLastError(ERROR_INVALID_HANDLE);
		return nullptr;
	}
	object->AddRef();
	return object;
}

static CHandleObject* RemoveHandle(HANDLE handle)
{
	CHandleObject* object = static_cast<CHandleObject*>(handle);
	std::lock_guard<std::mutex> guard(HandleTableLock());
	if (HandleTable().erase(object) == 0) {
		return nullptr;
	}
	return object;
}

CDeadline::CDeadline(DWORD milliseconds) : infinite(milliseconds == INFINITE), time()
{
	if (infinite) {
		return;
	}
	clock_gettime(CLOCK_MONOTONIC, &time);
	time.tv_sec += milliseconds / 1000;
	time.tv_nsec += static_cast<long>(milliseconds % 1000) * NanosecondsPerMillisecond;
	if (time.tv_nsec >= NanosecondsPerSecond) {
		time.tv_sec++;
		time.tv_nsec -= NanosecondsPerSecond;
	}
}

bool CDeadline::HasPassed() const
{
	if (infinite) {
		return false;
	}
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec > time.tv_sec || (now.tv_sec == time.tv_sec && now.tv_nsec >= time.tv_nsec);
}

CMonotonicCondition::CMonotonicCondition()
{
	pthread_condattr_t attributes;
	pthread_condattr_init(&attributes);
	pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
	pthread_cond_init(&condition, &attributes);
	pthread_condattr_destroy(&attributes);
}

CMonotonicCondition::~CMonotonicCondition()
{
	pthread_cond_destroy(&condition);
}

bool CMonotonicCondition::Wait(pthread_mutex_t* mutex, const CDeadline& deadline)
{
	if (deadline.IsInfinite()) {
		pthread_cond_wait(&condition, mutex);
		return true;
	}
	return pthread_cond_timedwait(&condition, mutex, &deadline.Time()) != ETIMEDOUT;
}

} // namespace Internal
} // namespace Corvin

using Corvin::Internal::CHandleObject;

extern "C" {

CORVIN_API DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL /*alertable*/)
{
	CHandleObject* object = Corvin::Internal::ReferenceHandle(handle);
	if (object == nullptr) {
		return WAIT_FAILED;
	}
	const DWORD result = object->Wait(milliseconds);
	object->Release();
	return result;
}

CORVIN_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
	return WaitForSingleObjectEx(handle, milliseconds, FALSE);
}

CORVIN_API BOOL CloseHandle(HANDLE handle)
{
	CHandleObject* object = Corvin::Internal::RemoveHandle(handle);
	if (object == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	object->Release();
	return TRUE;
}

} // extern "C"
