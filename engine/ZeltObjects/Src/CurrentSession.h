#pragma once
// The current session of each thread. Every engine component that needs its session (result buffers,
// module contexts, memory managers, log callback, thread count) reads it here. The slot is allocated
// when the library is loaded; when the portability layer had no slot left, every thread reads null.

struct CEngineSession;

// The calling thread's current session, or null.
CEngineSession* GetCurrentSession();
// Stores the session without saving the old value: a worker thread adopts its creator's session.
void SetCurrentSession(CEngineSession* session);
// Saves the old value into `saved` and makes the session current.
void SwitchCurrentSession(CEngineSession*& saved, CEngineSession* session);
// Puts a value saved by SwitchCurrentSession back. It cannot fail.
void RestoreCurrentSession(CEngineSession* saved);
