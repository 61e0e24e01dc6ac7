#include "LcDictModule.h"

#include <ZObj/Trace.h>

CLcDictModule::CLcDictModule() {}

CLcDictModule::~CLcDictModule() {}

CLcDictModule::CContext::CContext(CLcDictModule* module) : CContextBase(module), slot(TlsAlloc())
{
	if (slot == TLS_OUT_OF_INDEXES) {
		ZObj::Trace(L"Not enough TLS indices\n");
	}
}

CLcDictModule::CContext::~CContext()
{
	if (slot != TLS_OUT_OF_INDEXES) {
		TlsFree(slot);
	}
}
