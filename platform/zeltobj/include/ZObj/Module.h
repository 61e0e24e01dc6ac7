#pragma once
// Module life: the foundation's version, the modules (libraries) registered with it, and the "static
// part" bracket, the time during which a library's static objects are built or destroyed at load and
// unload.

#include "Types.h"

namespace ZObj {

// The version every library checks at load.
const int ZeltObjectsVersion = 12014;
ZOBJ_API int GetZeltObjectsVersion();

typedef void* TModuleHandle;
typedef void (*TModuleNotification)(TModuleHandle module);

// Registers a loaded library; its notifications run, with the other module's handle, when further modules
// are registered or unregistered. Registering a handle again replaces its notifications.
ZOBJ_API void RegisterModule(TModuleHandle module, TModuleNotification onLoad, TModuleNotification onUnload);
ZOBJ_API void UnregisterModule(TModuleHandle module);
ZOBJ_API bool IsModuleRegistered(TModuleHandle module);

// The static-part bracket of the calling thread. An error raised while inside it is remembered and
// reported by HasStaticPartError until the next BeginStaticPart. The bracket does not nest: EndStaticPart
// leaves it whatever number of BeginStaticPart calls came before. The foundation's raisers mark the error
// themselves before they throw.
ZOBJ_API void BeginStaticPart();
ZOBJ_API void EndStaticPart();
ZOBJ_API bool IsInsideStaticPart();
ZOBJ_API bool HasStaticPartError();
ZOBJ_API void SetStaticPartError();

// Resource modules: libraries whose data files and resources the foundation may look up.
ZOBJ_API void AddNotUnloadingResourceModule(TModuleHandle module);
ZOBJ_API void RemoveResourceModule(TModuleHandle module);
ZOBJ_API bool IsResourceModule(TModuleHandle module);

// Settings root of the application (the imaging SDK passes its registry-style root); Clean forgets it and
// every cached setting.
ZOBJ_API void Initialize(const wchar_t* settingsRoot);
ZOBJ_API void Clean();
// The root given to Initialize, "" when none; the text stays valid until the next Initialize or Clean.
ZOBJ_API const wchar_t* GetSettingsRoot();

// Caches of settings register a handler that Clean calls to forget them.
typedef void (*TCleanHandler)();
ZOBJ_API void AddCleanHandler(TCleanHandler handler);
ZOBJ_API void RemoveCleanHandler(TCleanHandler handler);

} // namespace ZObj
