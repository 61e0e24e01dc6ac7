#pragma once
// The frame every session-based exported function runs in:
//
//	int PavoSomething(CEngineSession* session, ...)
//	{
//		return RunInCallFrame(session, "PavoSomething", [&] {
//			... argument checks, each a check error ...
//			... the work; results leave through holders detached at the end ...
//		});
//	}
//
// A null session gives 1 and nothing else. Otherwise "Begin <name>" is traced, the session becomes the
// thread's current one, the call guard and the module contexts are made and the work runs. Success
// traces "End <name>" and gives 0. A failure passes its text to the log callback, stores it as the
// session's last-error text, aborts the guard and gives the mapped result code. Either way the guard goes
// and the previous current session comes back.

#include "SessionCallGuard.h"

struct CEngineSession;

class CExportCall {
public:
	CExportCall(CEngineSession* session, const char* name);
	~CExportCall() {}
	CExportCall(const CExportCall&) = delete;
	CExportCall& operator=(const CExportCall&) = delete;

	CSessionCallGuard& Guard() { return guard; }
	// Traces the end of the call and gives 0.
	int Succeed();
	// Records the failure, aborts the guard and gives the result code; releases the exception.
	int Fail(ZObj::CException* exception);
	// The same for anything thrown that is not a foundation exception.
	int FailUnknown();

private:
	// Restores the previous current session after the guard is gone.
	class CSessionSwitch {
	public:
		CSessionSwitch(CEngineSession* session, const char* name);
		~CSessionSwitch();

	private:
		CEngineSession* saved;
	};

	CEngineSession* const session;
	const char* const name;
	CSessionSwitch sessionSwitch;
	CSessionCallGuard guard;

	void recordFailure(const wchar_t* text);
	bool abortGuard();
};

template <class TWork> int RunInCallFrame(CEngineSession* session, const char* name, TWork&& work)
{
	if (session == nullptr) {
		return 1;
	}
	CExportCall call(session, name);
	try {
		call.Guard().CreateModuleContexts();
		work();
	} catch (ZObj::CException* exception) {
		return call.Fail(exception);
	} catch (...) {
		return call.FailUnknown();
	}
	return call.Succeed();
}
