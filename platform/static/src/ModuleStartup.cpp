// Library load and unload: the start-up items in priority order inside the foundation's static-part
// bracket, the module registration item, and the `DllMain` entry of the module protocol.

#include "StaticPart/StaticPart.h"

#include <ZObj/Exceptions.h>
#include <ZObj/Module.h>

#include <dlfcn.h>

// The linker's bounds of the items section of this library. Hidden, so each library sees its own.
extern CStaticPartItem __start_lectra_static_part_items[] __attribute__((visibility("hidden")));
extern CStaticPartItem __stop_lectra_static_part_items[] __attribute__((visibility("hidden")));

namespace StaticPart {

namespace {

// The foundation version this code was built against.
const int RequiredZeltObjectsVersion = 12014;

const DWORD ReasonUnload = 0;
const DWORD ReasonLoad = 1;

typedef BOOL (*TDllMain)(HMODULE module, DWORD reason, LPVOID reserved);

HMODULE moduleHandle = nullptr;
// Built by the module item and kept until the library is unloaded.
ZObj::CUnicodeString* moduleFileName = nullptr;
TDllMain moduleEntry = nullptr;
bool startupError = false;

// An address inside this library, for the dynamic loader's lookup of the library's file.
void ModuleAnchor() {}

void NoNotification(ZObj::TModuleHandle) {}

// The module's own exported "DllMain": a lookup through the module's handle also searches the libraries it
// depends on, so the symbol must lie in this very library.
TDllMain FindOwnEntry(HMODULE handle)
{
	void* symbol = dlsym(handle, "DllMain");
	Dl_info own;
	Dl_info found;
	if (symbol == nullptr || dladdr(reinterpret_cast<void*>(&ModuleAnchor), &own) == 0 || dladdr(symbol, &found) == 0 ||
		own.dli_fbase != found.dli_fbase) {
		return nullptr;
	}
	return reinterpret_cast<TDllMain>(symbol);
}

void RegisterModule()
{
	Dl_info info;
	if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) == 0 || info.dli_fname == nullptr ||
		info.dli_fname[0] == '\0') {
		ZOBJ_INTERNAL_ERROR_TEXT(L"The library's file name is unknown.", 0);
	}
	HMODULE handle = GetModuleHandleA(info.dli_fname);
	HMODULE mainProgram = GetModuleHandleA(nullptr);
	if (handle == nullptr) {
		handle = mainProgram;
	}
	if (handle == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"The library's module handle is unknown.", 0);
	}
	moduleFileName = new ZObj::CUnicodeString(info.dli_fname, -1, ZObj::CP_UTF8_);
	moduleHandle = handle;

	bool errorMark = startupError;
	if (handle != mainProgram) {
		moduleEntry = FindOwnEntry(handle);
		if (moduleEntry != nullptr && moduleEntry(handle, ReasonLoad, nullptr) == FALSE) {
			errorMark = true;
		}
	}
	startupError = startupError || errorMark;
	if (!Corvin::AddModuleW(handle, moduleFileName->Ptr(), errorMark ? TRUE : FALSE)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"The library could not be registered.", 0);
	}
	ZObj::AddNotUnloadingResourceModule(handle);
	if (ZObj::GetZeltObjectsVersion() != RequiredZeltObjectsVersion) {
		// Undone here: the runner ends only completed items.
		ZObj::RemoveResourceModule(handle);
		Corvin::DeleteModule(handle);
		ZOBJ_INTERNAL_ERROR_TEXT(L"The foundation library has another version than 12014.", 0);
	}
}

void UnregisterModule()
{
	ZObj::RemoveResourceModule(moduleHandle);
	if (moduleEntry != nullptr) {
		moduleEntry(moduleHandle, ReasonUnload, nullptr);
	}
	Corvin::DeleteModule(moduleHandle);
	delete moduleFileName;
	moduleFileName = nullptr;
}

STATIC_PART_ITEM(StaticPartModulePriority, RegisterModule, UnregisterModule);

// Runs one init or term, reporting a foundation exception; false when it failed.
bool RunStep(void (*step)())
{
	try {
		step();
		return true;
	} catch (ZObj::CException* exception) {
		ZObj::Warning(exception);
		exception->Delete();
	} catch (...) {
	}
	return false;
}

