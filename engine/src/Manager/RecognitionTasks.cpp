#include "RecognitionTasks.h"

#include <atomic>

namespace {

// Numbers tasks in creation order across the process.
std::atomic<int> taskCounter{0};

// Holds a critical section for a scope.
class CSectionLock {
public:
	explicit CSectionLock(CRITICAL_SECTION* section) : section(section) { EnterCriticalSection(section); }
	~CSectionLock() { LeaveCriticalSection(section); }
	CSectionLock(const CSectionLock&) = delete;
	CSectionLock& operator=(const CSectionLock&) = delete;

private:
	CRITICAL_SECTION* section;
};

int ImageWidth(const PAVO4::CTextLineImage& line)
{
	return line.Image.IsNull() ? 0 : line.Image.Width();
}

} // namespace

CTaskBase::CTaskBase() : number(++taskCounter), failed(false) {}

void CTaskBase::SetError(const ZObj::CUnicodeString& text)
{
	// A private copy: the exception that gave the text is released on the worker while the collector reads it.
	errorText = ZObj::CUnicodeString(text.Ptr(), text.Length());
	failed = true;
}

int CRecognitionTask::GetWeight() const
{
	return ImageWidth(*line);
}

int CPrebuiltWordsInfoTask::GetWeight() const
{
	return ImageWidth(*line);
}

void CPrebuiltWordsInfoTask::SetResult(const PAVO4::CPrebuiltTextLineInfo& info)
{
	result.Rect = info.Rect;
	result.WordRects.DeleteAll();
	result.WordRects.AddArray(info.WordRects);
}

CTaskQueue::CTaskQueue() : closed(0)
{
	InitializeCriticalSection(&lock);
	try {
		notEmpty.Init();
	} catch (...) {
		DeleteCriticalSection(&lock);
		throw;
	}
}

CTaskQueue::~CTaskQueue()
{
	notEmpty.Destroy();
	DeleteCriticalSection(&lock);
	for (int i = 0; i < items.Size(); i++) {
		items[i]->Release();
	}
}

void CTaskQueue::Push(CTaskBase* task)
{
	{
		CSectionLock guard(&lock);
		ZOBJ_ASSERT(closed == 0);
		items.Add(task);
		task->AddRef();
	}
	notEmpty.Signal();
}

bool CTaskQueue::Pop(ZObj::CPtr<CTaskBase>& task)
{
	CSectionLock guard(&lock);
	while (items.IsEmpty() && closed == 0) {
		notEmpty.Wait(&lock);
	}
	return TryPop(task);
}

bool CTaskQueue::TryPop(ZObj::CPtr<CTaskBase>& task)
{
	CTaskBase* first = nullptr;
	{
		CSectionLock guard(&lock);
		if (items.IsEmpty()) {
			return false;
		}
		first = items[0];
		items.RemoveAt(0);
	}
	// The queue's reference moves to the caller; the one the caller held goes.
	task = first;
	first->Release();
	return true;
}

void CTaskQueue::Close()
{
	{
		CSectionLock guard(&lock);
		ZOBJ_ASSERT(closed == 0);
		InterlockedExchange(&closed, 1);
	}
	notEmpty.Broadcast();
}

bool CTaskQueue::IsClosed()
{
	CSectionLock guard(&lock);
	return closed != 0;
}

int CTaskQueue::Size()
{
	CSectionLock guard(&lock);
	return items.Size();
}

CRecognitionTaskQueues::CRecognitionTaskQueues()
	: ZObj::CThreadSafeAllocator<PAVO4::CFastHeapManager>(PAVO4::FastHeapPageSize)
{}

CRecognitionTaskQueues::~CRecognitionTaskQueues()
{
	DrainTasks();
}

void CRecognitionTaskQueues::DrainTasks()
{
	ZObj::CPtr<CTaskBase> task;
	while (tasks.TryPop(task)) {
		task = nullptr;
	}
}

void CRecognitionTaskQueues::CloseAndDrain()
{
	if (!tasks.IsClosed()) {
		tasks.Close();
	}
	DrainTasks();
}
