#include "GrinfoModule.h"

#include <Session/EngineSession.h>

CGrinfoModule::CGrinfoModule() {}

CGrinfoModule::~CGrinfoModule() {}

CGrinfoModule::CContext::CContext(CGrinfoModule* module) : CContextBase(module), grinfoModule(module)
{
	CLetterStringBody::InitializeSharedEmpty(&emptyBody.Body, emptyBody.Letters);
}

CGrinfoModule::CContext::~CContext() {}

CLetterStringBody* GetEmptyLetterStringBody()
{
	CGrinfoModule& module = CurrentSession().GrinfoModule.Get();
	return Quenta_PAVO4::CurrentContextOf<CGrinfoModule::CContext>(module).EmptyLetterStringBody();
}
