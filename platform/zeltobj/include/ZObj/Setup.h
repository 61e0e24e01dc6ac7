#pragma once
// Settings: named values in sections, each with a default held by its setting object.
//
// The store is in the process: code sets values with SetSetupValue, and the environment variable
// ZOBJ_SETUP_FILE may name a text file of "Section/Key=Value" lines (UTF-8 or UTF-16 with a byte-order
// mark; empty lines and lines starting with '#' or ';' are skipped), read once on first use. A value of
// that file takes precedence over one set by code, so a deployed program can be steered from outside.
// Sections and keys match without regard to case. The setup type and registry view of a setting are kept
// for callers that pass them; the one store serves them all.
//
// Cached settings read the store once and keep the value until ResetSetupCache (called by Clean), which
// also makes the setup file be read again on the next use.

#include "Memory.h"
#include "UnicodeString.h"

#include <atomic>
#include <mutex>

namespace ZObj {

enum TSetupType { ST_Machine = 0, ST_User = 1, ST_Application = 2 };

enum TSetupRegistryView { SRV_Default = 0, SRV_32Bit = 1, SRV_64Bit = 2 };

// The environment variable naming the setup file.
const char SetupFileVariable[] = "ZOBJ_SETUP_FILE";

// The store.
ZOBJ_API void SetSetupValue(const CUnicodeString& section, const CUnicodeString& key, const CUnicodeString& text);
ZOBJ_API void RemoveSetupValue(const CUnicodeString& section, const CUnicodeString& key);
// Forgets every value set by code.
ZOBJ_API void RemoveAllSetupValues();
// The stored text of a key; false when neither the setup file nor code gave one.
ZOBJ_API bool GetSetupValue(const CUnicodeString& section, const CUnicodeString& key, CUnicodeString& text);
// Drops the cached value of every setting object and the contents of the setup file. Clean (Module.h)
// calls it.
ZOBJ_API void ResetSetupCache();

// The lock all cached settings of the process share while they fill or read their cache. Recursive, so a
// reader holding it may read another cached setting.
extern ZOBJ_API std::recursive_mutex& cacheSetupSection;

class ZOBJ_API CSetupBase {
public:
	CSetupBase(const wchar_t* section, const wchar_t* key, TSetupType type = ST_User,
			   TSetupRegistryView view = SRV_Default);
	CSetupBase(const CSetupBase&) = delete;
	CSetupBase& operator=(const CSetupBase&) = delete;

	// The text of the default value. First of the virtual operations: every setting class supplies it.
	virtual CUnicodeString GetDefaultString() const = 0;
	virtual ~CSetupBase();
	// Forgets a cached value; nothing for settings that do not cache.
	virtual void ResetCache() {}

	// The stored text of the key, or the text of the default when the store has none.
	CUnicodeString GetString() const;
	bool HasStoredValue() const;
	// Stores a text for the key (SetSetupValue).
	void SetString(const CUnicodeString& text) const;

	const CUnicodeString& Section() const { return section; }
	const CUnicodeString& Key() const { return key; }
	TSetupType Type() const { return type; }
	TSetupRegistryView View() const { return view; }

private:
	CUnicodeString section;
	CUnicodeString key;
	TSetupType type;
	TSetupRegistryView view;
	// Every setting object is listed so that ResetSetupCache reaches it.
	CSetupBase* previousSetting;
	CSetupBase* nextSetting;

