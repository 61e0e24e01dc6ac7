#include "SessionCallGuard.h"
#include "EngineSession.h"
#include "QuentaEngineModule.h"

#include <Barcode/FrontEnd/BarcodeModule.h>
#include <BusinessCard/Analysis/BusinessCardAnalyserModule.h>
#include <BusinessCard/FuzzyMatcher/BusinessCardTextMatcherModule.h>
#include <Grinfo/GrinfoModule.h>
#include <LangInfo/LangInfoModule.h>
#include <LcDict/LcDictModule.h>
#include <Manager/ZREmbedModule.h>
#include <Ocr/RecPage/OcrCjkModule.h>
#include <ZeltObjects/Src/EngineMessages.h>

#include <cstring>

CSessionCallGuard::CSessionCallGuard(CEngineSession* session_)
	: session(session_), next(session_->ActiveCalls), callHolderManager(&session_->PlatformManager), aborted(false)
{
	for (int i = 0; i < CI_Count; i++) {
		contexts[i] = nullptr;
	}
	session->ActiveCalls = this;
}

CSessionCallGuard::~CSessionCallGuard()
{
	session->ActiveCalls = next;
	for (int i = CI_Count - 1; i >= 0; i--) {
		deleteContext(i);
	}
}

void CSessionCallGuard::CreateModuleContexts()
{
	// The per-call heap first: every later context, and everything the call allocates, lives on it.
	contexts[CI_ZObj] = new CZObjPavoModule::CContext(&session->ZObjModule);
	contexts[CI_Barcode] = new CBarcodeModule::CContext(&session->BarcodeModule.Get());
	contexts[CI_BusinessCardAnalyser] =
		new CBusinessCardAnalyserModule::CContext(&session->BusinessCardAnalyserModule.Get());
	contexts[CI_BusinessCardTextMatcher] =
		new CBusinessCardTextMatcherModule::CContext(&session->BusinessCardTextMatcherModule.Get());
	contexts[CI_ZREmbed] = new CZREmbedModule::CContext(&session->ZREmbedModule.Get());
	contexts[CI_Grinfo] = new CGrinfoModule::CContext(&session->GrinfoModule.Get());
	contexts[CI_LangInfo] = new CLangInfoModule::CContext(&session->LangInfoModule.Get());
	contexts[CI_LcDict] = new CLcDictModule::CContext(&session->LcDictModule.Get());
	contexts[CI_QuentaEngine] = new PAVO4::CQuentaEngineModule::CContext(&session->QuentaEngineModule.Get());
	contexts[CI_OcrCjk] = new COcrCjkModule::CContext(&session->OcrCjkModule.Get());
}

void CSessionCallGuard::Abort()
{
	// 1. The module contexts, CJK recognizer's first; the C API layer's frees the pending result buffers.
	for (int i = CI_Count - 1; i > CI_ZObj; i--) {
		deleteContext(i);
	}
	// 2. The per-call heap: the memory manager goes back to what it was before the call. A call whose
	// heap could not even be made has nothing to release here. The session's reserve of heap pages goes
	// back to the system too: the failure may have been a lack of memory.
	deleteContext(CI_ZObj);
	session->ZObjModule.PageReserve().ReleaseAll();
	// 3. Modules that cache state between calls start the next call afresh.
	session->ZREmbedModule.Get().ResetAfterFailure();
	session->OcrCjkModule.Get().ResetAfterFailure();
	// 4. Blocks of caller memory the call took.
	callHolderManager.FreeAll();
	aborted = true;
}

void CSessionCallGuard::deleteContext(int index)
{
	Quenta_PAVO4::CModuleBase::CContextBase* context = contexts[index];
	contexts[index] = nullptr;
	delete context;
}

int ExceptionToResultCode(ZObj::CException* exception)
{
	int result = PAVO_RESULT_INTERNAL_ERROR;
	switch (exception->Kind()) {
	case ZObj::EK_Memory:
		result = PAVO_RESULT_NOT_ENOUGH_MEMORY;
		break;
	case ZObj::EK_User:
		result = PAVO_RESULT_STOPPED_BY_CALLBACK;
		break;
	case ZObj::EK_Check: {
		const ZObj::CCheckException* check = dynamic_cast<ZObj::CCheckException*>(exception);
		if (check != nullptr && (check->Message() == ERR_BAD_ARGUMENT || check->Message() == ERR_BAD_POINTER)) {
			result = PAVO_RESULT_INVALID_ARGUMENTS;
		}
		break;
	}
	default:
		break;
	}
	exception->Delete();
	return result;
}

void CopyLastErrorText(wchar_t* destination, const wchar_t* source)
{
	int length = 0;
	while (length < PAVO_MAX_ERROR_TEXT_LENGTH && source[length] != 0) {
		length++;
	}
	std::memcpy(destination, source, sizeof(wchar_t) * length);
	std::memset(destination + length, 0, sizeof(wchar_t) * (LastErrorTextSize - length));
}
