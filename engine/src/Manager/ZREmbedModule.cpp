#include "ZREmbedModule.h"

#include <Session/EngineSession.h>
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

CZREmbedModule::CZREmbedModule() : recognizerPool(nullptr), slot(allocateSlot()), extraBuffer(nullptr) {}

CZREmbedModule::~CZREmbedModule()
{
	ResetAfterFailure();
	if (slot != TLS_OUT_OF_INDEXES) {
		TlsFree(slot);
	}
}

void CZREmbedModule::ResetAfterFailure()
{
	SetExtraBuffer(nullptr);
}

void CZREmbedModule::SetExtraBuffer(void* buffer)
{
	ZObj::doFree(extraBuffer);
	extraBuffer = buffer;
}

CZREmbedModule::CContext::CContext(CZREmbedModule* module) :
	CContextBase(module),
	previousSlotValue(slotValue(module->slot)),
	recognizersManager(nullptr)
{
	setSlotValue(module->slot, this);
}

CZREmbedModule::CContext::~CContext()
{
	setSlotValue(static_cast<CZREmbedModule*>(Module())->slot, previousSlotValue);
}

CRecognizerPool* GetRecognizerPool()
{
	return CurrentSession().ZREmbedModule.Get().RecognizerPool();
}
