// Thread-local slots.
//
// Each slot has a generation that grows at every allocation and every free (odd: allocated). A thread's
// value remembers the generation it was stored under, so a freed and reallocated slot reads null in every
// thread without visiting the threads. Each thread's values live in one array, allocated at its first
// TlsSetValue and freed when the thread ends.

#include "Corvin/Corvin.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <pthread.h>

namespace {

struct CSlotValue {
	void* value;
	std::uint32_t generation;
};

std::atomic<std::uint32_t> SlotGenerations[CORVIN_TLS_SLOT_COUNT];
std::mutex SlotTableLock;
// Where the search for a free slot starts; slots below are taken.
DWORD FirstFreeCandidate = 0;

thread_local CSlotValue* ThreadValues = nullptr;

pthread_key_t ThreadValuesKey;
pthread_once_t ThreadValuesKeyOnce = PTHREAD_ONCE_INIT;
bool ThreadValuesKeyCreated = false;

// Runs on the ending thread itself, so later slot reads of its other destructors see no values.
void FreeThreadValues(void* values)
{
	ThreadValues = nullptr;
	std::free(values);
}

void CreateThreadValuesKey()
{
	ThreadValuesKeyCreated = pthread_key_create(&ThreadValuesKey, FreeThreadValues) == 0;
}

bool IsAllocated(std::uint32_t generation)
{
	return (generation & 1u) != 0;
}

} // namespace

extern "C" {

CORVIN_API DWORD TlsAlloc(void)
{
	std::lock_guard<std::mutex> guard(SlotTableLock);
	for (DWORD index = FirstFreeCandidate; index < CORVIN_TLS_SLOT_COUNT; index++) {
		const std::uint32_t generation = SlotGenerations[index].load(std::memory_order_relaxed);
		if (!IsAllocated(generation)) {
			SlotGenerations[index].store(generation + 1, std::memory_order_release);
			FirstFreeCandidate = index + 1;
			SetLastError(ERROR_SUCCESS);
			return index;
		}
	}
	FirstFreeCandidate = CORVIN_TLS_SLOT_COUNT;
	SetLastError(ERROR_NO_MORE_ITEMS);
	return TLS_OUT_OF_INDEXES;
}

CORVIN_API BOOL TlsFree(DWORD index)
{
	std::lock_guard<std::mutex> guard(SlotTableLock);
	if (index >= CORVIN_TLS_SLOT_COUNT || !IsAllocated(SlotGenerations[index].load(std::memory_order_relaxed))) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	SlotGenerations[index].fetch_add(1, std::memory_order_release);
	if (index < FirstFreeCandidate) {
		FirstFreeCandidate = index;
	}
	return TRUE;
}

CORVIN_API LPVOID TlsGetValue(DWORD index)
{
	if (index >= CORVIN_TLS_SLOT_COUNT) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	const std::uint32_t generation = SlotGenerations[index].load(std::memory_order_acquire);
	if (!IsAllocated(generation)) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	SetLastError(ERROR_SUCCESS);
	const CSlotValue* values = ThreadValues;
	if (values == nullptr || values[index].generation != generation) {
		return nullptr;
	}
	return values[index].value;
}

CORVIN_API BOOL TlsSetValue(DWORD index, LPVOID value)
{
	if (index >= CORVIN_TLS_SLOT_COUNT) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	const std::uint32_t generation = SlotGenerations[index].load(std::memory_order_acquire);
	if (!IsAllocated(generation)) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	CSlotValue* values = ThreadValues;
	if (values == nullptr && value == nullptr) {
		// Null is what the thread reads already.
		return TRUE;
	}
	if (values == nullptr) {
		pthread_once(&ThreadValuesKeyOnce, CreateThreadValuesKey);
		values = static_cast<CSlotValue*>(std::calloc(CORVIN_TLS_SLOT_COUNT, sizeof(CSlotValue)));
		if (values == nullptr || !ThreadValuesKeyCreated || pthread_setspecific(ThreadValuesKey, values) != 0) {
			std::free(values);
			SetLastError(ERROR_NOT_ENOUGH_MEMORY);
			return FALSE;
		}
		ThreadValues = values;
	}
	values[index].value = value;
	values[index].generation = generation;
	return TRUE;
}

} // extern "C"
