#pragma once
// Trace output of the libraries: every exported call writes "Begin %S\n" / "End %S\n" lines, and failures
// are reported here. Lines go to one process-wide sink. The default sink writes them as UTF-8 to stderr
// when the environment variable ZOBJ_TRACE is set (to anything) and drops them otherwise.

#include <cstdarg>

#include "UnicodeString.h"

namespace ZObj {

// Receives one formatted trace text (as given to Trace, normally ending with '\n').
typedef void (*TTraceSink)(const wchar_t* line, void* user);

// Formats like CUnicodeString::Format (%S takes 8-bit UTF-8 text) and hands the text to the sink.
ZOBJ_API void Trace(const wchar_t* format, ...);
ZOBJ_API void TraceV(const wchar_t* format, va_list args);

// Installs a sink (null: the default one) with the pointer it gets back on every call; returns the
// previous sink (null when it was the default) and, when `previousUser` is given, its pointer. Sinks are
// called one at a time under a process-wide lock, and once SetTraceSink returns the previous sink is no
// longer running or called. A sink may itself call Trace (the lock is recursive) but must not throw.
ZOBJ_API TTraceSink SetTraceSink(TTraceSink sink, void* user, void** previousUser = nullptr);

} // namespace ZObj
