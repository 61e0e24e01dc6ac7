#pragma once
// What every operation of the SDK shares: the trace lines, the error boundary that turns the foundation's
// exceptions into result codes and last error texts, and the checks of caller arguments.

#include <Kitora/KitoraApi.h>

#include <ZObj/Exceptions.h>
#include <ZObj/Trace.h>

namespace Kitora {

using Velmora::Kitora::TResultCode;

TResultCode MapExceptionToResultCode(const ZObj::CException* exception);

const ZObj::CMessage& MsgBadArgument(); // "ERR_BAD_ARGUMENT"
const ZObj::CMessage& MsgBadPointer();	// "ERR_BAD_POINTER"

// A caller's argument that cannot be used: the check error "ERR_BAD_ARGUMENT" naming it.
void CheckArgument(bool condition, const wchar_t* what);

// Runs `body` with "Begin <name>" and, on success, "End <name>" traced; a foundation exception becomes the
// thread's last error text and its result code.
template <class TBody> TResultCode RunSdkCall(const char* name, TBody body)
{
	ZObj::Trace(L"Begin %S\n", name);
	try {
		body();
	} catch (ZObj::CException* exception) {
		const ZObj::CUnicodeString& text = exception->Text();
		SetLastErrorMessage(text.Ptr(), text.Length());
		const TResultCode code = MapExceptionToResultCode(exception);
		exception->Delete();
		return code;
	}
	ZObj::Trace(L"End %S\n", name);
	return Velmora::Kitora::RC_Ok;
}

} // namespace Kitora
