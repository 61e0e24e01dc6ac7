#include <ZObj/File.h>
#include <ZObj/Module.h>
#include <ZObj/Setup.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace ZObj {

namespace {

// The locks are never destroyed: setting objects of other libraries unregister from their own static
// destructors, which may run after this library's.
std::recursive_mutex& makeCacheSetupSection()
{
	static std::recursive_mutex* section = new std::recursive_mutex;
	return *section;
}

std::mutex& storeLock()
{
	static std::mutex* lock = new std::mutex;
	return *lock;
}

std::mutex& settingsLock()
{
	static std::mutex* lock = new std::mutex;
	return *lock;
}

CSetupBase* firstSetting = nullptr;

struct CSetupEntry {
	CUnicodeString Section;
	CUnicodeString Key;
	CUnicodeString Value;
};

// Values set by code, and the values of the setup file (read on first use).
struct CSetupStore {
	std::vector<CSetupEntry> CodeValues;
	std::vector<CSetupEntry> FileValues;
	bool FileRead = false;
};

CSetupStore& store()
{
	static CSetupStore* instance = new CSetupStore;
	return *instance;
}

bool sameEntry(const CSetupEntry& entry, const CUnicodeString& section, const CUnicodeString& key)
{
	return entry.Key.CmpNoCase(key) == 0 && entry.Section.CmpNoCase(section) == 0;
}

const CSetupEntry* findEntry(const std::vector<CSetupEntry>& entries, const CUnicodeString& section,
							 const CUnicodeString& key)
{
	for (const CSetupEntry& entry : entries) {
		if (sameEntry(entry, section, key)) {
			return &entry;
		}
	}
	return nullptr;
}

void setEntry(std::vector<CSetupEntry>& entries, const CUnicodeString& section, const CUnicodeString& key,
			  const CUnicodeString& value)
{
	for (CSetupEntry& entry : entries) {
		if (sameEntry(entry, section, key)) {
			entry.Value = value;
			return;
		}
	}
	entries.push_back(CSetupEntry{section, key, value});
}

// "Section/Key=Value": the section is everything before the last '/' of the part before the first '='.
void parseSetupLine(const CUnicodeString& rawLine, std::vector<CSetupEntry>& entries)
{
	CUnicodeString line = rawLine;
	line.Trim();
	if (line.IsEmpty() || line[0] == L'#' || line[0] == L';') {
		return;
	}
	const int equals = line.Find(L'=');
	if (equals < 0) {
		return;
	}
	CUnicodeString name = line.Left(equals);
	CUnicodeString value = line.Mid(equals + 1);
	const int slash = name.ReverseFind(L'/');
	if (slash < 0) {
		return;
	}
	CUnicodeString section = name.Left(slash);
	CUnicodeString key = name.Mid(slash + 1);
	section.Trim();
	key.Trim();
	value.Trim();
	if (section.IsEmpty() || key.IsEmpty()) {
		return;
	}
	setEntry(entries, section, key, value);
}

// Called with the store lock held.
void readSetupFile(CSetupStore& setup)
{
	if (setup.FileRead) {
		return;
	}
	setup.FileRead = true;
	const char* path = std::getenv(SetupFileVariable);
	if (path == nullptr || *path == 0) {
		return;
	}
	CUnicodeString text;
	try {
		text = ReadText(CUnicodeString(path, static_cast<int>(std::strlen(path)), CP_UTF8_));
	} catch (CException* exception) {
		// A missing or unreadable file overrides nothing; the defaults and code's values stand.
		Warning(exception);
		exception->Delete();
		return;
	}
	int start = 0;
	const int length = text.Length();
	while (start < length) {
		int stop = start;
		while (stop < length && text[stop] != L'\n' && text[stop] != L'\r') {
			stop++;
		}
		parseSetupLine(text.Mid(start, stop - start), setup.FileValues);
		start = stop + 1;
	}
}

// Clean forgets every cached setting, as it forgets the settings root.
struct CSetupCleaning {
	CSetupCleaning() { AddCleanHandler(&ResetSetupCache); }
	~CSetupCleaning() { RemoveCleanHandler(&ResetSetupCache); }
};
const CSetupCleaning setupCleaning;

} // namespace

std::recursive_mutex& cacheSetupSection = makeCacheSetupSection();

void SetSetupValue(const CUnicodeString& section, const CUnicodeString& key, const CUnicodeString& text)
{
	ZOBJ_ASSERT(!section.IsEmpty() && !key.IsEmpty());
	// The store lives as long as the process, not in the caller's memory manager.
	CMemoryManagerSwitcher defaultManager(nullptr);
	const CUnicodeString sectionCopy(section.Ptr(), section.Length());
	const CUnicodeString keyCopy(key.Ptr(), key.Length());
	const CUnicodeString textCopy(text.Ptr(), text.Length());
	std::lock_guard<std::mutex> guard(storeLock());
	setEntry(store().CodeValues, sectionCopy, keyCopy, textCopy);
}

void RemoveSetupValue(const CUnicodeString& section, const CUnicodeString& key)
{
	CMemoryManagerSwitcher defaultManager(nullptr);
	std::lock_guard<std::mutex> guard(storeLock());
	std::vector<CSetupEntry>& entries = store().CodeValues;
	for (std::size_t i = 0; i < entries.size(); i++) {
		if (sameEntry(entries[i], section, key)) {
			entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
			return;
		}
	}
}

