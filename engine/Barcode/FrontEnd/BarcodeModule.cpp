#include "BarcodeModule.h"

CBarcodeModule::CBarcodeModule() {}

CBarcodeModule::~CBarcodeModule() {}

CBarcodeModule::CContext::CContext(CBarcodeModule* module) : CContextBase(module) {}

CBarcodeModule::CContext::~CContext() {}
