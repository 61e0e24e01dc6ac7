#include "WideBuffer.h"

#include <ZObj/Exceptions.h>

#include <cstring>

ZObj::CUnicodeString StringFromWideBuffer(const wchar_t* buffer)
{
	ZOBJ_ASSERT(buffer != nullptr);
	int length = 0;
	while (buffer[length] != 0) {
		length++;
	}
	return ZObj::CUnicodeString(buffer, length);
}

wchar_t* CopyStringToWideBuffer(const ZObj::CUnicodeString& text, wchar_t* destination)
{
	const int length = text.Length();
	std::memcpy(destination, text.Ptr(), sizeof(wchar_t) * length);
	destination[length] = 0;
	return destination + length;
}
