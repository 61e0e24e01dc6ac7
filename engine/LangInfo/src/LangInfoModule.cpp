#include "LangInfo/LangInfoModule.h"

#include "TableTypes.h"

#include <Session/EngineSession.h>
#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

#include <cstring>

using ZObj::uint16;
using ZObj::uint32;

namespace {

struct TLanguageInfo {
	uint16 Id;
	const char* Name;
	uint16 Base;
	uint16 SortId;
	ZObj::int32 RightToLeft;
	short SetIndexes[9];
};

struct TBucket {
	short First;
	short Count;
};

struct TLanguageName {
	const char* Name;
	uint16 Id;
};

#include "LanguageTables.inc"

const uint32 BucketCount = 193;
const int LanguageNameCount = sizeof(LanguageNames) / sizeof(LanguageNames[0]);
const int EnglishLanguageId = 1033;
// Primary languages from 0x200 and sub-languages from 0x20 are this table's own.
const uint16 CustomLanguageMask = 0x8200;

enum TSetKind {
	SK_Alphabet,
	SK_LeadingPunctuation,
	SK_TrailingPunctuation,
	SK_Punctuation,
	SK_InWordMarks,
	SK_Digits,
	SK_NumberPrefixes,
	SK_NumberSuffixes,
	SK_NumberInnerChars
};

[[noreturn]] void raise(const char* source, int line)
{
	ZObj::GenerateInternalError(0, L"", L"", source, line, 0);
}

#define LANGUAGES_CHECK(condition)                                                                                     \
	do {                                                                                                               \
		if (!(condition))                                                                                              \
			raise("Languages", __LINE__);                                                                              \
	} while (0)

const TLanguageInfo* findRow(int id)
{
	const uint16 key = static_cast<uint16>(id);
	const TBucket& bucket = LanguageBuckets[key % BucketCount];
	for (int row = bucket.First; row < bucket.First + bucket.Count; row++) {
		if (LanguageRows[row].Id == key) {
			return &LanguageRows[row];
		}
	}
	return nullptr;
}

const TLanguageInfo& checkedRow(int id)
{
	const TLanguageInfo* row = findRow(id);
	LANGUAGES_CHECK(row != nullptr);
	return *row;
}

const TLanguageName* findName(const char* name)
{
	int low = 0;
	int high = LanguageNameCount;
	while (low < high) {
		const int middle = low + (high - low) / 2;
		if (std::strcmp(name, LanguageNames[middle].Name) < 0) {
			high = middle;
		} else {
			low = middle + 1;
		}
	}
	if (low < LanguageNameCount && std::strcmp(name, LanguageNames[low].Name) == 0) {
		return &LanguageNames[low];
	}
	if (low > 0 && std::strcmp(name, LanguageNames[low - 1].Name) == 0) {
		return &LanguageNames[low - 1];
	}
	return nullptr;
}

CLangInfoModule& currentModule()
{
	return CurrentSession().LangInfoModule.Get();
}

template <class T> T& built(T* table)
{
	if (table == nullptr) {
		raise("LangInfoLite.PtrOwner", __LINE__);
	}
	return *table;
}

const ZObj::CUnicodeSet* setOfKind(int id, TSetKind kind)
{
	// The row first, then the module, then the cache.
	const int index = checkedRow(id).SetIndexes[kind];
	return GetLanguageCharSet(built(currentModule().CharSetCache()), index);
}

class CCriticalSectionLock {
public:
	explicit CCriticalSectionLock(CRITICAL_SECTION& section_) : section(section_) { EnterCriticalSection(&section); }
	~CCriticalSectionLock() { LeaveCriticalSection(&section); }
	CCriticalSectionLock(const CCriticalSectionLock&) = delete;
	CCriticalSectionLock& operator=(const CCriticalSectionLock&) = delete;

private:
	CRITICAL_SECTION& section;
};

} // namespace

CLanguageCharSetCache::CLanguageCharSetCache() : Slots{}, MemoryManager(ZObj::CurrentManager())
{
	InitializeCriticalSection(&Lock);
}

CLanguageCharSetCache::~CLanguageCharSetCache()
{
	for (ZObj::CUnicodeSet*& slot : Slots) {
		delete slot;
		slot = nullptr;
	}
	DeleteCriticalSection(&Lock);
}

CLangInfoModule::CLangInfoModule()
	: ready(false), languagesTables(nullptr), letterCaseSets(nullptr), charSetCache(nullptr)
{}

CLangInfoModule::~CLangInfoModule()
{
	delete charSetCache;
	delete letterCaseSets;
	delete languagesTables;
}

CLangInfoModule::CContext::CContext(CLangInfoModule* module) : CContextBase(module) {}

CLangInfoModule::CContext::~CContext() {}

void CLangInfoModule::Initialize()
{
	CLanguagesTables* tables = new CLanguagesTables();
	try {
		BuildLanguagesTables(*tables);
	} catch (...) {
		delete tables;
		throw;
	}
	delete languagesTables;
	languagesTables = tables;

	CLetterCaseSets* caseSets = new CLetterCaseSets();
	try {
		BuildLetterCaseSets(*caseSets);
	} catch (...) {
		delete caseSets;
		throw;
	}
	delete letterCaseSets;
	letterCaseSets = caseSets;

	CLanguageCharSetCache* cache = new CLanguageCharSetCache();
	delete charSetCache;
	charSetCache = cache;
	ready = true;
}

void CLangInfoModule::FreeTables()
{
	delete languagesTables;
	delete letterCaseSets;
	delete charSetCache;
	languagesTables = nullptr;
	letterCaseSets = nullptr;
	charSetCache = nullptr;
	ready = false;
}

