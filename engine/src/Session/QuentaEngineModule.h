#pragma once
// The module of the C API layer. Its per-call context keeps the registration list of the call's result
// buffer holders and frees every block still held when it is deleted, which is what a failing call
// relies on.

#include "ModuleBase.h"
#include "OutputBufferHolder.h"

namespace PAVO4 {

class CQuentaEngineModule : public Quenta_PAVO4::CModuleBase {
public:
	CQuentaEngineModule();
	~CQuentaEngineModule() override;

	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(CQuentaEngineModule* module);
		// Frees the blocks of the holders still registered; never fails.
		~CContext() override;

		COutputBufferHolderList& Holders() { return holders; }

	private:
		COutputBufferHolderList holders;
	};
};

} // namespace PAVO4
