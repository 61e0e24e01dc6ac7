#include "LangInfoModule.h"

CLangInfoModule::CLangInfoModule() {}

CLangInfoModule::~CLangInfoModule() {}

CLangInfoModule::CContext::CContext(CLangInfoModule* module) : CContextBase(module) {}

CLangInfoModule::CContext::~CContext() {}
