#include "ModuleBase.h"

#include <ZObj/Trace.h>

namespace Quenta_PAVO4 {

namespace {

DWORD allocateSlot()
{
	const DWORD slot = TlsAlloc();
	if (slot == TLS_OUT_OF_INDEXES) {
		ZObj::Trace(L"Not enough TLS indices\n");
	}
	return slot;
}

void* slotValue(DWORD slot)
{
	return slot == TLS_OUT_OF_INDEXES ? nullptr : TlsGetValue(slot);
}

void setSlotValue(DWORD slot, void* value)
{
	if (slot != TLS_OUT_OF_INDEXES) {
		TlsSetValue(slot, value);
	}
}

} // namespace

CModuleBase::CContextBase::CContextBase(CModuleBase* module_) : module(module_), previous(module_->currentContext)
{
	module->currentContext = this;
}

CModuleBase::CContextBase::~CContextBase()
{
	module->currentContext = previous;
}

CModuleBase::~CModuleBase() {}

CSlotModuleBase::CSlotModuleBase() : slot(allocateSlot()), extraBuffer(nullptr) {}

CSlotModuleBase::~CSlotModuleBase()
{
	SetExtraBuffer(nullptr);
	if (slot != TLS_OUT_OF_INDEXES) {
		TlsFree(slot);
	}
}

void CSlotModuleBase::SetExtraBuffer(void* buffer)
{
	ZObj::doFree(extraBuffer);
	extraBuffer = buffer;
}

CSlotModuleBase::CSlotContextBase::CSlotContextBase(CSlotModuleBase* module)
	: CContextBase(module), previousSlotValue(slotValue(module->slot))
{
	setSlotValue(module->slot, this);
}

CSlotModuleBase::CSlotContextBase::~CSlotContextBase()
{
	setSlotValue(static_cast<CSlotModuleBase*>(Module())->slot, previousSlotValue);
}

} // namespace Quenta_PAVO4
