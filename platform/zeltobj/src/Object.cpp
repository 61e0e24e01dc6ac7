// Reference-counted objects and the process-wide object factory.

#include <ZObj/Object.h>

#include "ProcessHeapAllocator.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace ZObj {

IObject::~IObject() {}

void IObject::Serialize(CArchive&)
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"the class does not support serialisation", 0);
}

CFastObject::~CFastObject() {}

namespace {

struct CRegistration {
	const char* name; // owned copy on the process heap
	const void* type;
	TCreateObjectFunction function;
};

class CObjectFactory {
public:
	void Register(TCreateObjectFunction function, const void* type, const char* name)
	{
		ZOBJ_ASSERT(function != nullptr && type != nullptr && name != nullptr && name[0] != 0);
		std::unique_lock<std::mutex> guard(lock);
		auto place = lowerBound(name);
		if (place != entries.end() && std::strcmp(place->name, name) == 0) {
			if (place->type != type) {
				guard.unlock();
				ZOBJ_INTERNAL_ERROR_TEXT(L"a class name is registered by two different types", 0);
			}
			// A library that registers its own class again (reloaded, or two registration objects of one
			// type) takes the newer create function.
			place->function = function;
			return;
		}
		const std::size_t position = static_cast<std::size_t>(place - entries.begin());
		entries.reserve(entries.size() + 1);
		CRegistration entry = {CopyToProcessHeap(name), type, function};
		entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position), entry);
	}

	void Unregister(const void* type)
	{
		std::lock_guard<std::mutex> guard(lock);
		auto end = std::remove_if(entries.begin(), entries.end(), [type](const CRegistration& entry) {
			if (entry.type != type) {
				return false;
			}
			ProcessHeap()->Free(const_cast<char*>(entry.name));
			return true;
		});
		entries.erase(end, entries.end());
	}

	TCreateObjectFunction Find(const char* name)
	{
		if (name == nullptr) {
			return nullptr;
		}
		std::lock_guard<std::mutex> guard(lock);
		auto place = lowerBound(name);
		return place != entries.end() && std::strcmp(place->name, name) == 0 ? place->function : nullptr;
	}

	const char* NameOf(const void* type)
	{
		std::lock_guard<std::mutex> guard(lock);
		for (const CRegistration& entry : entries) {
			if (entry.type == type) {
				return entry.name;
			}
		}
		return nullptr;
	}

private:
	std::mutex lock;
	// Ordered by name.
	CProcessHeapVector<CRegistration> entries;

	CProcessHeapVector<CRegistration>::iterator lowerBound(const char* name)
	{
		return std::lower_bound(entries.begin(), entries.end(), name, [](const CRegistration& entry, const char* key) {
			return std::strcmp(entry.name, key) < 0;
		});
	}
};

// Never destroyed: libraries unregister their classes from static destructors that may run after this
// library's own.
CObjectFactory& factory()
{
	alignas(CObjectFactory) static unsigned char storage[sizeof(CObjectFactory)];
	static CObjectFactory* const instance = new (storage) CObjectFactory();
	return *instance;
}

} // namespace

void RegisterCreateObjectFunction(TCreateObjectFunction function, const void* type, const char* name)
{
	factory().Register(function, type, name);
}

void UnregisterCreateObjectFunction(const void* type)
{
	factory().Unregister(type);
}

CPtr<IObject> DoCreateObject(const char* name)
{
	// The create function runs outside the lock: it may itself create objects by name.
	TCreateObjectFunction function = factory().Find(name);
	return function != nullptr ? function() : CPtr<IObject>();
}

bool IsRegisteredClassName(const char* name)
{
	return factory().Find(name) != nullptr;
}

const char* GetRegisteredClassName(const void* type)
{
	return factory().NameOf(type);
}

} // namespace ZObj
