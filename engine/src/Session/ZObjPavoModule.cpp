#include "ZObjPavoModule.h"

#include <cstring>

CZObjPavoModule::CZObjPavoModule(wchar_t* lastErrorText, int lastErrorTextSize)
{
	std::memset(lastErrorText, 0, sizeof(wchar_t) * lastErrorTextSize);
}

CZObjPavoModule::~CZObjPavoModule() {}

CZObjPavoModule::CContext::CContext(CZObjPavoModule* module)
	: CContextBase(module), heap(PAVO4::FastHeapPageSize, ZObj::DefaultManager()), switcher(&heap)
{}

CZObjPavoModule::CContext::~CContext() {}
