#pragma once
// The module protocol. Each engine component keeps its session-wide state in one module object held by
// the session, and its per-call state in one context object that the call guard creates for every
// exported call. A module always points to its current context; contexts form a chain through the
// context each one replaced, so nested calls on one thread unwind exactly.
//
// A component follows the protocol by deriving its module from CModuleBase and a nested `CContext` from
// CModuleBase::CContextBase (constructed with the module). Modules and contexts are allocated with the
// thread's current foundation memory manager and return to the manager that gave them.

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

// The current context of a module as the module's own context class; an internal error outside calls.
template <class TContext, class TModule>
TContext& CurrentContextOf(const TModule& module)
{
	CModuleBase::CContextBase* context = module.CurrentContext();
	if (context == nullptr) {
		ZObj::GenerateInternalError(0, L"no current module context", L"", __FILE__, __LINE__, 0);
	}
	return *static_cast<TContext*>(context);
}

} // namespace Quenta_PAVO4
