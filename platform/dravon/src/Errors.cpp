// The library's internal error and message identifiers.

#include <Dravon/DravonApi.h>

namespace Dravon {

const ZObj::CMessage ERR_INVALID_STRING_VALUE("ERR_INVALID_STRING_VALUE");

void ThrowInternalError(const char* file, int line, const wchar_t* text)
{
	ZObj::GenerateInternalError(0, text, L"", file, line, 0);
}

} // namespace Dravon
