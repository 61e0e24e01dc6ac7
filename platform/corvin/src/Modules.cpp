// Module handles over the dynamic loader, and the registry of the libraries of this system.
//
// A module handle is the dynamic loader's handle of the library, so GetProcAddress is a plain dlsym.

#include "Corvin/Corvin.h"

#include <cstdlib>
#include <cwchar>
#include <dlfcn.h>
#include <mutex>
#include <new>
#include <vector>

namespace {

struct CModuleEntry {
	HMODULE handle;
	wchar_t* fileName; // malloc'd
	BOOL errorFlag;
	int additions;
};

std::mutex& RegistryLock()
{
	static std::mutex* lock = new std::mutex;
	return *lock;
}

// Never destroyed: libraries unregister while the process runs its exit handlers.
std::vector<CModuleEntry>& Registry()
{
	static std::vector<CModuleEntry>* registry = new std::vector<CModuleEntry>;
	return *registry;
}

CModuleEntry* FindEntry(HMODULE handle)
{
	for (CModuleEntry& entry : Registry()) {
		if (entry.handle == handle) {
			return &entry;
		}
	}
	return nullptr;
}

HMODULE MainProgram()
{
	// The main program is never unloaded, so its handle stays valid for the process's life.
	static HMODULE handle = dlopen(nullptr, RTLD_LAZY);
	return handle;
}

} // namespace

extern "C" {

CORVIN_API HMODULE GetModuleHandleA(LPCSTR moduleName)
{
	if (moduleName == nullptr) {
		return MainProgram();
	}
	HMODULE handle = dlopen(moduleName, RTLD_LAZY | RTLD_NOLOAD);
	if (handle == nullptr) {
		SetLastError(ERROR_MOD_NOT_FOUND);
		return nullptr;
	}
	// RTLD_NOLOAD still counts a reference; the handle stays valid while the library is loaded.
	dlclose(handle);
	return handle;
}

CORVIN_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
	if (module == nullptr || procName == nullptr) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	dlerror();
	void* address = dlsym(module, procName);
	if (address == nullptr) {
		SetLastError(ERROR_PROC_NOT_FOUND);
		return nullptr;
	}
	return reinterpret_cast<FARPROC>(address);
}

} // extern "C"

namespace Corvin {

CORVIN_API BOOL AddModuleW(HMODULE handle, LPCWSTR fileName, BOOL errorFlag)
{
	if (handle == nullptr) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	std::lock_guard<std::mutex> guard(RegistryLock());
	if (CModuleEntry* entry = FindEntry(handle)) {
		entry->additions++;
		entry->errorFlag = entry->errorFlag || errorFlag;
		return TRUE;
	}
	const wchar_t* name = fileName != nullptr ? fileName : L"";
	const std::size_t length = std::wcslen(name);
	wchar_t* copy = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
	if (copy == nullptr) {
		SetLastError(ERROR_NOT_ENOUGH_MEMORY);
		return FALSE;
	}
	std::wmemcpy(copy, name, length + 1);
	try {
		Registry().push_back(CModuleEntry{handle, copy, errorFlag != FALSE ? TRUE : FALSE, 1});
	} catch (const std::bad_alloc&) {
		std::free(copy);
		SetLastError(ERROR_NOT_ENOUGH_MEMORY);
		return FALSE;
	}
	return TRUE;
}

CORVIN_API BOOL DeleteModule(HMODULE handle)
{
	std::lock_guard<std::mutex> guard(RegistryLock());
	CModuleEntry* entry = FindEntry(handle);
	if (entry == nullptr) {
		SetLastError(ERROR_MOD_NOT_FOUND);
		return FALSE;
	}
	if (--entry->additions == 0) {
		std::free(entry->fileName);
		*entry = Registry().back();
		Registry().pop_back();
	}
	return TRUE;
}

CORVIN_API BOOL FindModule(HMODULE handle, BOOL* errorFlag)
{
	std::lock_guard<std::mutex> guard(RegistryLock());
	const CModuleEntry* entry = FindEntry(handle);
	if (entry != nullptr && errorFlag != nullptr) {
		*errorFlag = entry->errorFlag;
	}
	return entry != nullptr ? TRUE : FALSE;
}

CORVIN_API DWORD GetModuleFileName(HMODULE handle, WCHAR* buffer, DWORD size)
{
	std::lock_guard<std::mutex> guard(RegistryLock());
	const CModuleEntry* entry = FindEntry(handle);
	if (entry == nullptr) {
		SetLastError(ERROR_MOD_NOT_FOUND);
		return 0;
	}
	const std::size_t length = std::wcslen(entry->fileName);
	if (buffer != nullptr && size > 0) {
		const std::size_t copied = length < size ? length : size - 1;
		std::wmemcpy(buffer, entry->fileName, copied);
		buffer[copied] = L'\0';
	}
	return static_cast<DWORD>(length);
}

} // namespace Corvin
