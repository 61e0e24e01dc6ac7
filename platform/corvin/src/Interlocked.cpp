// Interlocked operations: sequentially consistent, like the full barriers of their Windows namesakes.

#include "Corvin/Corvin.h"

extern "C" {

CORVIN_API LONG InterlockedIncrement(volatile LONG* target)
{
	return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

CORVIN_API LONG InterlockedDecrement(volatile LONG* target)
{
	return __atomic_sub_fetch(target, 1, __ATOMIC_SEQ_CST);
}

CORVIN_API LONG InterlockedExchange(volatile LONG* target, LONG value)
{
	return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

CORVIN_API LONG InterlockedExchangeAdd(volatile LONG* target, LONG value)
{
	return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

CORVIN_API LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand)
{
	__atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
	return comparand;
}

CORVIN_API void* InterlockedExchangePointer(void* volatile* target, void* value)
{
	return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

CORVIN_API void* InterlockedCompareExchangePointer(void* volatile* target, void* exchange, void* comparand)
{
	__atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
	return comparand;
}

} // extern "C"
