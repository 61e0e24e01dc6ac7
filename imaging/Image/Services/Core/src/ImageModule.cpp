#include "ImageModule.h"

#include "ExtensionsManager.h"

#include <Image/Services/Transforms/src/PatternsManager.h>

#include <ZObj/Memory.h>

#include <atomic>

namespace Image {

namespace {

std::mutex& startLock()
{
	static std::mutex lock;
	return lock;
}

std::atomic<bool> started(false);

} // namespace

void ModuleStart()
{
	// The module heap of large image buffers is the C heap (CImageHeapManager): nothing to create.
	CExtensionsManager::Create();
	started.store(true, std::memory_order_release);
}

void EnsureModuleStarted()
{
	if (started.load(std::memory_order_acquire)) {
		return;
	}
	std::lock_guard<std::mutex> guard(startLock());
	if (!started.load(std::memory_order_relaxed)) {
		if (CExtensionsManager::Exists()) {
			// Started from outside (a test's own table of formats): keep that manager.
			started.store(true, std::memory_order_release);
			return;
		}
		ModuleStart();
	}
}

void ReleaseModuleSingletons()
{
	std::lock_guard<std::mutex> guard(startLock());
	CExtensionsManager::Destroy();
	CServicesTransformsPatternsManager::ReleaseInstance();
	started.store(false, std::memory_order_release);
}

ZObj::CPtr<ZObj::IObject> CSingletonSlot::Get(TCreate create)
{
	std::lock_guard<std::mutex> guard(lock);
	if (instance == nullptr) {
		ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
		instance = create();
	}
	return instance;
}

void CSingletonSlot::Release()
{
	ZObj::CPtr<ZObj::IObject> released;
	{
		std::lock_guard<std::mutex> guard(lock);
		std::swap(released, instance);
	}
}

} // namespace Image

namespace Image {

namespace {

// Runs the module stop at unload. Built after the extensions manager's slot, so destroyed before it.
class CModuleStopAtUnload {
public:
	CModuleStopAtUnload() { (void)CExtensionsManager::Exists(); }
	~CModuleStopAtUnload() { ReleaseModuleSingletons(); }
};

const CModuleStopAtUnload moduleStopAtUnload;

} // namespace

} // namespace Image
