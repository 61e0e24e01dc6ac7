#include "CallFrame.h"
#include "EngineSession.h"

#include <ZeltObjects/Src/CurrentSession.h>
#include <ZObj/Trace.h>

namespace {

// The last-error text of failures that are not foundation exceptions.
const wchar_t* const UnknownFailureText = L"Unspecified internal error.";

// The trace lines of a call are diagnostics: a line that cannot be formatted (no memory) is dropped, since
// the "Begin" line is written outside the call's handler and nothing may be thrown out of an export.
void traceCall(const wchar_t* format, const char* name)
{
	try {
		ZObj::Trace(format, name);
	} catch (ZObj::CException* exception) {
		exception->Delete();
	} catch (...) {
	}
}

} // namespace

CExportCall::CSessionSwitch::CSessionSwitch(CEngineSession* session, const char* name) : saved(nullptr)
{
	traceCall(L"Begin %S\n", name);
	SwitchCurrentSession(saved, session);
}

CExportCall::CSessionSwitch::~CSessionSwitch()
{
	RestoreCurrentSession(saved);
}

CExportCall::CExportCall(CEngineSession* session_, const char* name_)
	: session(session_), name(name_), sessionSwitch(session_, name_), guard(session_)
{}

int CExportCall::Succeed()
{
	traceCall(L"End %S\n", name);
	return PAVO_RESULT_OK;
}

int CExportCall::Fail(ZObj::CException* exception)
{
	recordFailure(exception->Text().Ptr());
	const bool aborted = abortGuard();
	// The exception goes only now: its text was needed above, and it never lived on the call's heap.
	const int result = ExceptionToResultCode(exception);
	return aborted ? result : PAVO_RESULT_INTERNAL_ERROR;
}

int CExportCall::FailUnknown()
{
	recordFailure(UnknownFailureText);
	abortGuard();
	return PAVO_RESULT_INTERNAL_ERROR;
}

void CExportCall::recordFailure(const wchar_t* text)
{
	if (session->LogCallback != nullptr) {
		// The caller's callbacks run under the default memory manager, not the call's heap.
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		session->LogCallback(text);
	}
	CopyLastErrorText(session->LastErrorText, text);
}

bool CExportCall::abortGuard()
{
	try {
		guard.Abort();
		return true;
	} catch (ZObj::CException* exception) {
		exception->Delete();
	} catch (...) {
	}
	return false;
}
