#pragma once
// Holds one module object of a session and deletes it through its virtual destructor.

#include <ZObj/Exceptions.h>

template <class TModule> class CModuleOwner {
public:
	CModuleOwner() : module(nullptr) {}
	~CModuleOwner() { Reset(); }
	CModuleOwner(const CModuleOwner&) = delete;
	CModuleOwner& operator=(const CModuleOwner&) = delete;

	// Takes the new module; a module held before is deleted.
	void Set(TModule* newModule)
	{
		TModule* old = module;
		module = newModule;
		delete old;
	}
	void Reset() { Set(nullptr); }
	bool IsEmpty() const { return module == nullptr; }
	// The module; an empty owner is an internal error.
	TModule& Get() const
	{
		if (module == nullptr) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"empty module owner", 0);
		}
		return *module;
	}

private:
	TModule* module;
};
