#pragma once
// The module of the barcode engine: one per session. Barcode state that lives from call to call
// belongs here, per-call state in its context.

#include <Session/ModuleBase.h>

class CBarcodeModule : public Quenta_PAVO4::CModuleBase {
public:
	CBarcodeModule();
	~CBarcodeModule() override;

	// The per-call context; it is the module's current context for the duration of the call.
	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(CBarcodeModule* module);
		~CContext() override;
	};
};
