#include "ZREmbedModule.h"

#include <Session/EngineSession.h>

CZREmbedModule::CZREmbedModule() : recognizerPool(nullptr) {}

CZREmbedModule::~CZREmbedModule()
{
	ResetAfterFailure();
}

void CZREmbedModule::ResetAfterFailure()
{
	SetExtraBuffer(nullptr);
}

CZREmbedModule::CContext::CContext(CZREmbedModule* module) : CSlotContextBase(module), recognizersManager(nullptr) {}

CRecognizerPool* GetRecognizerPool()
{
	return CurrentSession().ZREmbedModule.Get().RecognizerPool();
}
