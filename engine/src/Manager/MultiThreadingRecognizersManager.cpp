#include "MultiThreadingRecognizersManager.h"

#include <Session/EngineSession.h>
#include <ZeltObjects/Src/CurrentSession.h>
#include <ZeltObjects/Src/EngineMessages.h>
#include <ZObj/Map.h>
#include <ZREmbed/Recognizer/Manager/RecognizerFront.h>
#include <ZREmbed/Recognizer/Manager/RecognizerPool.h>

namespace {

bool IsEmptyRect(const ZObj::CRect& rect)
{
	return !(rect.left < rect.right && rect.top < rect.bottom);
}

} // namespace

CMultiThreadingRecognizersManager::CMultiThreadingRecognizersManager(const CRecognitionParams* params, int resolution,
																	 bool flag1, bool flag2, bool flag3,
																	 bool businessCardMode, int threadCount)
	: CRecognizersManager(params, flag1), heap(PAVO4::FastHeapPageSize), queues(nullptr), threadCount(threadCount),
	  eventPending(false)
{
	ZOBJ_ASSERT(threadCount >= 1);
	ZOBJ_ASSERT(params != nullptr);
	ZObj::CMemoryManagerSwitcher work(&heap);
	try {
		queues = new CRecognitionTaskQueues();
		CRecognizerPool::Prepare(threadCount, *params);
		const CRecognitionThreadStart start = {
			GetCurrentSession(), queues, params, resolution, {flag1, flag2, flag3, businessCardMode}};
		for (int i = 0; i < threadCount; i++) {
			CRecognitionThread* thread = new CRecognitionThread(start);
			try {
				threads.Add(thread);
			} catch (...) {
				delete thread;
				throw;
			}
			thread->Start();
		}
	} catch (...) {
		// Workers already started wait on the open queue and would never end otherwise.
		Finish();
		delete queues;
		queues = nullptr;
		throw;
	}
}

CMultiThreadingRecognizersManager::~CMultiThreadingRecognizersManager()
{
	try {
		Finish();
	} catch (ZObj::CException* exception) {
		ZObj::Warning(exception);
		exception->Delete();
	}
	ZObj::CMemoryManagerSwitcher work(&heap);
	deleteThreads();
	delete queues;
}

void CMultiThreadingRecognizersManager::deleteThreads()
{
	while (!threads.IsEmpty()) {
		CRecognitionThread* thread = threads[0];
		threads.RemoveAt(0);
		delete thread;
	}
	threads.FreeBuffer();
}

void CMultiThreadingRecognizersManager::Finish()
{
	ZObj::CMemoryManagerSwitcher work(&heap);
	if (queues != nullptr) {
		queues->CloseAndDrain();
	}
	// Deleting a record joins its worker.
	deleteThreads();
}

void CMultiThreadingRecognizersManager::ReportFirstResult()
{
	eventPending.store(true);
}

CRecognitionTaskQueues& CMultiThreadingRecognizersManager::Queues() const
{
	ZOBJ_ASSERT(queues != nullptr);
	return *queues;
}

void CMultiThreadingRecognizersManager::RaiseTaskError(const CTaskBase& task)
{
	const ZObj::CUnicodeString text(task.ErrorText().Ptr(), task.ErrorText().Length());
	Finish();
	ZObj::GenerateCheck(ERR_PARALLEL_PROCESSING, L"%1", text);
}

