#pragma once
// Work items of the recognition worker threads and the queues that carry them. A task is created on the
// calling thread, queued, run by one worker, queued again as a result and copied out by the calling
// thread; its references are counted atomically, since a queue slot, a worker and the collector each hold
// one while they use it. Everything a task carries back (result lines, word rectangles, error texts) is
// allocated from the shared thread-safe allocator of the queues, because a worker's own heap dies with
// the worker.

#include <StaticPart/StaticPart.h>
#include <ZeltObj/src/FastHeapManager.h>
#include <ZREmbed/Recognizer/Manager/HeapArray.h>
#include <ZREmbed/TextLayout/PrebuiltLayoutInfo.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <ZObj/MemoryManagers.h>
#include <ZObj/Object.h>

enum TTaskKind {
	TK_RecognizeLine = 0,
	TK_PrebuildWordsInfo = 1,
	TK_TextAreaOnPhoto = 2,
	// A worker that failed before or after its tasks reports itself with a task of this kind.
	TK_WorkerFailure = 3
};

class CTaskBase : public virtual ZObj::IObject {
public:
	CTaskBase();
	virtual TTaskKind GetKind() const = 0;
	// Progress weight: the width of the task's image.
	virtual int GetWeight() const = 0;

	int Number() const { return number; }
	bool IsFailed() const { return failed; }
	const ZObj::CUnicodeString& ErrorText() const { return errorText; }
	// Marks the task failed with the text of the exception that ended it; the text is allocated from the
	// current memory manager.
	void SetError(const ZObj::CUnicodeString& text);

private:
	int number;
	ZObj::CUnicodeString errorText;
	bool failed;
};

// Recognition of one text line.
class CRecognitionTask : public CTaskBase {
public:
	// `line` is the caller's and must outlive the task; flags 2 mark a line of a vertical block.
	CRecognitionTask(const PAVO4::CTextLineImage* line, int flags) : flags(flags), line(line) {}
	TTaskKind GetKind() const override { return TK_RecognizeLine; }
	int GetWeight() const override;

	int Flags() const { return flags; }
	const PAVO4::CTextLineImage& Line() const { return *line; }
	PAVO4::CTextLine& Result() { return result; }

private:
	const int flags;
	const PAVO4::CTextLineImage* const line;
	PAVO4::CTextLine result;
};

// Word rectangles of one line without recognition.
class CPrebuiltWordsInfoTask : public CTaskBase {
public:
	explicit CPrebuiltWordsInfoTask(const PAVO4::CTextLineImage* line) : line(line) {}
	TTaskKind GetKind() const override { return TK_PrebuildWordsInfo; }
	int GetWeight() const override;

	const PAVO4::CTextLineImage& Line() const { return *line; }
	const PAVO4::CPrebuiltTextLineInfo& Result() const { return result; }
	// Copies the line rectangle and every word rectangle into the task (current memory manager).
	void SetResult(const PAVO4::CPrebuiltTextLineInfo& info);

private:
	const PAVO4::CTextLineImage* const line;
	PAVO4::CPrebuiltTextLineInfo result;
};

// Carries the failure of a worker outside any task, so that the collector stops instead of waiting for a
// result that never comes.
class CWorkerFailureTask : public CTaskBase {
public:
	TTaskKind GetKind() const override { return TK_WorkerFailure; }
	int GetWeight() const override { return 0; }
};

// A closable first-in-first-out queue of task references. Pop blocks while the queue is empty and open.
class CTaskQueue {
public:
	CTaskQueue();
	// Releases the tasks still held.
	~CTaskQueue();
	CTaskQueue(const CTaskQueue&) = delete;
	CTaskQueue& operator=(const CTaskQueue&) = delete;

	// Appends a reference; pushing to a closed queue is an internal error. Wakes one waiter.
	void Push(CTaskBase* task);
	// Waits for a task; false only when the queue is closed and empty.
	bool Pop(ZObj::CPtr<CTaskBase>& task);
	// Takes the oldest task without waiting; false when the queue is empty.
	bool TryPop(ZObj::CPtr<CTaskBase>& task);
	// Closes the queue once (a second close is an internal error) and wakes every waiter.
	void Close();
	bool IsClosed();
	int Size();

private:
	CHeapArray<CTaskBase*> items;
	CRITICAL_SECTION lock;
	// Written once, atomically, under the lock; read under the lock.
	volatile LONG closed;
	StaticPart::CConditionVariable notEmpty;
};

// The object a manager shares with its workers: the thread-safe allocator of everything that crosses
// between them, the task queue and the result queue (never closed; emptied by the collector).
class CRecognitionTaskQueues : public ZObj::CThreadSafeAllocator<PAVO4::CFastHeapManager> {
public:
	CRecognitionTaskQueues();
	// Drains the task queue; both queues release what they hold before the heap goes.
	~CRecognitionTaskQueues() override;

	void PushTask(CTaskBase* task) { tasks.Push(task); }
	bool PopTask(ZObj::CPtr<CTaskBase>& task) { return tasks.Pop(task); }
	void PushResult(CTaskBase* task) { results.Push(task); }
	bool PopResult(ZObj::CPtr<CTaskBase>& task) { return results.Pop(task); }
	// Releases every queued task without running it.
	void DrainTasks();
	// Closes the task queue unless it is closed already, then drains it.
	void CloseAndDrain();
	bool AreTasksClosed() { return tasks.IsClosed(); }

private:
	CTaskQueue tasks;
	CTaskQueue results;
};
