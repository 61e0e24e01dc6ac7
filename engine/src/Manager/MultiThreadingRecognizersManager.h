#pragma once
// The recognizers manager of every recognition request: it starts a fixed set of worker threads when it
// is built and joins them when it is stopped or destroyed. The calling thread turns lines into tasks,
// pushes them to the workers and collects the results in completion order, writing each into its place
// in the caller's layout; it alone reports progress and decides about cancellation. A task that fails on
// a worker stops the manager and is raised on the calling thread as ERR_PARALLEL_PROCESSING; a progress
// callback that asks to stop raises the user exception, and the workers finish the tasks in flight until
// the manager is stopped.

#include "RecognitionThread.h"

#include <ZREmbed/Recognizer/Manager/RecognizersManager.h>

#include <atomic>

class CMultiThreadingRecognizersManager : public CRecognizersManager {
public:
	// `params` must outlive the manager. The four flags go to each worker's pooled manager unchanged. The
	// session's recognizer pool is prepared for `threadCount` managers (below 1 is an internal error)
	// and every worker is started, idle, before the constructor returns.
	CMultiThreadingRecognizersManager(const CRecognitionParams* params, int resolution, bool flag1, bool flag2,
									  bool flag3, bool businessCardMode, int threadCount);
	// Stops the manager; no exception leaves it.
	~CMultiThreadingRecognizersManager() override;

	// Closes the task queue, discards queued tasks and joins every worker; each worker finishes the task
	// it runs first. A second call does nothing. Entry operations after it fail with an internal error.
	void Finish() override;
	// Callable from any thread: marks event 1 as due; the collecting thread reports it with the next result.
	void ReportFirstResult() override;
	// Recognizers run on workers, so their progress steps are ignored: the collector counts instead.
	void Step(bool) override {}
	void AddDone(int) override {}

	int ThreadCount() const { return threadCount; }
	int RunningThreads() const { return threads.Size(); }

protected:
	ZObj::IMemoryManager* GetWorkMemoryManager() override { return &heap; }
	void DoRecognizeBlocks(PAVO4::COwnedPtrArray<PAVO4::CTextBlock>& blocks,
						   ZObj::IMemoryManager* callerMemory) override;
	void DoRecognizeLine(const PAVO4::CTextLineImage& line, int flags, PAVO4::CTextLine& result,
						 ZObj::IMemoryManager* callerMemory) override;
	void DoPrebuildWordsInfo(const PAVO4::CTextLineImage& line, PAVO4::CPrebuiltTextLineInfo& info,
							 ZObj::IMemoryManager* callerMemory) override;

	// Stops the manager, then raises ERR_PARALLEL_PROCESSING with the task's error text.
	[[noreturn]] void RaiseTaskError(const CTaskBase& task);
	// Pushes one task and waits for its result (a failed result raises).
	ZObj::CPtr<CTaskBase> RunSingleTask(CTaskBase* task);
	CRecognitionTaskQueues& Queues() const;

private:
	PAVO4::CFastHeapManager heap;
	CRecognitionTaskQueues* queues;
	const int threadCount;
	CHeapArray<CRecognitionThread*> threads;
	std::atomic<bool> eventPending;

	void deleteThreads();
};
