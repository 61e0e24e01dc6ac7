#include "ZREmbedModule.h"

#include <Session/EngineSession.h>
#include <ZObj/Trace.h>
#include <ZREmbed/Recognizer/Manager/RecognizerPool.h>

#include <cstdlib>

namespace {

DWORD AllocateThreadSlot()
{
	const DWORD slot = TlsAlloc();
	if (slot == TLS_OUT_OF_INDEXES) {
		// Later calls that need a thread context fail cleanly (GetThreadContext gives null).
		ZObj::Trace(L"Not enough TLS indices\n");
	} else {
		TlsSetValue(slot, nullptr);
	}
	return slot;
}

} // namespace

CZREmbedModule::CZREmbedModule() : threadSlot(AllocateThreadSlot()), recognizerPool(nullptr) {}

CZREmbedModule::~CZREmbedModule()
{
	ResetAfterFailure();
	if (threadSlot != TLS_OUT_OF_INDEXES) {
		TlsFree(threadSlot);
	}
}

void CZREmbedModule::ResetAfterFailure()
{
	destroyPool();
	freeContexts();
	SetExtraBuffer(nullptr);
}

void CZREmbedModule::SetRecognizerPool(CRecognizerPool* pool)
{
	destroyPool();
	recognizerPool = pool;
}

void CZREmbedModule::destroyPool()
{
	if (recognizerPool != nullptr) {
		CRecognizerPool* pool = recognizerPool;
		recognizerPool = nullptr;
		CRecognizerPool::Destroy(pool);
	}
}

void CZREmbedModule::freeContexts()
{
	std::lock_guard<std::recursive_mutex> guard(lock);
	for (int i = 0; i < contexts.Size(); i++) {
		std::free(contexts[i]);
	}
	contexts.FreeBuffer();
	owners.FreeBuffer();
}

int CZREmbedModule::findOwner(const void* owner) const
{
	return owners.Find(owner);
}

void CZREmbedModule::CreateThreadContext(const void* owner)
{
	ZOBJ_ASSERT(threadSlot != TLS_OUT_OF_INDEXES);
	std::lock_guard<std::recursive_mutex> guard(lock);
	ZOBJ_ASSERT(findOwner(owner) < 0);
	CZREmbedThreadContext* context = static_cast<CZREmbedThreadContext*>(std::calloc(1, sizeof(CZREmbedThreadContext)));
	if (context == nullptr) {
		ZObj::ThrowMemoryException();
	}
	try {
		owners.Add(owner);
		try {
			contexts.Add(context);
		} catch (...) {
			owners.RemoveAt(owners.Size() - 1);
			throw;
		}
	} catch (...) {
		std::free(context);
		throw;
	}
	TlsSetValue(threadSlot, context);
}

void CZREmbedModule::SelectThreadContext(const void* owner)
{
	std::lock_guard<std::recursive_mutex> guard(lock);
	const int index = findOwner(owner);
	ZOBJ_ASSERT(index >= 0);
	TlsSetValue(threadSlot, contexts[index]);
}

void CZREmbedModule::DestroyThreadContext(const void* owner)
{
	std::lock_guard<std::recursive_mutex> guard(lock);
	const int index = findOwner(owner);
	ZOBJ_ASSERT(index >= 0);
	std::free(contexts[index]);
	contexts.RemoveAt(index);
	owners.RemoveAt(index);
}

void CZREmbedModule::ClearThreadContext() const
{
	if (threadSlot != TLS_OUT_OF_INDEXES) {
		TlsSetValue(threadSlot, nullptr);
	}
}

CZREmbedModule::CContext::CContext(CZREmbedModule* module) : CSlotContextBase(module), recognizersManager(nullptr) {}

CZREmbedModule& CurrentZREmbedModule()
{
	return CurrentSession().ZREmbedModule.Get();
}

CRecognizerPool* GetRecognizerPool()
{
	return CurrentZREmbedModule().RecognizerPool();
}

void CreateSessionThreadContext(const void* owner)
{
	CurrentZREmbedModule().CreateThreadContext(owner);
}

void DestroySessionThreadContext(const void* owner)
{
	CurrentZREmbedModule().DestroyThreadContext(owner);
}

void AttachRecognitionEngineContext(const void* token)
{
	CreateSessionThreadContext(token);
}

void DetachRecognitionEngineContext(const void* token)
{
	DestroySessionThreadContext(token);
}