void CLanguageIdList::FillAll()
{
	clear();
	for (const TLanguageInfo& row : LanguageRows) {
		if (size() == capacity()) {
			reserve(capacity() + (capacity() / 2 > 8 ? capacity() / 2 : 8));
		}
		push_back(row.Id);
	}
}

void InitializeLangInfo()
{
	// The tables outlive the call that builds them: they never belong to the caller's allocation callbacks.
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	currentModule().Initialize();
}

void DeinitializeLangInfo()
{
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	currentModule().FreeTables();
}

bool IsLangInfoReady()
{
	return currentModule().IsReady();
}

CLanguagesTables& GetLanguagesTables()
{
	return built(currentModule().LanguagesTables());
}

bool IsKnownLanguage(int id)
{
	return findRow(id) != nullptr;
}

int FindLanguageId(int value)
{
	LANGUAGES_CHECK(value != -1);
	return findRow(value) != nullptr ? value : 0;
}

bool IsKnownLanguageNameA(const char* name)
{
	return name != nullptr && findName(name) != nullptr;
}

bool IsKnownLanguageName(const wchar_t* name)
{
	LANGUAGES_CHECK(name != nullptr);
	return findName(NameToNarrow(name, "Languages").Ptr()) != nullptr;
}

int GetLanguageIdByName(const char* name)
{
	LANGUAGES_CHECK(name != nullptr);
	const TLanguageName* row = findName(name);
	LANGUAGES_CHECK(row != nullptr);
	return row->Id;
}

int GetLanguageIdByWideName(const wchar_t* name)
{
	LANGUAGES_CHECK(name != nullptr);
	return GetLanguageIdByName(NameToNarrow(name, "Languages").Ptr());
}

int GetEnglishLanguageId()
{
	return EnglishLanguageId;
}

bool IsCustomLanguage(int id)
{
	return (checkedRow(id).Id & CustomLanguageMask) != 0;
}

uint32 GetLanguageLcid(int id)
{
	const TLanguageInfo& row = checkedRow(id);
	return (static_cast<uint32>(row.SortId) << 16) | row.Id;
}

uint32 GetLanguageLcidByNameA(const char* name)
{
	return GetLanguageLcid(GetLanguageIdByName(name));
}

uint32 GetLanguageLcidByName(const wchar_t* name)
{
	return GetLanguageLcid(GetLanguageIdByWideName(name));
}

const char* GetLanguageNameA(int id)
{
	return checkedRow(id).Name;
}

ZObj::CUnicodeString GetLanguageNameW(int id)
{
	const char* name = checkedRow(id).Name;
	return CodePageToWide(name, static_cast<int>(std::strlen(name)), NamesCodePage);
}

int GetBaseLanguage(int id)
{
	return checkedRow(id).Base;
}

bool IsRightToLeftLanguage(int id)
{
	return checkedRow(id).RightToLeft != 0;
}

const ZObj::CUnicodeSet* GetLanguageAlphabet(int id)
{
	return setOfKind(id, SK_Alphabet);
}

const ZObj::CUnicodeSet* GetLanguageLeadingPunctuation(int id)
{
	return setOfKind(id, SK_LeadingPunctuation);
}

const ZObj::CUnicodeSet* GetLanguageTrailingPunctuation(int id)
{
	return setOfKind(id, SK_TrailingPunctuation);
}

const ZObj::CUnicodeSet* GetLanguagePunctuation(int id)
{
	return setOfKind(id, SK_Punctuation);
}

const ZObj::CUnicodeSet* GetLanguageInWordMarks(int id)
{
	return setOfKind(id, SK_InWordMarks);
}

const ZObj::CUnicodeSet* GetLanguageDigits(int id)
{
	return setOfKind(id, SK_Digits);
}

const ZObj::CUnicodeSet* GetLanguageNumberPrefixes(int id)
{
	return setOfKind(id, SK_NumberPrefixes);
}

const ZObj::CUnicodeSet* GetLanguageNumberSuffixes(int id)
{
	return setOfKind(id, SK_NumberSuffixes);
}

const ZObj::CUnicodeSet* GetLanguageNumberInnerChars(int id)
{
	return setOfKind(id, SK_NumberInnerChars);
}

const ZObj::CUnicodeSet* GetLanguageCharSet(CLanguageCharSetCache& cache, int index)
{
	// Set indexes come from the tables, but a bad one must not read past the slots.
	LANGUAGES_CHECK(index >= 0 && index < LanguageCharSetCount);
	CCriticalSectionLock lock(cache.Lock);
	if (cache.Slots[index] == nullptr) {
		ZObj::CMemoryManagerSwitcher manager(cache.MemoryManager);
		BuildLanguageCharSets(cache, index);
	}
	return cache.Slots[index];
}

int GetLetterCase(wchar_t ch)
{
	return GetLetterCaseOf(built(currentModule().LetterCaseSets()), ch);
}

const ZObj::CUnicodeSet* GetCategorySet(int type)
{
	if (type < 1 || type > 3) {
		raise("Unicode", __LINE__);
	}
	CLetterCaseSets& sets = built(currentModule().LetterCaseSets());
	const TLetterCaseSet kinds[3] = {LCS_Lowercase, LCS_Uppercase, LCS_Titlecase};
	return &sets.Sets[kinds[type - 1]];
}

const ZObj::CUnicodeSet* GetAlphabeticSet()
{
	return &built(currentModule().LetterCaseSets()).Sets[LCS_Alphabetic];
}

const ZObj::CUnicodeSet* GetEmptyLetterSet()
{
	return &built(currentModule().LetterCaseSets()).Sets[LCS_Empty];
}
