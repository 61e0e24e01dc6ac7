#pragma once
// One engine session per fuzz process, over memory callbacks that refuse blocks no forged input should
// need, so that a size taken on trust shows up as a refusal instead of a huge allocation.

#include <Lectra/PavoApi.h>

#include <cstdlib>
#include <cwchar>

namespace LectraFuzz {

const int MaxSessionBlock = 256 << 20;

inline void* SessionAlloc(int size)
{
	return size > 0 && size <= MaxSessionBlock ? std::malloc(static_cast<std::size_t>(size)) : nullptr;
}

inline void SessionFree(void* block)
{
	std::free(block);
}

inline CEngineSession* FuzzSession()
{
	static CEngineSession* const session = [] {
		CEngineSession* created = nullptr;
		if (PavoCreateSession(SessionAlloc, SessionFree, nullptr, &created) != PAVO_RESULT_OK) {
			std::abort();
		}
		return created;
	}();
	return session;
}

// The text of the session's last failure.
inline const wchar_t* LastError()
{
	const wchar_t* message = L"";
	PavoGetLastErrorMessage(FuzzSession(), &message);
	return message;
}

} // namespace LectraFuzz
