#pragma once
// The language information module of an engine session: the languages table (Windows-style ids, names,
// base languages, right-to-left flags), the nine per-language character sets of every language, the
// Unicode category and letter-case sets, and access to the code pages.
//
// The module starts empty. InitializeLangInfo builds its tables (the business-card text-matcher session
// does so when it finds them missing) and DeinitializeLangInfo frees them. The tables are read-only once
// built; the per-language sets are built on first request under the cache's re-entrant lock, so two
// threads asking for one set get the same object.

#include "LangInfo/inc/CodePages.h"
#include "LangInfo/inc/UnicodeTables.h"

#include <Corvin/Corvin.h>
#include <Session/ModuleBase.h>

#include <vector>

// Number of sets in the character-set catalogue.
const int LanguageCharSetCount = 224;

// Per-language character sets, built lazily and kept until the tables are freed.
class CLanguageCharSetCache {
public:
	// Captures the current memory manager: every set is built under it.
	CLanguageCharSetCache();
	~CLanguageCharSetCache();
	CLanguageCharSetCache(const CLanguageCharSetCache&) = delete;
	CLanguageCharSetCache& operator=(const CLanguageCharSetCache&) = delete;

	ZObj::CUnicodeSet* Slots[LanguageCharSetCount];
	CRITICAL_SECTION Lock;
	ZObj::IMemoryManager* const MemoryManager;
};

class CLangInfoModule : public Quenta_PAVO4::CModuleBase {
public:
	CLangInfoModule();
	~CLangInfoModule() override;

	class CContext : public CModuleBase::CContextBase {
	public:
		explicit CContext(CLangInfoModule* module);
		~CContext() override;
	};

	// Builds the three table objects (replacing any held) and sets the ready flag.
	void Initialize();
	// Frees the table objects and clears the ready flag.
	void FreeTables();

	bool IsReady() const { return ready; }
	CLanguagesTables* LanguagesTables() const { return languagesTables; }
	CLetterCaseSets* LetterCaseSets() const { return letterCaseSets; }
	CLanguageCharSetCache* CharSetCache() const { return charSetCache; }

private:
	bool ready;
	CLanguagesTables* languagesTables;
	CLetterCaseSets* letterCaseSets;
	CLanguageCharSetCache* charSetCache;
};

// A list of 16-bit language ids.
class CLanguageIdList : public std::vector<ZObj::uint16> {
public:
	// Replaces the contents with every id, in the order (id mod 193, id).
	void FillAll();
};

void InitializeLangInfo();
void DeinitializeLangInfo();
bool IsLangInfoReady();
CLanguagesTables& GetLanguagesTables();

bool IsKnownLanguage(int id);
// The value itself when its low 16 bits are a known id, else 0; -1 is an internal error.
int FindLanguageId(int value);
bool IsKnownLanguageNameA(const char* name);
bool IsKnownLanguageName(const wchar_t* name);
int GetLanguageIdByName(const char* name);
int GetLanguageIdByWideName(const wchar_t* name);
int GetEnglishLanguageId();
bool IsCustomLanguage(int id);
ZObj::uint32 GetLanguageLcid(int id);
ZObj::uint32 GetLanguageLcidByNameA(const char* name);
ZObj::uint32 GetLanguageLcidByName(const wchar_t* name);
const char* GetLanguageNameA(int id);
ZObj::CUnicodeString GetLanguageNameW(int id);
int GetBaseLanguage(int id);
bool IsRightToLeftLanguage(int id);

// The per-language sets; owned by the module's cache and valid until the tables are freed.
const ZObj::CUnicodeSet* GetLanguageAlphabet(int id);
const ZObj::CUnicodeSet* GetLanguageLeadingPunctuation(int id);
const ZObj::CUnicodeSet* GetLanguageTrailingPunctuation(int id);
const ZObj::CUnicodeSet* GetLanguagePunctuation(int id);
const ZObj::CUnicodeSet* GetLanguageInWordMarks(int id);
const ZObj::CUnicodeSet* GetLanguageDigits(int id);
const ZObj::CUnicodeSet* GetLanguageNumberPrefixes(int id);
const ZObj::CUnicodeSet* GetLanguageNumberSuffixes(int id);
const ZObj::CUnicodeSet* GetLanguageNumberInnerChars(int id);
// The cached set of a catalogue index 0..223, built on first request.
const ZObj::CUnicodeSet* GetLanguageCharSet(CLanguageCharSetCache& cache, int index);
// Builds the set of an index into the cache (indexes outside the catalogue build nothing).
void BuildLanguageCharSets(CLanguageCharSetCache& cache, int index);
// The set first..last; last < first is an internal error.
ZObj::CUnicodeSet MakeRangeSet(wchar_t first, wchar_t last);

// Letter case from the module's letter-case sets: 1 lower, 2 upper, 3 title, 0 none.
int GetLetterCase(wchar_t ch);
// Type 1 the lowercase set, 2 the uppercase set, 3 the titlecase set.
const ZObj::CUnicodeSet* GetCategorySet(int type);
const ZObj::CUnicodeSet* GetAlphabeticSet();
const ZObj::CUnicodeSet* GetEmptyLetterSet();