// The smallest priority above `after` among the items (INT_MAX when none is left), and the same downwards.
int NextPriority(long long after)
{
	long long next = 1LL << 40;
	for (const CStaticPartItem* item = __start_lectra_static_part_items; item != __stop_lectra_static_part_items;
		 item++) {
		if (item->priority > after && item->priority < next) {
			next = item->priority;
		}
	}
	return next == (1LL << 40) ? -1 : static_cast<int>(next);
}

int PreviousPriority(long long before)
{
	long long previous = -(1LL << 40);
	for (const CStaticPartItem* item = __start_lectra_static_part_items; item != __stop_lectra_static_part_items;
		 item++) {
		if (item->priority < before && item->priority > previous) {
			previous = item->priority;
		}
	}
	return previous == -(1LL << 40) ? -1 : static_cast<int>(previous);
}

// Opens the static-part bracket unless a library that is loading this one has it open already; the
// opener closes it.
class CBracket {
public:
	CBracket() : opened(!ZObj::IsInsideStaticPart())
	{
		if (opened) {
			ZObj::BeginStaticPart();
		}
	}
	~CBracket()
	{
		if (opened) {
			ZObj::EndStaticPart();
		}
	}
	CBracket(const CBracket&) = delete;
	CBracket& operator=(const CBracket&) = delete;

private:
	const bool opened;
};

// Load and unload of the library. Built before the library's ordinary static objects and destroyed after
// them.
class CStartupRunner {
public:
	CStartupRunner()
	{
		CBracket bracket;
		// Priorities are not negative, so -1 marks the start and the end of the walk.
		for (int priority = NextPriority(-1); priority >= 0; priority = NextPriority(priority)) {
			for (CStaticPartItem* item = __start_lectra_static_part_items; item != __stop_lectra_static_part_items;
				 item++) {
				if (item->priority != priority) {
					continue;
				}
				item->done = item->init == nullptr || RunStep(item->init);
				startupError = startupError || !item->done;
			}
		}
	}

	~CStartupRunner()
	{
		CBracket bracket;
		for (int priority = PreviousPriority(1LL << 40); priority >= 0; priority = PreviousPriority(priority)) {
			for (CStaticPartItem* item = __stop_lectra_static_part_items; item != __start_lectra_static_part_items;) {
				item--;
				if (item->priority != priority) {
					continue;
				}
				if (item->done && item->term != nullptr) {
					RunStep(item->term);
				}
				item->done = false;
			}
		}
	}

	CStartupRunner(const CStartupRunner&) = delete;
	CStartupRunner& operator=(const CStartupRunner&) = delete;
};

CStartupRunner runner __attribute__((init_priority(101)));

} // namespace

HMODULE StaticPartModuleHandle()
{
	return moduleHandle;
}

const ZObj::CUnicodeString& StaticPartModuleFileName()
{
	static const ZObj::CUnicodeString none;
	return moduleFileName != nullptr ? *moduleFileName : none;
}

bool StaticPartHasStartupError()
{
	return startupError;
}

} // namespace StaticPart

// The entry point of the module protocol. It leaves the foundation's static-part bracket while it runs the
// library's own entry code, and restores the bracket afterwards.
extern "C" __attribute__((visibility("default"))) BOOL DllMain(HMODULE module, DWORD reason, LPVOID reserved)
{
	const bool wasInside = ZObj::IsInsideStaticPart();
	ZObj::EndStaticPart();
	BOOL answer = FALSE;
	try {
		if (reason == StaticPart::ReasonLoad) {
			ZObj::RegisterModule(module, StaticPart::NoNotification, StaticPart::NoNotification);
			if (!ZObj::HasStaticPartError()) {
				answer = StaticPartLibraryEntry != nullptr ? StaticPartLibraryEntry(module, reason, reserved) : TRUE;
			}
		} else if (reason == StaticPart::ReasonUnload) {
			answer = StaticPartLibraryEntry != nullptr ? StaticPartLibraryEntry(module, reason, reserved) : TRUE;
			// Unregistered whatever the bracket: the notifications point into this library, which is going away.
			ZObj::UnregisterModule(module);
		} else {
			answer = StaticPartLibraryEntry != nullptr ? StaticPartLibraryEntry(module, reason, reserved) : TRUE;
		}
	} catch (ZObj::CException* exception) {
		ZObj::Warning(exception);
		exception->Delete();
		answer = FALSE;
	}
	if (wasInside) {
		ZObj::BeginStaticPart();
	} else {
		ZObj::EndStaticPart();
	}
	return answer;
}
