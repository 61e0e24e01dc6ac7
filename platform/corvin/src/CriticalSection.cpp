// Critical sections over recursive POSIX mutexes.

#include "Corvin/Corvin.h"

#include <cerrno>

extern "C" {

CORVIN_API void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
	pthread_mutexattr_t attributes;
	pthread_mutexattr_init(&attributes);
	pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
	if (pthread_mutex_init(&section->mutex, &attributes) != 0) {
		// A recursive mutex needs no resources here; the static form cannot fail.
		section->mutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
	}
	pthread_mutexattr_destroy(&attributes);
}

CORVIN_API void EnterCriticalSection(LPCRITICAL_SECTION section)
{
	pthread_mutex_lock(&section->mutex);
}

CORVIN_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
	return pthread_mutex_trylock(&section->mutex) == 0 ? TRUE : FALSE;
}

CORVIN_API void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
	pthread_mutex_unlock(&section->mutex);
}

CORVIN_API void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
	pthread_mutex_destroy(&section->mutex);
}

CORVIN_API pthread_mutex_t* CorvinGetCriticalSectionMutex(LPCRITICAL_SECTION section)
{
	return &section->mutex;
}

} // extern "C"
