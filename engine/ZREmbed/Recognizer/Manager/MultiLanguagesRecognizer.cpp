#include "MultiLanguagesRecognizer.h"

#include "RecognitionParams.h"
#include "RecognizerFront.h"

#include <Manager/ZREmbedModule.h>

CMultiLanguagesRecognizersManager::CMultiLanguagesRecognizersManager(const CRecognitionParams* params, int resolution,
																	 bool managerFlag, uint8_t option1, uint8_t option2,
																	 uint8_t option3)
	: CRecognizersManager(params, managerFlag), module(&CurrentZREmbedModule()), workHeap(nullptr), european(nullptr),
	  cjk(nullptr)
{
	ZOBJ_ASSERT(params != nullptr);
	// The context comes first, so that the new European front lands in the manager's own slot.
	module->CreateThreadContext(this);
	try {
		const CRecognizerFrontFactory* factory = GetRecognizerFrontFactory();
		if (params->HasEuropeanLanguages()) {
			ZOBJ_ASSERT(factory != nullptr && factory->CreateEuropean != nullptr);
			european = factory->CreateEuropean(*params, resolution, option1, option2, option3);
		}
		if (params->HasCjkLanguages()) {
			ZOBJ_ASSERT(factory != nullptr && factory->CreateCjk != nullptr);
			cjk = factory->CreateCjk(*params, european, resolution, managerFlag);
		}
	} catch (...) {
		deleteFronts();
		throw;
	}
}

CMultiLanguagesRecognizersManager::~CMultiLanguagesRecognizersManager()
{
	// The fronts clean their slots in the manager's own context.
	module->SelectThreadContext(this);
	deleteFronts();
	module->DestroyThreadContext(this);
	DetachFromWorker();
}

void CMultiLanguagesRecognizersManager::deleteFronts()
{
	delete cjk;
	cjk = nullptr;
	delete european;
	european = nullptr;
}

void CMultiLanguagesRecognizersManager::AttachToWorker()
{
	DetachFromWorker();
	workHeap = new PAVO4::CFastHeapManager(PAVO4::FastHeapPageSize);
	module->SelectThreadContext(this);
	if (cjk != nullptr) {
		cjk->ActivateForThread();
	}
}

void CMultiLanguagesRecognizersManager::DetachFromWorker()
{
	delete workHeap;
	workHeap = nullptr;
}

void CMultiLanguagesRecognizersManager::SetResolution(int dotsPerInch)
{
	if (european != nullptr) {
		european->SetResolution(dotsPerInch);
	}
	if (cjk != nullptr) {
		cjk->SetResolution(dotsPerInch);
	}
}

void CMultiLanguagesRecognizersManager::SetRecognitionFlags(bool managerFlag, uint8_t option1, uint8_t option2,
															uint8_t option3)
{
	SetManagerFlag(managerFlag);
	if (european != nullptr) {
		european->SetOptions(managerFlag, option1, option2, option3);
	}
	if (cjk != nullptr) {
		cjk->SetOptions(Params()->HasCjkLanguages() && managerFlag, 0, 0, 0);
	}
}

ZObj::IMemoryManager* CMultiLanguagesRecognizersManager::GetWorkMemoryManager()
{
	ZOBJ_ASSERT(workHeap != nullptr);
	return workHeap;
}

IRecognizerFront* CMultiLanguagesRecognizersManager::frontFor(int flags) const
{
	if (Params()->HasCjkLanguages()) {
		ZOBJ_ASSERT(cjk != nullptr);
		return cjk;
	}
	if ((flags & VerticalLineFlag) != 0) {
		return nullptr;
	}
	ZOBJ_ASSERT(european != nullptr);
	return european;
}

void CMultiLanguagesRecognizersManager::DoRecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks,
														  ZObj::IMemoryManager* callerMemory)
{
	for (int b = 0; b < blocks.Size(); b++) {
		PAVO4::CTextBlock& block = blocks[b];
		PAVO4::COwnedPtrArray<PAVO4::CTextLine> results;
		const int flags = (block.Attributes & PAVO4::CTextBlock::TransposedAttribute) != 0 ? VerticalLineFlag : 0;
		IRecognizerFront* front = frontFor(flags);
		if (front != nullptr) {
			front->RecognizeLines(block.LineImages, flags, results);
		}
		{
			ZObj::CMemoryManagerSwitcher switcher(callerMemory);
			block.Lines.DeleteAll();
		}
		for (int i = 0; i < results.Size(); i++) {
			CopyResultLine(results[i], AddResultLine(block, callerMemory), callerMemory);
		}
	}
}

void CMultiLanguagesRecognizersManager::DoRecognizeLine(const PAVO4::CTextLineImage& line, int flags,
														PAVO4::CTextLine& result, ZObj::IMemoryManager* callerMemory)
{
	IRecognizerFront* front = frontFor(flags);
	if (front == nullptr) {
		return;
	}
	// The one-line list shares the line's image (the copy takes a reference).
	ZObj::CArray<PAVO4::CTextLineImage> lines;
	lines.Add(line);
	PAVO4::COwnedPtrArray<PAVO4::CTextLine> results;
	front->RecognizeLines(lines, flags, results);
	ZOBJ_ASSERT(results.Size() <= 1);
	if (results.Size() == 1) {
		CopyResultLine(results[0], result, callerMemory);
	}
}

void CMultiLanguagesRecognizersManager::DoPrebuildWordsInfo(const PAVO4::CTextLineImage& line,
															PAVO4::CPrebuiltTextLineInfo& info, ZObj::IMemoryManager*)
{
	if (Params()->HasCjkLanguages()) {
		return;
	}
	ZOBJ_ASSERT(european != nullptr);
	european->BuildWordRects(line, info.WordRects);
}
