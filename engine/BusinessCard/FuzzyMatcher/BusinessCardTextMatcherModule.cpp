#include "BusinessCardTextMatcherModule.h"

CBusinessCardTextMatcherModule::CBusinessCardTextMatcherModule() : characterSetTable(nullptr) {}

CBusinessCardTextMatcherModule::~CBusinessCardTextMatcherModule() {}

CBusinessCardTextMatcherModule::CContext::CContext(CBusinessCardTextMatcherModule* module) : CContextBase(module) {}

CBusinessCardTextMatcherModule::CContext::~CContext() {}
