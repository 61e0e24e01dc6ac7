#pragma once
// The module of the dictionaries: one per session. Its per-call context also takes a thread-local slot of
// its own for the call, where dictionary code running on other threads of the call finds its state.

#include <Session/ModuleBase.h>

#include <Corvin/Corvin.h>

class CLcDictModule : public Quenta_PAVO4::CModuleBase {
public:
	CLcDictModule();
	~CLcDictModule() override;

	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(CLcDictModule* module);
		// Frees the call's slot.
		~CContext() override;

		// The call's slot; TLS_OUT_OF_INDEXES when none was left.
		DWORD Slot() const { return slot; }

	private:
		const DWORD slot;
	};
};
