#include "ZObjPavoModule.h"

#include <cstring>

CZObjPavoModule::CZObjPavoModule(wchar_t* lastErrorText, int lastErrorTextSize)
	: pageReserve(PageReserveLimit, ZObj::DefaultManager())
{
	std::memset(lastErrorText, 0, sizeof(wchar_t) * lastErrorTextSize);
}

CZObjPavoModule::~CZObjPavoModule() {}

CZObjPavoModule::CContext::CContext(CZObjPavoModule* module)
	: CContextBase(module), heap(PAVO4::FastHeapPageSize, &module->PageReserve()), switcher(&heap)
{}

CZObjPavoModule::CContext::~CContext() {}
