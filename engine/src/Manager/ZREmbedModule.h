#pragma once
// The module of the recognition engine: one per session. It keeps what recognition reuses from call to
// call (the recognizer pool, cached items and an extra buffer) and a thread-local slot of its own, where
// engine code on any thread of the call finds the call's context. A failed call resets the cached state
// so that the next call starts without it.

#include <Session/ModuleBase.h>

#include <mutex>

class CRecognizerPool;
class IRecognizersManager;

class CZREmbedModule : public Quenta_PAVO4::CSlotModuleBase {
public:
	CZREmbedModule();
	~CZREmbedModule() override;

	// Drops the cached state of the session (the extra buffer and, once recognition keeps them here, the
	// pooled recognizers and cached items). Never fails.
	void ResetAfterFailure();

	// The session's recognizer pool; null while none has been prepared.
	CRecognizerPool* RecognizerPool() const { return recognizerPool; }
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
	CRecognizerPool* recognizerPool;
	std::recursive_mutex lock;
};

// The recognizer pool of the current session's recognition-engine module, or null while none has been
// prepared.
CRecognizerPool* GetRecognizerPool();
