// Condition variables over POSIX, on the monotonic clock so that time-outs ignore wall-clock changes.

#include "StaticPart/StaticPart.h"

#include <ZObj/Exceptions.h>

#include <cerrno>
#include <ctime>

namespace {

const long NanosecondsPerSecond = 1000000000L;
const long NanosecondsPerMillisecond = 1000000L;

// Raises the foundation error for a POSIX error number, through the portability layer's code for it.
[[noreturn]] void RaisePosixError(int errorNumber)
{
	errno = errorNumber;
	const DWORD code = GetLastError();
	if (code == ERROR_NOT_ENOUGH_MEMORY) {
		ZObj::ThrowMemoryException();
	}
	ZObj::GenerateCheckLastError(static_cast<int>(code));
}

void Check(int result)
{
	if (result != 0) {
		RaisePosixError(result);
	}
}

} // namespace

void StaticPart::CConditionVariable::Init()
{
	ZOBJ_ASSERT(!initialized);
	pthread_condattr_t attributes;
	Check(pthread_condattr_init(&attributes));
	int result = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
	if (result == 0) {
		result = pthread_cond_init(&condition, &attributes);
	}
	pthread_condattr_destroy(&attributes);
	Check(result);
	initialized = true;
}

void StaticPart::CConditionVariable::Wait(pthread_mutex_t* mutex)
{
	ZOBJ_ASSERT(initialized && mutex != nullptr);
	Check(pthread_cond_wait(&condition, mutex));
}

bool StaticPart::CConditionVariable::TimedWait(pthread_mutex_t* mutex, int milliseconds)
{
	ZOBJ_ASSERT(initialized && mutex != nullptr);
	if (milliseconds < 0) {
		Wait(mutex);
		return true;
	}
	timespec deadline;
	Check(clock_gettime(CLOCK_MONOTONIC, &deadline) == 0 ? 0 : errno);
	deadline.tv_sec += milliseconds / 1000;
	deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * NanosecondsPerMillisecond;
	if (deadline.tv_nsec >= NanosecondsPerSecond) {
		deadline.tv_sec++;
		deadline.tv_nsec -= NanosecondsPerSecond;
	}
	const int result = pthread_cond_timedwait(&condition, mutex, &deadline);
	if (result == ETIMEDOUT) {
		return false;
	}
	Check(result);
	return true;
}

void StaticPart::CConditionVariable::Signal()
{
	ZOBJ_ASSERT(initialized);
	Check(pthread_cond_signal(&condition));
}

void StaticPart::CConditionVariable::Broadcast()
{
	ZOBJ_ASSERT(initialized);
	Check(pthread_cond_broadcast(&condition));
}

void StaticPart::CConditionVariable::Destroy()
{
	if (initialized) {
		pthread_cond_destroy(&condition);
		initialized = false;
	}
}
