#include "OcrCjkModule.h"

#include <ZObj/Trace.h>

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

COcrCjkModule::COcrCjkModule() : slot(allocateSlot()), extraBuffer(nullptr) {}

COcrCjkModule::~COcrCjkModule()
{
	ResetAfterFailure();
	if (slot != TLS_OUT_OF_INDEXES) {
		TlsFree(slot);
	}
}

void COcrCjkModule::ResetAfterFailure()
{
	sessionData.DeleteAll();
	SetExtraBuffer(nullptr);
}

void COcrCjkModule::SetExtraBuffer(void* buffer)
{
	ZObj::doFree(extraBuffer);
	extraBuffer = buffer;
}

COcrCjkModule::CContext::CContext(COcrCjkModule* module) :
	CContextBase(module),
	previousSlotValue(slotValue(module->slot))
{
	setSlotValue(module->slot, this);
}

COcrCjkModule::CContext::~CContext()
{
	setSlotValue(static_cast<COcrCjkModule*>(Module())->slot, previousSlotValue);
}
