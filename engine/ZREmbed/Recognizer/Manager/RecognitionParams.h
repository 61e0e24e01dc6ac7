#pragma once
// The recognition parameters of a request: the caller's languages split into the European and the CJK
// list, the recognition data blocks (read in place, not owned) and the mode. The record is also the key of
// the session's recognizer pool: two records with IsSame build the same recognizers.

#include <ZObj/Array.h>
#include <ZObj/FastArray.h>

#include <cstdint>

// Language ids recognised by the CJK recognizer: "ChinesePRC" to "KoreanHanja".
const int FirstCjkLanguage = 64;
const int LastCjkLanguage = 69;
// "Digits": a pseudo-language that no language detector knows.
const int DigitsLanguage = 62;
// "English French German PortugueseStandard Spanish Italian": stands for each of these languages.
const int WesternEuropeanLanguagesGroup = 63;

class CRecognitionParams {
public:
	typedef ZObj::CFastArray<int, 4> TLanguages;
	typedef ZObj::CArray<const void*> TBlockList;

	// `languages` is the caller's zero-terminated id array; the three lists are zero-terminated lists of
	// blocks (a null list counts as an empty one) copied with their terminator. Raises the check errors of
	// SetLanguages.
	CRecognitionParams(const int* languages, const void* patterns, const void* const* cjkPatterns,
					   const void* const* dictionaries, const void* const* keywordSets, uint32_t mode, int optionWord);
	CRecognitionParams(const CRecognitionParams& other);
	CRecognitionParams& operator=(const CRecognitionParams&) = delete;

	// Replaces the language lists from the caller's zero-terminated array: a null or misaligned pointer
	// raises ERR_BAD_POINTER, an empty array ERR_BAD_ARGUMENT.
	void SetLanguages(const int* languages);
	// A mode above 1 raises ERR_BAD_ARGUMENT "Unknown recognition mode."; with `checkKeywords` the keyword
	// sets' languages are checked as well (CheckKeywordLanguage for each).
	void Validate(bool checkKeywords) const;
	// Accepts a keyword set's language when the languages hold it, or when it is one of the Western
	// European languages and the languages hold their group id; raises ERR_BAD_ARGUMENT otherwise.
	void CheckKeywordLanguage(int languageId) const;
	bool HasCyrillicLanguage() const;
	// Same languages in any order, same data blocks element by element, same mode and option word.
	bool IsSame(const CRecognitionParams& other) const;

	const TLanguages& Languages() const { return languages; }
	const TLanguages& EuropeanLanguages() const { return europeanLanguages; }
	const TLanguages& CjkLanguages() const { return cjkLanguages; }
	bool HasEuropeanLanguages() const { return !europeanLanguages.IsEmpty(); }
	bool HasCjkLanguages() const { return !cjkLanguages.IsEmpty(); }
	const void* Patterns() const { return patterns; }
	const TBlockList& CjkPatterns() const { return cjkPatterns; }
	const TBlockList& Dictionaries() const { return dictionaries; }
	const TBlockList& KeywordSets() const { return keywordSets; }
	uint32_t Mode() const { return mode; }
	int OptionWord() const { return optionWord; }

private:
	TLanguages languages;
	TLanguages europeanLanguages;
	TLanguages cjkLanguages;
	const void* patterns;
	TBlockList cjkPatterns;
	TBlockList dictionaries;
	TBlockList keywordSets;
	uint32_t mode;
	int optionWord;
};