void RemoveAllSetupValues()
{
	CMemoryManagerSwitcher defaultManager(nullptr);
	std::lock_guard<std::mutex> guard(storeLock());
	store().CodeValues.clear();
}

bool GetSetupValue(const CUnicodeString& section, const CUnicodeString& key, CUnicodeString& text)
{
	CMemoryManagerSwitcher defaultManager(nullptr);
	std::lock_guard<std::mutex> guard(storeLock());
	CSetupStore& setup = store();
	readSetupFile(setup);
	const CSetupEntry* entry = findEntry(setup.FileValues, section, key);
	if (entry == nullptr) {
		entry = findEntry(setup.CodeValues, section, key);
	}
	if (entry == nullptr) {
		return false;
	}
	text = entry->Value;
	return true;
}

void ResetSetupCache()
{
	{
		// The cache section comes first, as in a setting built while a reader holds it.
		std::lock_guard<std::recursive_mutex> cacheGuard(cacheSetupSection);
		std::lock_guard<std::mutex> guard(settingsLock());
		for (CSetupBase* setting = firstSetting; setting != nullptr; setting = setting->nextSetting) {
			setting->ResetCache();
		}
	}
	CMemoryManagerSwitcher defaultManager(nullptr);
	std::lock_guard<std::mutex> guard(storeLock());
	store().FileValues.clear();
	store().FileRead = false;
}

// ---------------------------------------------------------------------------------------------------------
// CSetupBase

CSetupBase::CSetupBase(const wchar_t* section_, const wchar_t* key_, TSetupType type_, TSetupRegistryView view_)
	: type(type_), view(view_), previousSetting(nullptr), nextSetting(nullptr)
{
	ZOBJ_ASSERT(section_ != nullptr && key_ != nullptr);
	{
		CMemoryManagerSwitcher defaultManager(nullptr);
		section = section_;
		key = key_;
	}
	std::lock_guard<std::mutex> guard(settingsLock());
	nextSetting = firstSetting;
	if (firstSetting != nullptr) {
		firstSetting->previousSetting = this;
	}
	firstSetting = this;
}

CSetupBase::~CSetupBase()
{
	std::lock_guard<std::mutex> guard(settingsLock());
	if (previousSetting != nullptr) {
		previousSetting->nextSetting = nextSetting;
	} else {
		firstSetting = nextSetting;
	}
	if (nextSetting != nullptr) {
		nextSetting->previousSetting = previousSetting;
	}
}

CUnicodeString CSetupBase::GetString() const
{
	CUnicodeString text;
	if (GetSetupValue(section, key, text)) {
		return text;
	}
	return GetDefaultString();
}

bool CSetupBase::HasStoredValue() const
{
	CUnicodeString text;
	return GetSetupValue(section, key, text);
}

void CSetupBase::SetString(const CUnicodeString& text) const
{
	SetSetupValue(section, key, text);
}

// ---------------------------------------------------------------------------------------------------------
// CCacheSetupEnum

CCacheSetupEnum::CCacheSetupEnum(const wchar_t* section, const wchar_t* key, int defaultValue_, const CEnumItem* items_,
								 TSetupType type, TSetupRegistryView view)
	: CSetupBase(section, key, type, view), defaultValue(defaultValue_), items(items_), cachedValue(0), cached(false)
{
	ZOBJ_ASSERT(items != nullptr);
}

CUnicodeString CCacheSetupEnum::GetDefaultString() const
{
	for (const CEnumItem* item = items; item->Name != nullptr; item++) {
		if (item->Value == defaultValue) {
			return item->Name;
		}
	}
	return UnicodeStr(defaultValue);
}

bool CCacheSetupEnum::ParseValue(const CUnicodeString& text, int& value) const
{
	CUnicodeString trimmed = text;
	trimmed.Trim();
	for (const CEnumItem* item = items; item->Name != nullptr; item++) {
		if (trimmed.CmpNoCase(item->Name) == 0) {
			value = item->Value;
			return true;
		}
	}
	int number;
	if (!trimmed.Value(number)) {
		return false;
	}
	for (const CEnumItem* item = items; item->Name != nullptr; item++) {
		if (item->Value == number) {
			value = number;
			return true;
		}
	}
	return false;
}

int CCacheSetupEnum::Get() const
{
	if (cached.load(std::memory_order_acquire)) {
		return cachedValue.load(std::memory_order_relaxed);
	}
	std::lock_guard<std::recursive_mutex> guard(cacheSetupSection);
	if (!cached.load(std::memory_order_relaxed)) {
		int value;
		if (!ParseValue(GetString(), value)) {
			value = defaultValue;
		}
		cachedValue.store(value, std::memory_order_relaxed);
		cached.store(true, std::memory_order_release);
	}
	return cachedValue.load(std::memory_order_relaxed);
}

void CCacheSetupEnum::ResetCache()
{
	std::lock_guard<std::recursive_mutex> guard(cacheSetupSection);
	cached.store(false, std::memory_order_release);
}

} // namespace ZObj
