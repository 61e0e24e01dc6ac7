#pragma once
// The module protocol. Each engine component keeps its session-wide state in one module object held by
// the session, and its per-call state in one context object that the call guard creates for every
// exported call. A module always points to its current context; contexts form a chain through the
// context each one replaced, so nested calls on one thread unwind exactly.
//
// A component follows the protocol by deriving its module from CModuleBase and a nested `CContext` from
// CModuleBase::CContextBase (constructed with the module). Modules and contexts are allocated with the
// thread's current foundation memory manager and return to the manager that gave them.

#include <Corvin/Corvin.h>
#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

#include <cstddef>

namespace Quenta_PAVO4 {

class CModuleBase {
public:
	class CContextBase {
	public:
		// Makes the new context its module's current one, remembering the context it replaces.
		explicit CContextBase(CModuleBase* module);
		// Makes the remembered context current again.
		virtual ~CContextBase();
		CContextBase(const CContextBase&) = delete;
		CContextBase& operator=(const CContextBase&) = delete;

		CModuleBase* Module() const { return module; }
		CContextBase* PreviousContext() const { return previous; }

		static void* operator new(std::size_t size) { return ZObj::doAlloc(size); }
		static void operator delete(void* block) { ZObj::doFree(block); }

	private:
		CModuleBase* const module;
		CContextBase* const previous;
	};

	CModuleBase() : currentContext(nullptr) {}
	virtual ~CModuleBase();
	CModuleBase(const CModuleBase&) = delete;
	CModuleBase& operator=(const CModuleBase&) = delete;

	// The context of the running call; null outside calls.
	CContextBase* CurrentContext() const { return currentContext; }

	static void* operator new(std::size_t size) { return ZObj::doAlloc(size); }
	static void operator delete(void* block) { ZObj::doFree(block); }
	// Modules embedded in a larger record are built in place.
	static void* operator new(std::size_t, void* place) noexcept { return place; }
	static void operator delete(void*, void*) noexcept {}

private:
	CContextBase* currentContext;
};

// A module with a thread-local slot of its own, where the component's code on any thread of a call finds the
// call's context, and an extra buffer that lives from call to call. Its context class derives from
// CSlotContextBase.
class CSlotModuleBase : public CModuleBase {
public:
	CSlotModuleBase();
	// Frees the extra buffer and the slot.
	~CSlotModuleBase() override;

	// TLS_OUT_OF_INDEXES when none was left; the module then works without one.
	DWORD Slot() const { return slot; }
	// The extra buffer: a doAlloc block of a manager that outlives calls, owned by the module.
	void* ExtraBuffer() const { return extraBuffer; }
	void SetExtraBuffer(void* buffer);

	// Stores itself in the module's slot for the calling thread and restores the previous value at the end
	// of the call.
	class CSlotContextBase : public CContextBase {
	public:
		explicit CSlotContextBase(CSlotModuleBase* module);
		~CSlotContextBase() override;

	private:
		void* const previousSlotValue;
	};

private:
	const DWORD slot;
	void* extraBuffer;
};

// The current context of a module as the module's own context class; an internal error outside calls.
template <class TContext, class TModule> TContext& CurrentContextOf(const TModule& module)
{
	CModuleBase::CContextBase* context = module.CurrentContext();
	if (context == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no current module context", 0);
	}
	return *static_cast<TContext*>(context);
}

} // namespace Quenta_PAVO4
