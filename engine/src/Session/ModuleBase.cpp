#include "ModuleBase.h"

namespace Quenta_PAVO4 {

CModuleBase::CContextBase::CContextBase(CModuleBase* module_) : module(module_), previous(module_->currentContext)
{
	module->currentContext = this;
}

CModuleBase::CContextBase::~CContextBase()
{
	module->currentContext = previous;
}

CModuleBase::~CModuleBase() {}

} // namespace Quenta_PAVO4
