// The foundation's version, the registries of modules and resource modules, the per-thread static-part
// bracket and the settings root.

#include <ZObj/Module.h>

#include "ProcessHeapAllocator.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace ZObj {

namespace {

struct CModuleEntry {
	TModuleHandle module;
	TModuleNotification onLoad;
	TModuleNotification onUnload;
};

struct CModuleState {
	std::mutex lock;
	CProcessHeapVector<CModuleEntry> modules;
	// One entry per AddNotUnloadingResourceModule call, so adds and removes pair up.
	CProcessHeapVector<TModuleHandle> resourceModules;
	wchar_t* settingsRoot = nullptr;
	CProcessHeapVector<TCleanHandler> cleanHandlers;
};

// Never destroyed: libraries unregister from their static destructors, which may run after ours.
CModuleState& state()
{
	alignas(CModuleState) static unsigned char storage[sizeof(CModuleState)];
	static CModuleState* const instance = new (storage) CModuleState();
	return *instance;
}

thread_local bool insideStaticPart = false;
thread_local bool staticPartError = false;

} // namespace

int GetZeltObjectsVersion()
{
	return ZeltObjectsVersion;
}

// ---------------------------------------------------------------------------------------------------------
// Modules

void RegisterModule(TModuleHandle module, TModuleNotification onLoad, TModuleNotification onUnload)
{
	CModuleState& s = state();
	CProcessHeapVector<TModuleNotification> toNotify;
	{
		std::lock_guard<std::mutex> guard(s.lock);
		for (CModuleEntry& entry : s.modules) {
			if (entry.module == module) {
				entry.onLoad = onLoad;
				entry.onUnload = onUnload;
				return;
			}
		}
		for (const CModuleEntry& entry : s.modules) {
			if (entry.onLoad != nullptr) {
				toNotify.push_back(entry.onLoad);
			}
		}
		CModuleEntry entry = {module, onLoad, onUnload};
		s.modules.push_back(entry);
	}
	// Outside the lock: a notification may register or look up modules itself.
	for (TModuleNotification notification : toNotify) {
		notification(module);
	}
}

void UnregisterModule(TModuleHandle module)
{
	CModuleState& s = state();
	CProcessHeapVector<TModuleNotification> toNotify;
	{
		std::lock_guard<std::mutex> guard(s.lock);
		auto found = std::find_if(s.modules.begin(), s.modules.end(),
								  [module](const CModuleEntry& entry) { return entry.module == module; });
		if (found == s.modules.end()) {
			return;
		}
		s.modules.erase(found);
		for (const CModuleEntry& entry : s.modules) {
			if (entry.onUnload != nullptr) {
				toNotify.push_back(entry.onUnload);
			}
		}
	}
	for (TModuleNotification notification : toNotify) {
		notification(module);
	}
}

bool IsModuleRegistered(TModuleHandle module)
{
	CModuleState& s = state();
	std::lock_guard<std::mutex> guard(s.lock);
	return std::any_of(s.modules.begin(), s.modules.end(),
					   [module](const CModuleEntry& entry) { return entry.module == module; });
}

// ---------------------------------------------------------------------------------------------------------
// Static part

void BeginStaticPart()
{
	insideStaticPart = true;
	staticPartError = false;
}

void EndStaticPart()
{
	insideStaticPart = false;
}

bool IsInsideStaticPart()
{
	return insideStaticPart;
}

bool HasStaticPartError()
{
	return staticPartError;
}

void SetStaticPartError()
{
	staticPartError = true;
}

// ---------------------------------------------------------------------------------------------------------
// Resource modules

void AddNotUnloadingResourceModule(TModuleHandle module)
{
	CModuleState& s = state();
	std::lock_guard<std::mutex> guard(s.lock);
	s.resourceModules.push_back(module);
}

void RemoveResourceModule(TModuleHandle module)
{
	CModuleState& s = state();
	std::lock_guard<std::mutex> guard(s.lock);
	auto found = std::find(s.resourceModules.begin(), s.resourceModules.end(), module);
	if (found != s.resourceModules.end()) {
		s.resourceModules.erase(found);
	}
}

bool IsResourceModule(TModuleHandle module)
{
	CModuleState& s = state();
	std::lock_guard<std::mutex> guard(s.lock);
	return std::find(s.resourceModules.begin(), s.resourceModules.end(), module) != s.resourceModules.end();
}

// ---------------------------------------------------------------------------------------------------------
// Settings root

void Initialize(const wchar_t* settingsRoot)
{
	CModuleState& s = state();
	wchar_t* copy = settingsRoot != nullptr ? CopyToProcessHeap(settingsRoot) : nullptr;
	std::lock_guard<std::mutex> guard(s.lock);
	ProcessHeap()->Free(s.settingsRoot);
	s.settingsRoot = copy;
}

void Clean()
{
	CModuleState& s = state();
	CProcessHeapVector<TCleanHandler> handlers;
	{
		std::lock_guard<std::mutex> guard(s.lock);
		ProcessHeap()->Free(s.settingsRoot);
		s.settingsRoot = nullptr;
		handlers = s.cleanHandlers;
	}
	for (TCleanHandler handler : handlers) {
		handler();
	}
}

const wchar_t* GetSettingsRoot()
{
	CModuleState& s = state();
	std::lock_guard<std::mutex> guard(s.lock);
	return s.settingsRoot != nullptr ? s.settingsRoot : L"";
}

void AddCleanHandler(TCleanHandler handler)
{
	CModuleState& s = state();
	std::lock_guard<std::mutex> guard(s.lock);
	if (std::find(s.cleanHandlers.begin(), s.cleanHandlers.end(), handler) == s.cleanHandlers.end()) {
		s.cleanHandlers.push_back(handler);
	}
}

void RemoveCleanHandler(TCleanHandler handler)
{
	CModuleState& s = state();
	std::lock_guard<std::mutex> guard(s.lock);
	auto found = std::find(s.cleanHandlers.begin(), s.cleanHandlers.end(), handler);
	if (found != s.cleanHandlers.end()) {
		s.cleanHandlers.erase(found);
	}
}

} // namespace ZObj
