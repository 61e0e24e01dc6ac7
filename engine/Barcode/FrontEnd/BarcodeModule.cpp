#include "BarcodeModule.h"

#include <Session/EngineSession.h>
#include <ZeltObjects/Src/CurrentSession.h>

CBarcodeModule::CBarcodeModule() {}

CBarcodeModule::~CBarcodeModule() {}

CBarcodeModule::CContext::CContext(CBarcodeModule* module)
	: CContextBase(module), BlockManager(nullptr), QrState(nullptr), FieldTables(nullptr), UnknownLetter(0)
{}

CBarcodeModule::CContext::~CContext() {}

CBarcodeModule::CContext& GetBarcodeContext()
{
	CEngineSession* session = GetCurrentSession();
	if (session == nullptr || session->BarcodeModule.IsEmpty()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no barcode module in the current session", 0);
	}
	return Quenta_PAVO4::CurrentContextOf<CBarcodeModule::CContext>(session->BarcodeModule.Get());
}
