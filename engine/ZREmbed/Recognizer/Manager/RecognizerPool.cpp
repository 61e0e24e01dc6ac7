#include "RecognizerPool.h"

#include "MultiLanguagesRecognizer.h"
#include "RecognitionParams.h"

#include <LangInfo/LangInfoModule.h>
#include <Manager/ZREmbedModule.h>

#include <cstdlib>
#include <new>

void CRecognizerPool::Prepare(int size, const CRecognitionParams& params)
{
	CZREmbedModule& module = CurrentZREmbedModule();
	if (module.RecognizerPool() == nullptr) {
		module.SetRecognizerPool(Create(size, params));
	} else {
		module.RecognizerPool()->Update(size, params);
	}
}

CRecognizerPool* CRecognizerPool::Create(int size, const CRecognitionParams& params)
{
	void* block = std::malloc(sizeof(CRecognizerPool));
	if (block == nullptr) {
		ZObj::ThrowMemoryException();
	}
	try {
		return new (block) CRecognizerPool(size, params);
	} catch (...) {
		std::free(block);
		throw;
	}
}

void CRecognizerPool::Destroy(CRecognizerPool* pool)
{
	if (pool != nullptr) {
		pool->~CRecognizerPool();
		std::free(pool);
	}
}

CRecognizerPool::CRecognizerPool(int size, const CRecognitionParams& source) : params(nullptr)
{
	// The recognizers read the language tables; they are built once for the process.
	if (!IsLangInfoReady()) {
		InitializeLangInfo();
	}
	ZOBJ_ASSERT(IsLangInfoReady());
	try {
		{
			ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
			params = new CRecognitionParams(source);
		}
		Resize(size);
	} catch (...) {
		deleteManagers(0);
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		delete params;
		throw;
	}
}

CRecognizerPool::~CRecognizerPool()
{
	deleteManagers(0);
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	delete params;
}

void CRecognizerPool::deleteManagers(int from)
{
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	while (managers.Size() > from) {
		CMultiLanguagesRecognizersManager* manager = managers[managers.Size() - 1];
		managers.SetSize(managers.Size() - 1);
		delete manager;
	}
}

void CRecognizerPool::Update(int size, const CRecognitionParams& newParams)
{
	if (!params->IsSame(newParams)) {
		ZOBJ_ASSERT(inUse.IsEmpty());
		deleteManagers(0);
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		CRecognitionParams* copy = new CRecognitionParams(newParams);
		delete params;
		params = copy;
	}
	Resize(size);
}

void CRecognizerPool::Resize(int size)
{
	ZOBJ_ASSERT(params != nullptr);
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	while (managers.Size() < size) {
		CMultiLanguagesRecognizersManager* manager = new CMultiLanguagesRecognizersManager(params, 0, false, 0, 0, 0);
		try {
			managers.Add(manager);
		} catch (...) {
			delete manager;
			throw;
		}
	}
	// Managers beyond the size go from the end; a manager in use is never among them, since the pool is
	// only resized while no worker holds one.
	for (int i = size; i < managers.Size(); i++) {
		ZOBJ_ASSERT(inUse.Find(managers[i]) < 0);
	}
	deleteManagers(size);
}

CMultiLanguagesRecognizersManager* CRecognizerPool::findFree() const
{
	for (int i = 0; i < managers.Size(); i++) {
		if (inUse.Find(managers[i]) < 0) {
			return managers[i];
		}
	}
	return nullptr;
}

CMultiLanguagesRecognizersManager* CRecognizerPool::Acquire(const CRecognitionParams& newParams, int resolution,
															bool flag1, bool flag2, bool flag3, bool flag4)
{
	std::lock_guard<std::recursive_mutex> guard(lock);
	Update(managers.Size(), newParams);
	CMultiLanguagesRecognizersManager* manager = findFree();
	ZOBJ_ASSERT(manager != nullptr);
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	manager->SetResolution(resolution);
	manager->SetRecognitionFlags(flag1, flag2, flag3, flag4);
	inUse.Add(manager);
	try {
		manager->AttachToWorker();
	} catch (...) {
		inUse.RemoveAt(inUse.Size() - 1);
		throw;
	}
	return manager;
}

void CRecognizerPool::Release(CMultiLanguagesRecognizersManager* manager)
{
	std::lock_guard<std::recursive_mutex> guard(lock);
	const int index = inUse.Find(manager);
	ZOBJ_ASSERT(index >= 0);
	inUse.RemoveAt(index);
	manager->DetachFromWorker();
}
