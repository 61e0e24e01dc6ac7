#pragma once
// Start and stop of the imaging library as a module, and the process-wide singleton slots.
//
// The start builds what needs every class registration in place (the extensions manager picks up the file
// formats registered at that moment), so it runs after the library's static objects are built: on the
// first request for the image services, at the latest. The stop releases the singletons; either the stop
// or the unload, whichever comes first, releases each slot once.

#include <ZObj/Object.h>

#include <mutex>

namespace Image {

// Creates the extensions manager; a manager that exists already is an internal error.
void ModuleStart();
// Runs ModuleStart unless the module has started since the last stop.
void EnsureModuleStarted();
// Releases the extensions manager and the patterns managers' singletons; a slot found empty is skipped.
void ReleaseModuleSingletons();

// A process-wide instance made on first request under its own lock, with the default allocator selected
// so that it outlives any caller's memory manager.
class CSingletonSlot {
public:
	typedef ZObj::IObject* (*TCreate)();

	ZObj::CPtr<ZObj::IObject> Get(TCreate create);
	// Empties the slot, then drops its reference.
	void Release();

private:
	std::mutex lock;
	ZObj::CPtr<ZObj::IObject> instance;
};

} // namespace Image