	friend void ResetSetupCache();
};

// Text forms of the value types of settings. Parse gives false for a text that is no value of the type.
template <class T> struct CSetupValueTraits;

template <> struct CSetupValueTraits<CUnicodeString> {
	static CUnicodeString ToText(const CUnicodeString& value) { return value; }
	static bool Parse(const CUnicodeString& text, CUnicodeString& value)
	{
		value = text;
		return true;
	}
};

template <> struct CSetupValueTraits<bool> {
	static CUnicodeString ToText(bool value) { return value ? L"true" : L"false"; }
	static bool Parse(const CUnicodeString& text, bool& value) { return text.Value(value); }
};

template <> struct CSetupValueTraits<int> {
	static CUnicodeString ToText(int value) { return UnicodeStr(value); }
	static bool Parse(const CUnicodeString& text, int& value) { return text.Value(value); }
};

template <> struct CSetupValueTraits<double> {
	static CUnicodeString ToText(double value) { return UnicodeStr(value); }
	static bool Parse(const CUnicodeString& text, double& value) { return text.Value(value); }
};

// A setting read from the store on every Get.
template <class T> class CSetup : public CSetupBase {
public:
	CSetup(const wchar_t* section, const wchar_t* key, const T& defaultValue_, TSetupType type = ST_User,
		   TSetupRegistryView view = SRV_Default)
		: CSetupBase(section, key, type, view), defaultValue(defaultValue_)
	{}

	CUnicodeString GetDefaultString() const override { return CSetupValueTraits<T>::ToText(defaultValue); }
	const T& GetDefault() const { return defaultValue; }
	// The stored value; the default when the store has none or its text is no value of the type.
	T Get() const
	{
		T value;
		if (CSetupValueTraits<T>::Parse(GetString(), value)) {
			return value;
		}
		return defaultValue;
	}
	void Set(const T& value) const { SetString(CSetupValueTraits<T>::ToText(value)); }

private:
	T defaultValue;
};

// A setting read from the store once; later reads return the cached value until ResetCache.
template <class T> class CCacheSetup : public CSetup<T> {
public:
	CCacheSetup(const wchar_t* section, const wchar_t* key, const T& defaultValue, TSetupType type = ST_User,
				TSetupRegistryView view = SRV_Default)
		: CSetup<T>(section, key, defaultValue, type, view), cachedValue(), cached(false)
	{}

	T Get() const
	{
		std::lock_guard<std::recursive_mutex> guard(cacheSetupSection);
		if (!cached) {
			// The cache lives as long as the process, not in the memory manager of the first caller.
			CMemoryManagerSwitcher defaultManager(nullptr);
			cachedValue = CSetup<T>::Get();
			cached = true;
		}
		return cachedValue;
	}
	bool IsCached() const
	{
		std::lock_guard<std::recursive_mutex> guard(cacheSetupSection);
		return cached;
	}
	void ResetCache() override
	{
		std::lock_guard<std::recursive_mutex> guard(cacheSetupSection);
		CMemoryManagerSwitcher defaultManager(nullptr);
		cachedValue = T();
		cached = false;
	}

private:
	mutable T cachedValue;
	mutable bool cached;
};

// An item of the value table of an enumerated setting. Tables end with an item of value 0 and no name.
struct CEnumItem {
	int Value;
	const wchar_t* Name;
};

// An enumerated setting: the store holds the name of an item (any case) or its number; anything else gives
// the default. The cached value is read without the lock once it is set.
class ZOBJ_API CCacheSetupEnum : public CSetupBase {
public:
	// The item table is not copied and must outlive the setting (it is constant data of the caller).
	CCacheSetupEnum(const wchar_t* section, const wchar_t* key, int defaultValue, const CEnumItem* items,
					TSetupType type = ST_User, TSetupRegistryView view = SRV_Default);

	// The name of the default's item, or its number when the table has no such item.
	CUnicodeString GetDefaultString() const override;
	void ResetCache() override;

	int Get() const;
	int GetDefault() const { return defaultValue; }
	bool IsCached() const { return cached.load(std::memory_order_acquire); }
	// The value of the item named by the text (any case) or whose number the text gives.
	bool ParseValue(const CUnicodeString& text, int& value) const;

private:
	int defaultValue;
	const CEnumItem* items;
	mutable std::atomic<int> cachedValue;
	mutable std::atomic<bool> cached;
};

} // namespace ZObj
