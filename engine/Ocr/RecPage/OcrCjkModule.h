#pragma once
// The module of the CJK recognizer: one per session. It keeps a thread-local slot of its own, where
// recognizer code on any thread finds the context of the running call, a list of per-session data blocks
// and an extra buffer; both go when a call fails, so that the next call starts clean.

#include <Session/ModuleBase.h>

#include <Corvin/Corvin.h>
#include <ZObj/List.h>

class COcrCjkModule : public Quenta_PAVO4::CModuleBase {
public:
	// A block of data the recognizer keeps for the session; the module deletes it. Such blocks outlive
	// the call that makes them, so they are built under a manager that outlives calls (the default one).
	class CSessionData : public ZObj::CListNode<CSessionData> {
	public:
		static void* operator new(std::size_t size) { return ZObj::doAlloc(size); }
		static void operator delete(void* block) { ZObj::doFree(block); }
	};

	COcrCjkModule();
	~COcrCjkModule() override;

	// Empties the per-session data list (deleting each block) and frees the extra buffer. Never fails.
	void ResetAfterFailure();

	DWORD Slot() const { return slot; }
	ZObj::CList<CSessionData>& SessionData() { return sessionData; }
	// The extra buffer: a doAlloc block of a manager that outlives calls, owned by the module.
	void* ExtraBuffer() const { return extraBuffer; }
	void SetExtraBuffer(void* buffer);

	// Stores itself in the module's slot for the calling thread and restores the previous value at the
	// end of the call.
	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(COcrCjkModule* module);
		~CContext() override;

	private:
		void* const previousSlotValue;
	};

private:
	const DWORD slot;
	ZObj::CList<CSessionData> sessionData;
	void* extraBuffer;
};
