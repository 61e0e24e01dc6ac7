// The process-wide trace sink.

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <ZObj/Trace.h>

namespace ZObj {

namespace {

const char* const TraceVariable = "ZOBJ_TRACE";

std::recursive_mutex sinkLock;
TTraceSink currentSink = nullptr;
void* currentUser = nullptr;

// Read on every line so that switching tracing on in a running process (or a test) takes effect at once;
// the lookup is cheap next to formatting.
bool defaultSinkEnabled()
{
	return std::getenv(TraceVariable) != nullptr;
}

void defaultSink(const wchar_t* line)
{
	const CString utf8 = CUnicodeString(line).ToUtf8();
	std::fwrite(utf8.Ptr(), 1, static_cast<std::size_t>(utf8.Length()), stderr);
	std::fflush(stderr);
}

} // namespace

void TraceV(const wchar_t* format, va_list args)
{
	{
		std::lock_guard<std::recursive_mutex> guard(sinkLock);
		if (currentSink == nullptr && !defaultSinkEnabled()) {
			return;
		}
	}
	const CUnicodeString text = CUnicodeString::FormatV(format, args);
	std::lock_guard<std::recursive_mutex> guard(sinkLock);
	if (currentSink != nullptr) {
		currentSink(text.Ptr(), currentUser);
	} else if (defaultSinkEnabled()) {
		defaultSink(text.Ptr());
	}
}

void Trace(const wchar_t* format, ...)
{
	va_list args;
	va_start(args, format);
	try {
		TraceV(format, args);
	} catch (...) {
		va_end(args);
		throw;
	}
	va_end(args);
}

TTraceSink SetTraceSink(TTraceSink sink, void* user, void** previousUser)
{
	std::lock_guard<std::recursive_mutex> guard(sinkLock);
	const TTraceSink previous = currentSink;
	if (previousUser != nullptr) {
		*previousUser = currentUser;
	}
	currentSink = sink;
	currentUser = sink != nullptr ? user : nullptr;
	return previous;
}

} // namespace ZObj
