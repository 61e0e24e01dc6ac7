#include "QuentaEngineModule.h"

namespace PAVO4 {

CQuentaEngineModule::CQuentaEngineModule() {}

CQuentaEngineModule::~CQuentaEngineModule() {}

CQuentaEngineModule::CContext::CContext(CQuentaEngineModule* module) : CContextBase(module) {}

CQuentaEngineModule::CContext::~CContext()
{
	FreeOutputBuffers(holders);
}

} // namespace PAVO4
