#pragma once
// The module of the CJK recognizer: one per session. It keeps a thread-local slot of its own, where
// recognizer code on any thread finds the context of the running call, a list of per-session data blocks
// and an extra buffer; both go when a call fails, so that the next call starts clean.

#include <Session/ModuleBase.h>

#include <ZObj/List.h>

class COcrCjkModule : public Quenta_PAVO4::CSlotModuleBase {
public:
	// A block of data the recognizer keeps for the session; the module deletes it. Such blocks outlive
	// the call that makes them, so they are built under a manager that outlives calls (the default one).
	class CSessionData : public ZObj::CListNode<CSessionData> {
	public:
		static void* operator new(std::size_t size) { return ZObj::doAlloc(size); }
		static void operator delete(void* block) { ZObj::doFree(block); }
	};

	~COcrCjkModule() override;

	// Empties the per-session data list (deleting each block) and frees the extra buffer. Never fails.
	void ResetAfterFailure();

	ZObj::CList<CSessionData>& SessionData() { return sessionData; }

	class CContext : public CSlotContextBase {
	public:
		explicit CContext(COcrCjkModule* module) : CSlotContextBase(module) {}
	};

private:
	ZObj::CList<CSessionData> sessionData;
};
