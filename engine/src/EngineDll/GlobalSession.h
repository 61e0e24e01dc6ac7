#pragma once
// The two process-wide sessions of the "Zelt" family and the forwarding callbacks its functions pass to
// their "Pavo" twins. A twin is
//
//	int ZeltSomething(args..., TZeltProgressCallback progress)
//	{
//		CEngineSession* session = GlobalSession1();
//		if (session == nullptr) return PAVO_RESULT_NOT_INITIALIZED;
//		return PavoSomething(session, args..., ZeltProgressUserData(progress), ForwardZeltProgress);
//	}
//
// The global sessions are not locked: creating, destroying and using one must not overlap on threads.

#include <Lectra/PavoApi.h>

#include <utility>

// Global session 1, or null while it does not exist.
CEngineSession* GlobalSession1();
// `twin` on global session 1 with the given arguments, or PAVO_RESULT_NOT_INITIALIZED while that session
// does not exist.
template <class... TParameters, class... TArguments>
int CallOnGlobalSession1(int (*twin)(CEngineSession*, TParameters...), TArguments&&... arguments)
{
	CEngineSession* session = GlobalSession1();
	return session == nullptr ? PAVO_RESULT_NOT_INITIALIZED : twin(session, std::forward<TArguments>(arguments)...);
}
// Global session 2, or null while it does not exist.
CEngineSession* GlobalSession2();
// Global session 2 when it exists, otherwise global session 1 (or null).
CEngineSession* GlobalSession2OrSession1();

// Progress forwarding: `userData` is the caller's TZeltProgressCallback (or null, which goes on).
int ForwardZeltProgress(void* userData, int percent, int eventId, void* data);
// Event forwarding: `userData` is the caller's TZeltEventCallback; without one the buffer goes back to the
// current session's free callback.
void ForwardZeltEvent(void* userData, int kind, void* buffer);

// The caller's callbacks as user data of the forwarding functions.
void* ZeltProgressUserData(TZeltProgressCallback callback);
void* ZeltEventUserData(TZeltEventCallback callback);
