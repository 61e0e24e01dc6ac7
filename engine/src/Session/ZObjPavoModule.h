#pragma once
// The foundation module part of a session. Its per-call context gives every exported call its own heap:
// a thread-safe fast heap made the calling thread's current foundation memory manager for the call, so
// everything engine code allocates during the call disappears with it. The heap's pages go back to a
// reserve the session keeps until it ends, so that its calls reuse the same memory.

#include "ModuleBase.h"

#include <ZeltObj/src/BlockReserve.h>
#include <ZeltObj/src/FastHeapManager.h>
#include <ZObj/MemoryManagers.h>

class CZObjPavoModule : public Quenta_PAVO4::CModuleBase {
public:
	// The module part is embedded in the session record; it clears the session's last-error text, which
	// follows it there.
	explicit CZObjPavoModule(wchar_t* lastErrorText, int lastErrorTextSize);
	~CZObjPavoModule() override;

	// The most bytes of call heap pages the session keeps between its calls.
	static const std::size_t PageReserveLimit = 16 << 20;

	// Pages of the call heaps between calls; the system heap gets them back when the session ends, or at
	// once when it runs out of memory.
	PAVO4::CBlockReserve& PageReserve() { return pageReserve; }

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

private:
	PAVO4::CBlockReserve pageReserve;
};
