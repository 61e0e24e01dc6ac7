#pragma once
// The module of the language tables: one per session, with a context per call.

#include <Session/ModuleBase.h>

class CLangInfoModule : public Quenta_PAVO4::CModuleBase {
public:
	CLangInfoModule();
	~CLangInfoModule() override;

	// The per-call context; it is the module's current context for the duration of the call.
	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(CLangInfoModule* module);
		~CContext() override;
	};
};
