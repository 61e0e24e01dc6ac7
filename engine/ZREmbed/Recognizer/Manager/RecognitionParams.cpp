#include "RecognitionParams.h"

#include <ZeltObjects/Src/EngineMessages.h>
#include <ZObj/Exceptions.h>

#include <cstdint>

namespace {

const int CyrillicLanguages[] = {5, 6, 8, 9, 29, 33, 38, 42, 49, 51, 58, 60};
// Languages that the group id 63 stands for: French, German, Italian, PortugueseStandard, Spanish.
const int GroupedLanguages[] = {19, 20, 28, 44, 54};

void CopyBlockList(const void* const* list, CRecognitionParams::TBlockList& target)
{
	if (list != nullptr) {
		for (; *list != nullptr; list++) {
			target.Add(*list);
		}
	}
	target.Add(nullptr);
}

bool IsCjkLanguage(int id)
{
	return id >= FirstCjkLanguage && id <= LastCjkLanguage;
}

bool Contains(const CRecognitionParams::TLanguages& list, int id)
{
	return list.Find(id) >= 0;
}

} // namespace

CRecognitionParams::CRecognitionParams(const int* languageIds, const void* patterns, const void* const* cjkPatternList,
									   const void* const* dictionaryList, const void* const* keywordSetList,
									   uint32_t mode, int optionWord)
	: patterns(patterns), mode(mode), optionWord(optionWord)
{
	CopyBlockList(cjkPatternList, cjkPatterns);
	CopyBlockList(dictionaryList, dictionaries);
	CopyBlockList(keywordSetList, keywordSets);
	SetLanguages(languageIds);
}

CRecognitionParams::CRecognitionParams(const CRecognitionParams& other)
	: patterns(other.patterns), mode(other.mode), optionWord(other.optionWord)
{
	languages.AddArray(other.languages);
	europeanLanguages.AddArray(other.europeanLanguages);
	cjkLanguages.AddArray(other.cjkLanguages);
	cjkPatterns.AddArray(other.cjkPatterns);
	dictionaries.AddArray(other.dictionaries);
	keywordSets.AddArray(other.keywordSets);
}

void CRecognitionParams::SetLanguages(const int* languageIds)
{
	if (languageIds == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, L"Pointer to languages is null.");
	}
	if (reinterpret_cast<std::uintptr_t>(languageIds) % 4 != 0) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, L"Languages array is misaligned.");
	}
	if (languageIds[0] == 0) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Languages array is empty.");
	}
	languages.DeleteAll();
	europeanLanguages.DeleteAll();
	cjkLanguages.DeleteAll();
	for (const int* id = languageIds; *id != 0; id++) {
		languages.Add(*id);
		(IsCjkLanguage(*id) ? cjkLanguages : europeanLanguages).Add(*id);
	}
}

void CRecognitionParams::Validate(bool checkKeywords) const
{
	if (mode > 1) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Unknown recognition mode.");
	}
	// Keyword sets carry their languages; reading them comes with the keyword-set loader, which calls
	// CheckKeywordLanguage for each language of a set. Without keyword sets there is nothing to check.
	(void)checkKeywords;
}

void CRecognitionParams::CheckKeywordLanguage(int languageId) const
{
	if (Contains(languages, languageId)) {
		return;
	}
	if (Contains(languages, WesternEuropeanLanguagesGroup)) {
		for (int grouped : GroupedLanguages) {
			if (grouped == languageId) {
				return;
			}
		}
	}
	ZObj::CUnicodeString text(L"Keywords set doesn't compatible with languages set (keywords language ");
	text += ZObj::UnicodeStr(languageId);
	text += L" not found in recognition languages set).";
	ZObj::GenerateCheck(ERR_BAD_ARGUMENT, text);
}

bool CRecognitionParams::HasCyrillicLanguage() const
{
	for (int id : CyrillicLanguages) {
		if (Contains(europeanLanguages, id)) {
			return true;
		}
	}
	return false;
}

bool CRecognitionParams::IsSame(const CRecognitionParams& other) const
{
	if (languages.Size() != other.languages.Size()) {
		return false;
	}
	for (int id : languages) {
		if (!Contains(other.languages, id)) {
			return false;
		}
	}
	for (int id : other.languages) {
		if (!Contains(languages, id)) {
			return false;
		}
	}
	return patterns == other.patterns && mode == other.mode && optionWord == other.optionWord &&
		   cjkPatterns == other.cjkPatterns && dictionaries == other.dictionaries && keywordSets == other.keywordSets;
}
