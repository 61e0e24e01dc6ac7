#pragma once
// The engine session: the handle under which a caller uses the engine. It is one plain block of caller
// memory holding the memory managers over the caller's callbacks, the log callback, the number of
// recognition threads, the last failure text and one module object per engine component. It has no lock:
// a session serves one exported call at a time.

#include "ModuleOwner.h"
#include "ZObjPavoModule.h"

#include <PlatformMemoryManager.h>
#include <ZeltObj/src/HolderMemoryManager.h>
#include <Lectra/PavoApi.h>

class CSessionCallGuard;
class CBarcodeModule;
class CBusinessCardTextMatcherModule;
class CBusinessCardAnalyserModule;
class CGrinfoModule;
class CLangInfoModule;
class CLcDictModule;
class COcrCjkModule;
class CZREmbedModule;
namespace PAVO4 {
class CQuentaEngineModule;
}

// Room for the last failure text: at most 1023 characters and the terminating zero.
const int LastErrorTextSize = PAVO_MAX_ERROR_TEXT_LENGTH + 1;
// Recognition threads of a new session.
const int DefaultRecognizerThreadsCount = 4;

struct CEngineSession {
	// The innermost call guard of a call running on the session; null when no call runs.
	CSessionCallGuard* ActiveCalls;
	// Result buffers, PavoAllocMemory and everything handed to the caller go through it.
	CPlatformSpecificMemoryManager PlatformManager;
	// Gives every block it still holds back to the caller when the session is destroyed.
	CHolderMemoryManager HolderManager;
	TPavoLogCallback LogCallback;
	int RecognizerThreadsCount;
	CZObjPavoModule ZObjModule;
	wchar_t LastErrorText[LastErrorTextSize];
	CModuleOwner<CBarcodeModule> BarcodeModule;
	CModuleOwner<CBusinessCardTextMatcherModule> BusinessCardTextMatcherModule;
	CModuleOwner<CBusinessCardAnalyserModule> BusinessCardAnalyserModule;
	CModuleOwner<CGrinfoModule> GrinfoModule;
	CModuleOwner<CLangInfoModule> LangInfoModule;
	CModuleOwner<CLcDictModule> LcDictModule;
	CModuleOwner<COcrCjkModule> OcrCjkModule;
	CModuleOwner<CZREmbedModule> ZREmbedModule;
	CModuleOwner<PAVO4::CQuentaEngineModule> QuentaEngineModule;

	// InitSession: everything but the modules, which CreateSessionModules adds.
	CEngineSession(const CPlatformSpecificMemoryManager& platformManager, TPavoLogCallback logCallback);
	~CEngineSession();
	CEngineSession(const CEngineSession&) = delete;
	CEngineSession& operator=(const CEngineSession&) = delete;
};

// Creates the nine module objects in their fixed order; a failing constructor propagates its exception
// and leaves the modules created so far in their owners.
void CreateSessionModules(CEngineSession& session);
// Deletes the modules in reverse order of their owners, then the module part and the holder manager
// (which returns its blocks to the caller). The record's memory itself is the caller's to free.
void DestroySessionModules(CEngineSession* session);

// The calling thread's current session; an internal error when there is none.
CEngineSession& CurrentSession();
