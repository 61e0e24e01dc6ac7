#pragma once
// The module of the recognition engine: one per session. It keeps what recognition reuses from call to
// call (the recognizer pool and an extra buffer), the per-owner thread contexts through which recognition
// and analysis code finds its working state, and a thread-local slot of its own, where engine code on any
// thread of the call finds the call's context. A failed call resets the cached state so that the next
// call starts without it.

#include <Session/ModuleBase.h>
#include <ZREmbed/Recognizer/Manager/HeapArray.h>

#include <mutex>

class CRecognizerPool;
class IRecognizersManager;

// Working state that components keep per owner instead of passing it along: eleven pointer slots, all
// null when the context is created. The module never reads or frees what a slot points to; each component
// installs its pointer for the duration of its work and restores the previous value when done.
struct CZREmbedThreadContext {
	enum TSlot {
		EuropeanRecognizer,
		ModelChain,
		FragmentRecognizer,
		ProcessorState1,
		ProcessorState2,
		ProcessorState3,
		AnalysisParameters,
		ComponentCellPool,
		ConnAreaPool,
		ColorFinderState1,
		ColorFinderState2,
		SlotCount
	};
	void* Slots[SlotCount];
};

class CZREmbedModule : public Quenta_PAVO4::CSlotModuleBase {
public:
	CZREmbedModule();
	~CZREmbedModule() override;

	// Drops the cached state of the session: the recognizer pool, every thread context with its owner
	// and the extra buffer. Runs after a failed call, when no worker is left. Never fails.
	void ResetAfterFailure();

	// Registers `owner` (an internal error when it is registered already), creates its zeroed context and
	// makes it the calling thread's context.
	void CreateThreadContext(const void* owner);
	// Makes the context of a registered owner the calling thread's context (an internal error otherwise).
	void SelectThreadContext(const void* owner);
	// Frees the context of a registered owner (an internal error otherwise) and forgets the owner. The
	// calling thread's slot keeps its value: the thread must create or select another context before it
	// asks for one again.
	void DestroyThreadContext(const void* owner);
	// The calling thread's current context; null on a thread that never created or selected one. One
	// thread-local read, no lock.
	CZREmbedThreadContext* GetThreadContext() const
	{
		return threadSlot == TLS_OUT_OF_INDEXES ? nullptr
												: static_cast<CZREmbedThreadContext*>(TlsGetValue(threadSlot));
	}
	// Forgets the calling thread's context (a worker that ends leaves no stale slot behind).
	void ClearThreadContext() const;
	int ThreadContextCount() const { return contexts.Size(); }

	// The session's recognizer pool; null while none has been prepared.
	CRecognizerPool* RecognizerPool() const { return recognizerPool; }
	// Takes ownership of a new pool, destroying the one held before.
	void SetRecognizerPool(CRecognizerPool* pool);
	std::recursive_mutex& Lock() { return lock; }

	// The per-call context: the module's current context and the value of the module's slot for the
	// calling thread during the call.
	class CContext : public CSlotContextBase {
	public:
		explicit CContext(CZREmbedModule* module);

		// The recognizers manager of the running request (not owned); null when none runs.
		IRecognizersManager* RecognizersManager() const { return recognizersManager; }
		void SetRecognizersManager(IRecognizersManager* manager) { recognizersManager = manager; }

	private:
		IRecognizersManager* recognizersManager;
	};

private:
	// Parallel arrays: the owner at index i has the context at index i, in registration order.
	CHeapArray<CZREmbedThreadContext*> contexts;
	CHeapArray<const void*> owners;
	// Slot of the calling thread's thread context; TLS_OUT_OF_INDEXES when none was left.
	const DWORD threadSlot;
	std::recursive_mutex lock;
	CRecognizerPool* recognizerPool;

	int findOwner(const void* owner) const;
	void destroyPool();
	void freeContexts();
};

// The recognition-engine module of the calling thread's current session (an internal error without one).
CZREmbedModule& CurrentZREmbedModule();
// The recognizer pool of the current session's recognition-engine module, or null while none has been
// prepared.
CRecognizerPool* GetRecognizerPool();
// The thread-context operations on the current session's recognition-engine module. Request code wraps
// work on the calling thread that reads the slots in this pair, with a local object as the owner.
void CreateSessionThreadContext(const void* owner);
void DestroySessionThreadContext(const void* owner);

// The same pair for work on the calling thread that runs without a pooled recognizer (document analysis
// of the request operations): `token` is a local object that lives as long as the registration.
void AttachRecognitionEngineContext(const void* token);
void DetachRecognitionEngineContext(const void* token);

// Holds a recognition-engine context for the calling thread for the lifetime of the scope, also when an
// exception passes.
class CRecognitionEngineContextScope {
public:
	CRecognitionEngineContextScope() { AttachRecognitionEngineContext(this); }
	~CRecognitionEngineContextScope() { DetachRecognitionEngineContext(this); }
	CRecognitionEngineContextScope(const CRecognitionEngineContextScope&) = delete;
	CRecognitionEngineContextScope& operator=(const CRecognitionEngineContextScope&) = delete;
};
