#pragma once
// The foundation module part of a session. Its per-call context gives every exported call its own heap:
// a thread-safe fast heap made the calling thread's current foundation memory manager for the call, so
// everything engine code allocates during the call disappears with it.

#include "ModuleBase.h"

#include <ZeltObj/src/FastHeapManager.h>
#include <ZObj/MemoryManagers.h>

class CZObjPavoModule : public Quenta_PAVO4::CModuleBase {
public:
	// The module part is embedded in the session record; it clears the session's last-error text, which
	// follows it there.
	explicit CZObjPavoModule(wchar_t* lastErrorText, int lastErrorTextSize);
	~CZObjPavoModule() override;

	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(CZObjPavoModule* module);
		// Restores the previous memory manager and returns every page of the call's heap.
		~CContext() override;

		ZObj::IMemoryManager* CallHeap() { return &heap; }

	private:
		ZObj::CThreadSafeAllocator<PAVO4::CFastHeapManager> heap;
		ZObj::CMemoryManagerSwitcher switcher;
	};
};
