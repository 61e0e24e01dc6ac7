#include "RecognitionThread.h"

#include "TextAreaOnPhotoTask.h"
#include "ZREmbedModule.h"

#include <Session/EngineSession.h>
#include <ZeltObjects/Src/CurrentSession.h>
#include <ZREmbed/Recognizer/Manager/MultiLanguagesRecognizer.h>
#include <ZREmbed/Recognizer/Manager/RecognizerPool.h>

namespace {

[[noreturn]] void RaiseLastError()
{
	const DWORD code = GetLastError();
	if (code == ERROR_NOT_ENOUGH_MEMORY) {
		ZObj::ThrowMemoryException();
	}
	ZObj::GenerateCheckLastError(static_cast<int>(code));
}

const wchar_t UnknownFailureText[] = L"Unknown failure of a recognition thread.";

} // namespace

CRecognitionThread::CRecognitionThread(const CRecognitionThreadStart& start)
	: start(start), handle(nullptr), threadId(0)
{
	ZObj::CMemoryManagerSwitcher shared(start.Queues);
	failure = new CWorkerFailureTask();
}

CRecognitionThread::~CRecognitionThread()
{
	Join();
	if (!failure.IsNull()) {
		ZObj::CMemoryManagerSwitcher shared(start.Queues);
		failure = nullptr;
	}
}

void CRecognitionThread::Start()
{
	ZOBJ_ASSERT(handle == nullptr);
	DWORD id = 0;
	HANDLE thread = CreateThread(nullptr, 0, &CRecognitionThread::ThreadStart, this, 0, &id);
	if (thread == nullptr) {
		RaiseLastError();
	}
	handle = thread;
	threadId = id;
}

DWORD CRecognitionThread::ThreadStart(LPVOID argument)
{
	return static_cast<CRecognitionThread*>(argument)->body();
}

DWORD CRecognitionThread::WaitForExit(DWORD milliseconds)
{
	if (WaitForSingleObjectEx(handle, milliseconds, FALSE) == WAIT_FAILED) {
		RaiseLastError();
	}
	DWORD exitCode = 0;
	if (!GetExitCodeThread(handle, &exitCode)) {
		RaiseLastError();
	}
	return exitCode;
}

void CRecognitionThread::WaitAndClose()
{
	if (handle == nullptr) {
		return;
	}
	try {
		if (GetCurrentThreadId() != threadId && WaitForSingleObjectEx(handle, INFINITE, FALSE) == WAIT_FAILED) {
			RaiseLastError();
		}
	} catch (ZObj::CException* exception) {
		ZObj::Warning(exception);
		exception->Delete();
	}
	CloseHandle(handle);
	handle = nullptr;
}

void CRecognitionThread::Join()
{
	if (handle == nullptr) {
		return;
	}
	if (GetCurrentThreadId() != threadId) {
		try {
			WaitForExit(INFINITE);
		} catch (ZObj::CException* exception) {
			ZObj::Warning(exception);
			exception->Delete();
		}
	}
	WaitAndClose();
}

void CRecognitionThread::reportFailure(const ZObj::CUnicodeString& text)
{
	if (start.Queues == nullptr || failure.IsNull()) {
		return;
	}
	try {
		{
			ZObj::CMemoryManagerSwitcher shared(start.Queues);
			failure->SetError(text);
		}
		start.Queues->PushResult(failure);
	} catch (ZObj::CException* exception) {
		exception->Delete();
	} catch (...) {
	}
}

DWORD CRecognitionThread::body()
{
	// 1. The creator's session, so that engine services find the session's modules and pool.
	SetCurrentSession(start.Session);
	CZREmbedModule* module = nullptr;
	DWORD exitCode = 0;
	try {
		module = &CurrentZREmbedModule();
		// 2. All scratch memory of the worker comes from its own heap.
		PAVO4::CFastHeapManager heap(PAVO4::FastHeapPageSize);
		ZObj::CMemoryManagerSwitcher scratch(&heap);
		// 3. The queues.
		ZOBJ_ASSERT(start.Queues != nullptr);
		CRecognitionTaskQueues& queues = *start.Queues;
		CRecognizerPool* pool = nullptr;
		CMultiLanguagesRecognizersManager* manager = nullptr;
		// 4. Tasks until the queue is closed and empty, or until a task fails.
		ZObj::CPtr<CTaskBase> task;
		try {
			while (queues.PopTask(task)) {
				if (manager == nullptr) {
					pool = GetRecognizerPool();
					ZOBJ_ASSERT(pool != nullptr);
					manager = pool->Acquire(*start.Params, start.Resolution, start.Flags[0], start.Flags[1],
											start.Flags[2], start.Flags[3]);
				}
				RunTask(*manager, *task, queues);
				queues.PushResult(task);
				task = nullptr;
			}
		} catch (ZObj::CException* exception) {
			// 6. The failed task carries the text back; this worker takes no further task.
			if (task.IsNull()) {
				reportFailure(exception->Text());
			} else {
				{
					ZObj::CMemoryManagerSwitcher shared(&queues);
					task->SetError(exception->Text());
				}
				queues.PushResult(task);
				task = nullptr;
			}
			exception->Delete();
		} catch (...) {
			if (task.IsNull()) {
				reportFailure(UnknownFailureText);
			} else {
				{
					ZObj::CMemoryManagerSwitcher shared(&queues);
					task->SetError(UnknownFailureText);
				}
				queues.PushResult(task);
				task = nullptr;
			}
		}
		// 5. The manager goes back to the pool.
		if (manager != nullptr) {
			pool->Release(manager);
		}
	} catch (ZObj::CException* exception) {
		reportFailure(exception->Text());
		exception->Delete();
		exitCode = static_cast<DWORD>(-1);
	} catch (...) {
		reportFailure(UnknownFailureText);
		exitCode = static_cast<DWORD>(-1);
	}
	// The thread's slots name nothing once it ends.
	if (module != nullptr) {
		module->ClearThreadContext();
	}
	SetCurrentSession(nullptr);
	return exitCode;
}

void CRecognitionThread::RunTask(CMultiLanguagesRecognizersManager& manager, CTaskBase& task,
								 CRecognitionTaskQueues& queues)
{
	switch (task.GetKind()) {
	case TK_RecognizeLine: {
		CRecognitionTask& lineTask = static_cast<CRecognitionTask&>(task);
		ZObj::CMemoryManagerSwitcher shared(&queues);
		manager.RecognizeLine(lineTask.Line(), 0, lineTask.Flags(), lineTask.Result());
		break;
	}
	case TK_PrebuildWordsInfo: {
		CPrebuiltWordsInfoTask& wordsTask = static_cast<CPrebuiltWordsInfoTask&>(task);
		PAVO4::CPrebuiltTextLineInfo info;
		manager.PrebuildWordsInfo(wordsTask.Line(), 0, info);
		info.Rect = wordsTask.Line().Rect;
		ZObj::CMemoryManagerSwitcher shared(&queues);
		wordsTask.SetResult(info);
		break;
	}
	case TK_TextAreaOnPhoto:
		static_cast<CTextAreaOnPhotoTask&>(task).Run(manager, &queues);
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of task.GetKind()", 0);
	}
}
