#pragma once
// Kernel-object handles of the layer: every handle is a reference-counted object entered in a process-wide
// table, so a stale or forged handle is refused with ERROR_INVALID_HANDLE instead of being dereferenced.

#include "Corvin/Corvin.h"

#include <atomic>
#include <ctime>

namespace Corvin {
namespace Internal {

enum THandleKind { HK_Thread, HK_Mutex };

class CHandleObject {
public:
	explicit CHandleObject(THandleKind kind) : kind(kind), references(1) {}
	virtual ~CHandleObject() {}
	CHandleObject(const CHandleObject&) = delete;
	CHandleObject& operator=(const CHandleObject&) = delete;

	THandleKind Kind() const { return kind; }
	void AddRef() { references.fetch_add(1, std::memory_order_relaxed); }
	// Deletes the object with the last reference.
	void Release();

	// Waits for the object: WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT, or WAIT_FAILED with the last error.
	virtual DWORD Wait(DWORD milliseconds) = 0;

private:
	const THandleKind kind;
	std::atomic<int> references;
};

// Enters a new object (holding its creation reference) in the table and returns its handle; null with
// ERROR_NOT_ENOUGH_MEMORY when the table cannot grow (the object is released then).
HANDLE EnterHandle(CHandleObject* object);
// The object of a handle with one more reference (release it when done), or null with ERROR_INVALID_HANDLE.
CHandleObject* ReferenceHandle(HANDLE handle);

// An absolute time-out on the monotonic clock.
class CDeadline {
public:
	explicit CDeadline(DWORD milliseconds);
	bool IsInfinite() const { return infinite; }
	const timespec& Time() const { return time; }
	bool HasPassed() const;

private:
	bool infinite;
	timespec time;
};

// A condition variable on the monotonic clock, waited on with a POSIX mutex.
class CMonotonicCondition {
public:
	CMonotonicCondition();
	~CMonotonicCondition();
	CMonotonicCondition(const CMonotonicCondition&) = delete;
	CMonotonicCondition& operator=(const CMonotonicCondition&) = delete;

	// Waits once (spurious wake-ups possible); false when the deadline has passed.
	bool Wait(pthread_mutex_t* mutex, const CDeadline& deadline);
	void Broadcast() { pthread_cond_broadcast(&condition); }
	void Signal() { pthread_cond_signal(&condition); }

private:
	pthread_cond_t condition;
};

} // namespace Internal
} // namespace Corvin
