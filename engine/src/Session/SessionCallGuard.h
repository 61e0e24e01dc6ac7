#pragma once
// The call frame of the session-based exported functions. Every such function makes its session the
// calling thread's current session, pushes a call guard that owns one context per engine module and a
// per-call holder manager, runs its checks and work, and turns any failure into a result code and a
// last-error text stored in the session. On failure the guard's abort path frees every result buffer
// and every block the call took from the caller.

#include "ModuleBase.h"

#include <ZeltObj/src/HolderMemoryManager.h>
#include <ZObj/Exceptions.h>

struct CEngineSession;

class CSessionCallGuard {
public:
	// Builds the call holder manager over the session's platform manager and links the guard in front of
	// the session's active-call list.
	explicit CSessionCallGuard(CEngineSession* session);
	// Unlinks the guard, deletes the contexts in reverse order and returns the call holder's blocks.
	~CSessionCallGuard();
	CSessionCallGuard(const CSessionCallGuard&) = delete;
	CSessionCallGuard& operator=(const CSessionCallGuard&) = delete;

	// Creates the per-call heap (the foundation module context) and then one context per module.
	void CreateModuleContexts();
	// The failure clean-up: contexts deleted (result buffers freed), the per-call heap and the session's
	// reserve of heap pages released, the recognition-engine and CJK modules reset, the call holder's
	// blocks returned.
	void Abort();

	CEngineSession* Session() const { return session; }
	CSessionCallGuard* Next() const { return next; }
	// Blocks of caller memory that live until the call ends.
	CHolderMemoryManager& CallHolderManager() { return callHolderManager; }
	bool IsAborted() const { return aborted; }

private:
	// Context owners in creation order.
	enum TContextIndex {
		CI_ZObj,
		CI_Barcode,
		CI_BusinessCardAnalyser,
		CI_BusinessCardTextMatcher,
		CI_ZREmbed,
		CI_Grinfo,
		CI_LangInfo,
		CI_LcDict,
		CI_QuentaEngine,
		CI_OcrCjk,
		CI_Count
	};

	CEngineSession* const session;
	CSessionCallGuard* const next;
	CHolderMemoryManager callHolderManager;
	Quenta_PAVO4::CModuleBase::CContextBase* contexts[CI_Count];
	bool aborted;

	void deleteContext(int index);
};

// Maps a caught foundation exception to a result code (5 memory, 7 stopped by the user, 3 check errors
// with ERR_BAD_ARGUMENT or ERR_BAD_POINTER, 6 everything else) and releases it, exactly once.
int ExceptionToResultCode(ZObj::CException* exception);
// Copies at most 1023 characters and the terminating zero into a last-error text array, replacing all
// of it.
void CopyLastErrorText(wchar_t* destination, const wchar_t* source);
