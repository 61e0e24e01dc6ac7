#pragma once
// The module of the business-card analyser: one per session, with a context per call.

#include <Session/ModuleBase.h>

class CBusinessCardAnalyserModule : public Quenta_PAVO4::CModuleBase {
public:
	CBusinessCardAnalyserModule();
	~CBusinessCardAnalyserModule() override;

	// The per-call context; it is the module's current context for the duration of the call.
	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(CBusinessCardAnalyserModule* module);
		~CContext() override;
	};
};
