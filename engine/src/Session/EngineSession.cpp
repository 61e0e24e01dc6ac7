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
#include <ZeltObjects/Src/CurrentSession.h>

CEngineSession::CEngineSession(const CPlatformSpecificMemoryManager& platformManager, TPavoLogCallback logCallback)
	: ActiveCalls(nullptr), PlatformManager(platformManager), HolderManager(&PlatformManager), LogCallback(logCallback),
	  RecognizerThreadsCount(DefaultRecognizerThreadsCount), ZObjModule(LastErrorText, LastErrorTextSize)
{}

CEngineSession::~CEngineSession() {}

void CreateSessionModules(CEngineSession& session)
{
	session.BarcodeModule.Set(new CBarcodeModule());
	session.BusinessCardTextMatcherModule.Set(new CBusinessCardTextMatcherModule());
	session.BusinessCardAnalyserModule.Set(new CBusinessCardAnalyserModule());
	session.ZREmbedModule.Set(new CZREmbedModule());
	session.GrinfoModule.Set(new CGrinfoModule());
	session.LangInfoModule.Set(new CLangInfoModule());
	session.LcDictModule.Set(new CLcDictModule());
	session.QuentaEngineModule.Set(new PAVO4::CQuentaEngineModule());
	session.OcrCjkModule.Set(new COcrCjkModule());
}

void DestroySessionModules(CEngineSession* session)
{
	session->QuentaEngineModule.Reset();
	session->ZREmbedModule.Reset();
	session->OcrCjkModule.Reset();
	session->LcDictModule.Reset();
	session->LangInfoModule.Reset();
	session->GrinfoModule.Reset();
	session->BusinessCardAnalyserModule.Reset();
	session->BusinessCardTextMatcherModule.Reset();
	session->BarcodeModule.Reset();
	// The remaining members go in reverse order: the module part, then the holder manager.
	session->~CEngineSession();
}

CEngineSession& CurrentSession()
{
	CEngineSession* session = GetCurrentSession();
	if (session == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no current session", 0);
	}
	return *session;
}
