#pragma once
// The export marker of the neural-network library and its error helpers.

#include <ZObj/Exceptions.h>
#include <ZObj/Message.h>

#define DRAVON_API __attribute__((visibility("default")))

namespace Dravon {

// Raises the foundation's internal error naming the source line: the library's answer to a broken
// precondition (an object index out of range, a blob of another type, shapes that do not fit).
[[noreturn]] DRAVON_API void ThrowInternalError(const char* file, int line, const wchar_t* text = L"");

// A settings value whose text does not parse; raised with the text as its parameter.
DRAVON_API extern const ZObj::CMessage ERR_INVALID_STRING_VALUE;

} // namespace Dravon

#define DRAVON_CHECK(condition)                                                                                        \
	do {                                                                                                               \
		if (!(condition))                                                                                              \
			::Dravon::ThrowInternalError(__FILE__, __LINE__, L"" #condition);                                          \
	} while (0)
