#include "Morvane/src/Mutex.h"

#include <ZObj/Exceptions.h>

namespace Morvane {

namespace {

// The length the security-attributes record reports of itself, as callers of the system expect.
const DWORD SecurityAttributesLength = 12;

[[noreturn]] void raiseLastError()
{
	const DWORD code = GetLastError();
	if (code == ERROR_NOT_ENOUGH_MEMORY) {
		ZObj::ThrowMemoryException();
	}
	ZObj::GenerateCheckLastError(static_cast<int>(code));
}

// Frees the descriptor of a security-attributes record when the record goes, on every path.
class CSecurityAttributesHolder {
public:
	explicit CSecurityAttributesHolder(bool inheritHandle)
	{
		attributes.nLength = SecurityAttributesLength;
		attributes.lpSecurityDescriptor = nullptr;
		attributes.bInheritHandle = inheritHandle ? TRUE : FALSE;
	}
	~CSecurityAttributesHolder()
	{
		if (attributes.lpSecurityDescriptor != nullptr) {
			LocalFree(attributes.lpSecurityDescriptor);
		}
	}
	LPSECURITY_ATTRIBUTES Get() { return &attributes; }

private:
	SECURITY_ATTRIBUTES attributes;
};

} // namespace

CMutex::CMutex() : handle(nullptr) {}

CMutex::CMutex(HANDLE _handle) : handle(_handle) {}

CMutex::CMutex(const ZObj::CUnicodeString& name, bool initiallyOwned, LPSECURITY_ATTRIBUTES attributes)
	: handle(nullptr)
{
	Create(name, initiallyOwned, attributes);
}

CMutex::CMutex(const wchar_t* name, bool initiallyOwned, LPSECURITY_ATTRIBUTES attributes) : handle(nullptr)
{
	Create(ZObj::CUnicodeString(name), initiallyOwned, attributes);
}

CMutex::CMutex(const ZObj::CUnicodeString& name, bool initiallyOwned, bool inheritHandle) : handle(nullptr)
{
	Create(name, initiallyOwned, inheritHandle);
}

CMutex::~CMutex()
{
	if (handle != nullptr) {
		CloseHandle(handle);
	}
}

bool CMutex::Create(const ZObj::CUnicodeString& name, bool initiallyOwned, LPSECURITY_ATTRIBUTES attributes)
{
	ZOBJ_ASSERT(handle == nullptr);
	HANDLE created = CreateMutexW(attributes, initiallyOwned ? TRUE : FALSE, name.IsEmpty() ? nullptr : name.Ptr());
	if (created == nullptr) {
		raiseLastError();
	}
	const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
	handle = created;
	return !existed;
}

bool CMutex::Create(const ZObj::CUnicodeString& name, bool initiallyOwned, bool inheritHandle)
{
	ZOBJ_ASSERT(handle == nullptr);
	CSecurityAttributesHolder attributes(inheritHandle);
	return Create(name, initiallyOwned, attributes.Get());
}

bool CMutex::Lock(DWORD milliseconds)
{
	ZOBJ_ASSERT(handle != nullptr);
	const DWORD result = WaitForSingleObject(handle, milliseconds);
	if (result == WAIT_FAILED) {
		raiseLastError();
	}
	return result != WAIT_TIMEOUT;
}

void CMutex::Unlock()
{
	ZOBJ_ASSERT(handle != nullptr);
	if (!ReleaseMutex(handle)) {
		raiseLastError();
	}
}

void CMutex::Close()
{
	if (handle == nullptr) {
		return;
	}
	if (!CloseHandle(handle)) {
		raiseLastError();
	}
	handle = nullptr;
}

void CMutex::Attach(HANDLE _handle)
{
	ZOBJ_ASSERT(handle == nullptr);
	handle = _handle;
}

HANDLE CMutex::Detach()
{
	HANDLE result = handle;
	handle = nullptr;
	return result;
}

} // namespace Morvane
