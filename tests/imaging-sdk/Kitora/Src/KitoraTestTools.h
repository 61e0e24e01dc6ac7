#pragma once
// Helpers of the SDK tests: the calling thread's last error text.

#include <Kitora/KitoraApi.h>

#include <string>

namespace KitoraTest {

inline std::wstring LastError()
{
	const wchar_t* text = nullptr;
	GetLastErrorMessage(&text);
	return text == nullptr ? std::wstring(L"<none>") : std::wstring(text);
}

} // namespace KitoraTest