void CMultiThreadingRecognizersManager::DoRecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks,
														  ZObj::IMemoryManager* callerMemory)
{
	CRecognitionTaskQueues& exchange = Queues();
	// 1. Where each task's result goes.
	ZObj::CMap<const void*, PAVO4::CTextLine*> targets;
	// 2. Queue the lines block by block: a transposed block from its last line to its first.
	for (int b = 0; b < blocks.Size(); b++) {
		PAVO4::CTextBlock& block = blocks[b];
		{
			ZObj::CMemoryManagerSwitcher caller(callerMemory);
			block.Lines.DeleteAll();
		}
		const bool transposed = (block.Attributes & PAVO4::CTextBlock::TransposedAttribute) != 0;
		const int count = block.LineImages.Size();
		for (int k = 0; k < count; k++) {
			const int j = transposed ? count - 1 - k : k;
			PAVO4::CTextLine& target = AddResultLine(block, callerMemory);
			ZObj::CPtr<CTaskBase> task;
			{
				ZObj::CMemoryManagerSwitcher shared(&exchange);
				task = new CRecognitionTask(&block.LineImages[j], transposed ? VerticalLineFlag : 0);
			}
			targets.Set(task.Ptr(), &target);
			exchange.PushTask(task);
		}
	}
	// 3. Collect in completion order.
	for (int n = targets.Size(); n > 0; n--) {
		ZObj::CPtr<CTaskBase> result;
		exchange.PopResult(result);
		if (result->IsFailed()) {
			RaiseTaskError(*result);
		}
		ZOBJ_ASSERT(result->GetKind() == TK_RecognizeLine);
		PAVO4::CTextLine** target = targets.Lookup(result.Ptr());
		ZOBJ_ASSERT(target != nullptr);
		ZOBJ_ASSERT(IsEmptyRect((*target)->Rect));
		CopyResultLine(static_cast<CRecognitionTask&>(*result).Result(), **target, callerMemory);
		if (eventPending.load()) {
			CRecognizersManager::ReportFirstResult();
		}
		CRecognizersManager::AddDone(result->GetWeight());
		CRecognizersManager::Step(false);
	}
	// 4. Lines that got no characters leave their blocks.
	for (int b = 0; b < blocks.Size(); b++) {
		PAVO4::CTextBlock& block = blocks[b];
		for (int i = 0; i < block.Lines.Size();) {
			if (block.Lines[i].Chars.IsEmpty()) {
				RemoveResultLine(block.Lines[i], block, callerMemory);
			} else {
				i++;
			}
		}
	}
}

ZObj::CPtr<CTaskBase> CMultiThreadingRecognizersManager::RunSingleTask(CTaskBase* task)
{
	ZObj::CPtr<CTaskBase> pushed(task);
	CRecognitionTaskQueues& exchange = Queues();
	exchange.PushTask(pushed);
	ZObj::CPtr<CTaskBase> result;
	exchange.PopResult(result);
	// A failure comes first: a worker that failed outside its task reports with a task of its own.
	if (result->IsFailed()) {
		RaiseTaskError(*result);
	}
	ZOBJ_ASSERT(result.Ptr() == pushed.Ptr());
	return result;
}

void CMultiThreadingRecognizersManager::DoRecognizeLine(const PAVO4::CTextLineImage& line, int flags,
														PAVO4::CTextLine& result, ZObj::IMemoryManager* callerMemory)
{
	CTaskBase* task = nullptr;
	{
		ZObj::CMemoryManagerSwitcher shared(&Queues());
		task = new CRecognitionTask(&line, flags);
	}
	ZObj::CPtr<CTaskBase> done = RunSingleTask(task);
	CopyResultLine(static_cast<CRecognitionTask&>(*done).Result(), result, callerMemory);
}

void CMultiThreadingRecognizersManager::DoPrebuildWordsInfo(const PAVO4::CTextLineImage& line,
															PAVO4::CPrebuiltTextLineInfo& info,
															ZObj::IMemoryManager* callerMemory)
{
	CTaskBase* task = nullptr;
	{
		ZObj::CMemoryManagerSwitcher shared(&Queues());
		task = new CPrebuiltWordsInfoTask(&line);
	}
	ZObj::CPtr<CTaskBase> done = RunSingleTask(task);
	const PAVO4::CPrebuiltTextLineInfo& words = static_cast<CPrebuiltWordsInfoTask&>(*done).Result();
	ZObj::CMemoryManagerSwitcher caller(callerMemory);
	info.Rect = words.Rect;
	info.WordRects.DeleteAll();
	info.WordRects.AddArray(words.WordRects);
}
