#include "LetterLanguages.h"

#include "Utf8.h"

#include <ZObj/Exceptions.h>

#include <cstring>

using ZObj::uint16;

namespace {

struct TGroupPreference {
	short Group;
	uint16 Char;
};

#include "CodePageGroupTables.inc"

struct TLetterLanguage {
	const char* Name; // null for the empty rows
	short Base;
	short Group;
};

// Rows 0, 110 and 125 are empty. Base languages are the row itself unless given; groups 0 have no tables.
constexpr TLetterLanguage Languages[LetterLanguageCount] = {
	{nullptr, 0, 0},
	{"EnglishUnitedStates", 1, 1},
	{"EnglishUnitedKingdom", 1, 1},
	{"EnglishAustralian", 1, 1},
	{"EnglishCanadian", 1, 1},
	{"EnglishNewZealand", 1, 1},
	{"EnglishIreland", 1, 1},
	{"EnglishSouthAfrica", 1, 1},
	{"EnglishJamaica", 1, 1},
	{"EnglishCaribbean", 1, 1},
	{"EnglishBelize", 1, 1},
	{"EnglishTrinidad", 1, 1},
	{"Bulgarian", 12, 2},
	{"Czech", 13, 3},
	{"Danish", 14, 1},
	{"GermanStandard", 15, 1},
	{"GermanSwiss", 15, 1},
	{"GermanAustrian", 15, 1},
	{"GermanLuxembourg", 15, 1},
	{"GermanLiechtenstein", 15, 1},
	{"Greek", 20, 6},
	{"SpanishTraditionalSort", 21, 1},
	{"SpanishMexican", 21, 1},
	{"SpanishModernSort", 21, 1},
	{"SpanishGuatemala", 21, 1},
	{"SpanishCostaRica", 21, 1},
	{"SpanishPanama", 21, 1},
	{"SpanishDominicanRepublic", 21, 1},
	{"SpanishVenezuela", 21, 1},
	{"SpanishColombia", 21, 1},
	{"SpanishPeru", 21, 1},
	{"SpanishArgentina", 21, 1},
	{"SpanishEcuador", 21, 1},
	{"SpanishChile", 21, 1},
	{"SpanishUruguay", 21, 1},
	{"SpanishParaguay", 21, 1},
	{"SpanishBolivia", 21, 1},
	{"SpanishElSalvador", 21, 1},
	{"SpanishHonduras", 21, 1},
	{"SpanishNicaragua", 21, 1},
	{"SpanishPuertoRico", 21, 1},
	{"Finnish", 41, 1},
	{"FrenchStandard", 42, 1},
	{"FrenchBelgian", 42, 1},
	{"FrenchCanadian", 42, 1},
	{"FrenchSwiss", 42, 1},
	{"FrenchLuxembourg", 42, 1},
	{"Hungarian", 47, 3},
	{"Icelandic", 48, 1},
	{"ItalianStandard", 49, 1},
	{"ItalianSwiss", 49, 1},
	{"DutchStandard", 51, 1},
	{"DutchBelgian", 51, 1},
	{"NorwegianBokmal", 53, 1},
	{"NorwegianNynorsk", 53, 1},
	{"Polish", 55, 3},
	{"PortugueseBrazilian", 56, 1},
	{"PortugueseStandard", 56, 1},
	{"Romanian", 58, 3},
	{"Russian", 59, 2},
	{"Croatian", 60, 3},
	{"SerbianLatin", 60, 3},
	{"SerbianCyrillic", 60, 2},
	{"Slovak", 63, 3},
	{"Swedish", 64, 1},
	{"SwedishFinland", 64, 1},
	{"Turkish", 66, 5},
	{"Slovenian", 67, 3},
	{"Afrikaans", 68, 1},
	{"Albanian", 69, 3},
	{"Basque", 70, 1},
	{"Belarusian", 71, 2},
	{"Catalan", 72, 1},
	{"Estonian", 73, 4},
	{"Faeroese", 74, 1},
	{"Indonesian", 75, 1},
	{"Latvian", 76, 4},
	{"Lithuanian", 77, 4},
	{"Ukrainian", 78, 2},
	{"ArabicSaudiArabia", 79, 0},
	{"ArabicIraq", 79, 0},
	{"ArabicEgypt", 79, 0},
	{"ArabicLibya", 79, 0},
	{"ArabicAlgeria", 79, 0},
	{"ArabicMorocco", 79, 0},
	{"ArabicTunisia", 79, 0},
	{"ArabicOman", 79, 0},
	{"ArabicYemen", 79, 0},
	{"ArabicSyria", 79, 0},
	{"ArabicJordan", 79, 0},
	{"ArabicLebanon", 79, 0},
	{"ArabicKuwait", 79, 0},
	{"ArabicUAE", 79, 0},
	{"ArabicBahrain", 79, 0},
	{"ArabicQatar", 79, 0},
	{"Japanese", 95, 0},
	{"Korean", 96, 0},
	{"KoreanJohab", 96, 0},
	{"ChinesePRC", 101, 0},
	{"ChineseSingapore", 101, 0},
	{"Thai", 100, 0},
	{"ChineseTaiwan", 101, 0},
	{"ChineseHongKong", 101, 0},
	{"Vietnamese", 103, 0},
	{"Hebrew", 104, 9},
	{"Macedonian", 105, 2},
	{"Swahili", 106, 1},
	{"Tatar", 107, 7},
	{"Irish", 108, 1},
	{"Tagalog", 109, 1},
	{nullptr, 0, 0},
	{"MalayMalaysian", 111, 1},
	{"MalayBruneiDarussalam", 111, 1},
	{"Maori", 113, 1},
	{"RomanianMoldavia", 58, 3},
	{"RhaetoRomanic", 115, 1},
	{"Breton", 116, 1},
	{"Esperanto", 117, 1},
	{"Fijian", 118, 4},
	{"Hawaiian", 119, 1},
	{"Latin", 120, 1},
	{"Provencal", 121, 1},
	{"Samoan", 122, 4},
	{"Welsh", 123, 1},
	{"Chechen", 124, 2},
	{nullptr, 0, 0},
	{"CrimeanTatar", 126, 2},
	{"Mongol", 127, 7},
	{"Ossetic", 128, 2},
	{"Kabardian", 129, 2},
	{"Yiddish", 130, 9},
	{"ArmenianEastern", 131, 8},
	{"ArmenianWestern", 131, 8},
	{"ArmenianGrabar", 131, 8},
	{"GermanNewSpelling", 15, 1},
};

struct TLanguageName {
	const char* Name;
	short Id;
};

const int ShortNameCount = 12;
constexpr TLanguageName ShortNames[ShortNameCount] = {
	{"Arabic", 79}, {"Armenian", 131}, {"Chinese", 101}, {"Dutch", 51},		{"English", 1},		{"French", 42},
	{"German", 15}, {"Italian", 49},   {"Malay", 111},	 {"Norwegian", 53}, {"Portuguese", 56}, {"Spanish", 21}};

constexpr int countNamedRows()
{
	int count = 0;
	for (const TLetterLanguage& row : Languages) {
		count += row.Name != nullptr ? 1 : 0;
	}
	return count;
}

const int NameIndexSize = 144;
static_assert(countNamedRows() + ShortNameCount == NameIndexSize, "132 names and 12 short names");

constexpr int compareNames(const char* a, const char* b)
{
	while (*a != 0 && *a == *b) {
		a++;
		b++;
	}
	return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

struct TNameIndex {
	TLanguageName Rows[NameIndexSize];
};

// The index sorted byte-wise, built by the compiler so the table above stays the one source.
constexpr TNameIndex buildNameIndex()
{
	TNameIndex index{};
	int count = 0;
	for (int id = 0; id < LetterLanguageCount; id++) {
		if (Languages[id].Name != nullptr) {
			index.Rows[count++] = {Languages[id].Name, static_cast<short>(id)};
		}
	}
	for (const TLanguageName& alias : ShortNames) {
		index.Rows[count++] = alias;
	}
	for (int i = 1; i < count; i++) {
		const TLanguageName row = index.Rows[i];
		int j = i;
		while (j > 0 && compareNames(row.Name, index.Rows[j - 1].Name) < 0) {
			index.Rows[j] = index.Rows[j - 1];
			j--;
		}
		index.Rows[j] = row;
	}
	return index;
}

constexpr TNameIndex NameIndex = buildNameIndex();

// Binary search: the loop ends at the first entry above the name, so the match is there or just before.
const TLanguageName* findName(const char* name)
{
	if (name == nullptr) {
		return nullptr;
	}
	int low = 0;
	int high = NameIndexSize;
	while (low < high) {
		const int middle = low + (high - low) / 2;
		if (std::strcmp(name, NameIndex.Rows[middle].Name) < 0) {
			high = middle;
		} else {
			low = middle + 1;
		}
	}
	if (low < NameIndexSize && std::strcmp(name, NameIndex.Rows[low].Name) == 0) {
		return &NameIndex.Rows[low];
	}
	if (low > 0 && std::strcmp(name, NameIndex.Rows[low - 1].Name) == 0) {
		return &NameIndex.Rows[low - 1];
	}
	return nullptr;
}

const int GroupTableCount = LastCodePageGroup;

struct TGroupTables {
	TLetter ByteToLetter[GroupTableCount][256];
	unsigned char LetterToByte[GroupTableCount][LetterCodeCount];
};

TGroupTables buildGroupTables()
{
	TGroupTables t{};
	for (int g = 0; g < GroupTableCount; g++) {
		for (int b = 0; b < 256; b++) {
			const ZObj::uint32 ch = b < 0x80 ? static_cast<ZObj::uint32>(b) : CodePageGroupUpperHalves[g][b - 0x80];
			const TLetter code = UnicodeToLetterCode(ch);
			t.ByteToLetter[g][b] = code;
			// Where two bytes give one character the last one is written, unless the group prefers the first.
			bool keepFirst = false;
			for (const TGroupPreference& preference : ReverseFirstByte) {
				keepFirst = keepFirst || (preference.Group == g + 1 && preference.Char == ch);
			}
			if (code != 0 && !(keepFirst && t.LetterToByte[g][code] != 0)) {
				t.LetterToByte[g][code] = static_cast<unsigned char>(b);
			}
		}
	}
	return t;
}

// Built once, on first use, from the constant halves and the letter table; the initialisation of a local
// static is thread-safe.
const TGroupTables& groupTables()
{
	static const TGroupTables tables = buildGroupTables();
	return tables;
}

void checkTableGroup(int group)
{
	ZOBJ_ASSERT(group >= FirstCodePageGroup && group <= LastCodePageGroup);
}

} // namespace

bool IsValidLanguageId(int language)
{
	return language >= 0 && language < LetterLanguageCount && Languages[language].Name != nullptr;
}

int CheckLanguageId(int language)
{
	ZOBJ_ASSERT(IsValidLanguageId(language));
	return language;
}

const char* GetLanguageName(int language)
{
	return Languages[CheckLanguageId(language)].Name;
}

int GetBaseLanguageId(int language)
{
	return Languages[CheckLanguageId(language)].Base;
}

int GetLanguageCodePageGroup(int language)
{
	// The id comes from dictionary images; one outside the table has no group rather than a stray read.
	if (language < 0 || language >= LetterLanguageCount) {
		return 0;
	}
	return Languages[language].Group;
}

bool HasLetterCaseRules(int language)
{
	return IsValidLanguageId(language);
}

bool IsLanguageNameKnown(const char* name)
{
	return findName(name) != nullptr;
}

int FindLanguageIdByName(const char* name)
{
	const TLanguageName* row = findName(name);
	ZOBJ_ASSERT(row != nullptr);
	return row->Id;
}

bool IsValidCodePageGroup(int group)
{
	return group == Utf8CodePageGroup || (group >= FirstCodePageGroup && group <= LastCodePageGroup);
}

TLetter CodePageByteToLetterCode(int group, unsigned char byte)
{
	checkTableGroup(group);
	return groupTables().ByteToLetter[group - 1][byte];
}

unsigned char LetterCodeToCodePageByte(int group, int code)
{
	checkTableGroup(group);
	if (code < 0 || code >= LetterCodeCount) {
		return 0;
	}
	return groupTables().LetterToByte[group - 1][code];
}

bool BytesToUnicode(const unsigned char* bytes, wchar_t* chars, int count, int& outCount, int group)
{
	ZOBJ_ASSERT(bytes != nullptr && chars != nullptr && count >= 0 && IsValidCodePageGroup(group));
	if (group == Utf8CodePageGroup) {
		int units = 0;
		const int decoded = DecodeUtf8ToUnits(bytes, count, chars, units);
		outCount = units;
		return decoded == count;
	}
	const TLetter* table = groupTables().ByteToLetter[group - 1];
	for (int i = 0; i < count; i++) {
		chars[i] = static_cast<wchar_t>(LetterCodeToUnicode(table[bytes[i]]));
	}
	outCount = count;
	return true;
}

bool UnicodeToBytes(const wchar_t* chars, unsigned char* bytes, int count, int& outCount, int group)
{
	ZOBJ_ASSERT(chars != nullptr && bytes != nullptr && count >= 0 && IsValidCodePageGroup(group));
	if (group == Utf8CodePageGroup) {
		// The characters are a zero-terminated string; never read past the count the caller gave.
		int length = 0;
		while (length < count && chars[length] != 0) {
			length++;
		}
		ZObj::CString encoded;
		const int units = EncodeUnitsToUtf8(chars, length, encoded);
		std::memcpy(bytes, encoded.Ptr(), static_cast<size_t>(encoded.Length()));
		outCount = encoded.Length();
		return units == count;
	}
	const unsigned char* table = groupTables().LetterToByte[group - 1];
	for (int i = 0; i < count; i++) {
		const TLetter code = UnicodeToLetterCode(static_cast<ZObj::uint32>(chars[i]));
		if (code == 0 || table[code] == 0) {
			return false;
		}
		bytes[i] = table[code];
	}
	outCount = count;
	return true;
}
