#include "BusinessCardAnalyserModule.h"

CBusinessCardAnalyserModule::CBusinessCardAnalyserModule() {}

CBusinessCardAnalyserModule::~CBusinessCardAnalyserModule() {}

CBusinessCardAnalyserModule::CContext::CContext(CBusinessCardAnalyserModule* module) : CContextBase(module) {}

CBusinessCardAnalyserModule::CContext::~CContext() {}
