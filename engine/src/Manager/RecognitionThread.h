#pragma once
// The recognition worker threads. A worker adopts its creator's session, allocates its scratch memory
// from a page heap of its own, takes tasks from the task queue until the queue is closed and empty, and
// pushes every task it ran to the result queue. On its first task it takes a multi-language manager from
// the session's recognizer pool and keeps it until it ends. A task that fails gets the exception's text
// and goes to the result queue like any other; that worker then gives its manager back and ends. A worker
// that fails outside a task reports the failure through the result queue as well, so the collector never
// waits for a result that cannot come. Workers never call into the application.

#include "RecognitionTasks.h"

struct CEngineSession;
class CRecognitionParams;
class CMultiLanguagesRecognizersManager;

// What a worker is started with.
struct CRecognitionThreadStart {
	// The creating thread's current session.
	CEngineSession* Session;
	// Not owned; null is an internal error of the worker.
	CRecognitionTaskQueues* Queues;
	// Not owned; the key of the recognizer pool.
	const CRecognitionParams* Params;
	// Image resolution in dots per inch, handed to the pooled manager.
	int Resolution;
	// Recognition flags handed to the pooled manager.
	bool Flags[4];
};

class CRecognitionThread {
public:
	// The failure report is prepared here, on the creating thread, in the queues' allocator.
	explicit CRecognitionThread(const CRecognitionThreadStart& start);
	// Joins the thread.
	~CRecognitionThread();
	CRecognitionThread(const CRecognitionThread&) = delete;
	CRecognitionThread& operator=(const CRecognitionThread&) = delete;

	// Starts the worker at once; a running thread is an internal error. A refused start raises the
	// memory exception (error code 8) or a check error for the code.
	void Start();
	// Waits for the worker's end (INFINITE: no limit) and gives its exit code.
	DWORD WaitForExit(DWORD milliseconds);
	// Waits for the worker (unless called on the worker itself) and closes the handle. Never throws: a
	// failure is reported as a warning and the handle is closed anyway.
	void WaitAndClose();
	// WaitForExit without limit, then WaitAndClose. Never throws.
	void Join();
	bool IsRunning() const { return handle != nullptr; }

	// Runs one task on the manager, writing its results in the queues' allocator.
	static void RunTask(CMultiLanguagesRecognizersManager& manager, CTaskBase& task, CRecognitionTaskQueues& queues);

private:
	const CRecognitionThreadStart start;
	ZObj::CPtr<CWorkerFailureTask> failure;
	HANDLE handle;
	DWORD threadId;

	static DWORD ThreadStart(LPVOID argument);
	DWORD body();
	void reportFailure(const ZObj::CUnicodeString& text);
};
