#include "LangInfo/inc/UnicodeTables.h"

#include "LangInfo/inc/CodePages.h"
#include "TableTypes.h"

#include <ZObj/Exceptions.h>

#include <cstring>

namespace {

#include "UnicodeTables.inc"

[[noreturn]] void raiseScripts(int line)
{
	ZObj::GenerateInternalError(0, L"", L"", "UnicodeScripts", line, 0);
}

#define SCRIPTS_CHECK(condition)                                                                                       \
	do {                                                                                                               \
		if (!(condition))                                                                                              \
			raiseScripts(__LINE__);                                                                                    \
	} while (0)

void fillFromRanges(ZObj::CUnicodeSet& set, const TRangeList& list)
{
	for (std::size_t i = 0; i < list.Count; i++) {
		set.AddRange(static_cast<wchar_t>(list.Ranges[i].First), static_cast<wchar_t>(list.Ranges[i].Last));
	}
}

struct TUnicodeScriptInfo {
	const char* Name; // null for the unnamed rows
	ZObj::uint32 First;
	ZObj::uint32 Last;
};

const int ScriptCount = 88;
constexpr TUnicodeScriptInfo Scripts[ScriptCount] = {{nullptr, 0, 0},
													 {"BasicLatin", 0x0000, 0x007F},
													 {"Latin1Supplement", 0x0080, 0x00FF},
													 {"LatinExtendedA", 0x0100, 0x017F},
													 {"LatinExtendedB", 0x0180, 0x024F},
													 {"IPAExtensions", 0x0250, 0x02AF},
													 {"SpacingModifierLetters", 0x02B0, 0x02FF},
													 {"CombiningDiacriticalMarks", 0x0300, 0x036F},
													 {"Greek", 0x0370, 0x03FF},
													 {"Cyrillic", 0x0400, 0x04FF},
													 {"Armenian", 0x0530, 0x058F},
													 {"Hebrew", 0x0590, 0x05FF},
													 {"Arabic", 0x0600, 0x06FF},
													 {"Syriac", 0x0700, 0x074F},
													 {"Thaana", 0x0780, 0x07BF},
													 {"Devanagari", 0x0900, 0x097F},
													 {"Bengali", 0x0980, 0x09FF},
													 {"Gurmukhi", 0x0A00, 0x0A7F},
													 {"Gujarati", 0x0A80, 0x0AFF},
													 {"Oriya", 0x0B00, 0x0B7F},
													 {"Tamil", 0x0B80, 0x0BFF},
													 {"Telugu", 0x0C00, 0x0C7F},
													 {"Kannada", 0x0C80, 0x0CFF},
													 {"Malayalam", 0x0D00, 0x0D7F},
													 {"Sinhala", 0x0D80, 0x0DFF},
													 {"Thai", 0x0E00, 0x0E7F},
													 {"Lao", 0x0E80, 0x0EFF},
													 {"Tibetan", 0x0F00, 0x0FFF},
													 {"Myanmar", 0x1000, 0x109F},
													 {"Georgian", 0x10A0, 0x10FF},
													 {"HangulJamo", 0x1100, 0x11FF},
													 {"Ethiopic", 0x1200, 0x137F},
													 {"Cherokee", 0x13A0, 0x13FF},
													 {"UnifiedCanadianAboriginalSyllabics", 0x1400, 0x167F},
													 {"Ogham", 0x1680, 0x169F},
													 {"Runic", 0x16A0, 0x16FF},
													 {"Khmer", 0x1780, 0x17FF},
													 {"Mongolian", 0x1800, 0x18AF},
													 {"LatinExtendedAdditional", 0x1E00, 0x1EFF},
													 {"GreekExtended", 0x1F00, 0x1FFF},
													 {"GeneralPunctuation", 0x2000, 0x206F},
													 {"SuperscriptsAndSubscripts", 0x2070, 0x209F},
													 {"CurrencySymbols", 0x20A0, 0x20CF},
													 {"CombiningMarksForSymbols", 0x20D0, 0x20FF},
													 {"LetterlikeSymbols", 0x2100, 0x214F},
													 {"NumberForms", 0x2150, 0x218F},
													 {"Arrows", 0x2190, 0x21FF},
													 {"MathematicalOperators", 0x2200, 0x22FF},
													 {"MiscellaneousTechnical", 0x2300, 0x23FF},
													 {"ControlPictures", 0x2400, 0x243F},
													 {"OpticalCharacterRecognition", 0x2440, 0x245F},
													 {"EnclosedAlphanumerics", 0x2460, 0x24FF},
													 {"BoxDrawing", 0x2500, 0x257F},
													 {"BlockElements", 0x2580, 0x259F},
													 {"GeometricShapes", 0x25A0, 0x25FF},
													 {"MiscellaneousSymbols", 0x2600, 0x26FF},
													 {"Dingbats", 0x2700, 0x27BF},
													 {"BraillePatterns", 0x2800, 0x28FF},
													 {"CJKRadicalsSupplement", 0x2E80, 0x2EFF},
													 {"KangxiRadicals", 0x2F00, 0x2FDF},
													 {"IdeographicDescriptionCharacters", 0x2FF0, 0x2FFF},
													 {"CJKSymbolsAndPunctuation", 0x3000, 0x303F},
													 {"Hiragana", 0x3040, 0x309F},
													 {"Katakana", 0x30A0, 0x30FF},
													 {"Bopomofo", 0x3100, 0x312F},
													 {"HangulCompatibilityJamo", 0x3130, 0x318F},
													 {"Kanbun", 0x3190, 0x319F},
													 {"BopomofoExtended", 0x31A0, 0x31BF},
													 {"EnclosedCJKLettersAndMonths", 0x3200, 0x32FF},
													 {"CJKCompatibility", 0x3300, 0x33FF},
													 {"CJKUnifiedIdeographsExtensionA", 0x3400, 0x4DB5},
													 {"CJKUnifiedIdeographs", 0x4E00, 0x9FFF},
													 {"YiSyllables", 0xA000, 0xA48F},
													 {"YiRadicals", 0xA490, 0xA4CF},
													 {"HangulSyllables", 0xAC00, 0xD7A3},
													 {nullptr, 0, 0},
													 {nullptr, 0, 0},
													 {nullptr, 0, 0},
													 {"PrivateUse", 0xE000, 0xF8FF},
													 {"CJKCompatibilityIdeographs", 0xF900, 0xFAFF},
													 {"AlphabeticPresentationForms", 0xFB00, 0xFB4F},
													 {"ArabicPresentationFormsA", 0xFB50, 0xFDFF},
													 {"CombiningHalfMarks", 0xFE20, 0xFE2F},
													 {"CJKCompatibilityForms", 0xFE30, 0xFE4F},
													 {"SmallFormVariants", 0xFE50, 0xFE6F},
													 {"ArabicPresentationFormsB", 0xFE70, 0xFEFE},
													 {nullptr, 0, 0},
													 {"HalfwidthAndFullwidthForms", 0xFF00, 0xFFEF}};

constexpr int compareNames(const char* a, const char* b)
{
	while (*a != 0 && *a == *b) {
		a++;
		b++;
	}
	return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

const int NamedScriptCount = 83;

struct TScriptIndex {
	short Ids[NamedScriptCount];
};

constexpr TScriptIndex buildScriptIndex()
{
	TScriptIndex index{};
	int count = 0;
	for (int id = 0; id < ScriptCount; id++) {
		if (Scripts[id].Name != nullptr) {
			const short row = static_cast<short>(id);
			int j = count++;
			while (j > 0 && compareNames(Scripts[row].Name, Scripts[index.Ids[j - 1]].Name) < 0) {
				index.Ids[j] = index.Ids[j - 1];
				j--;
			}
			index.Ids[j] = row;
		}
	}
	return index;
}

constexpr TScriptIndex ScriptIndex = buildScriptIndex();

int findScript(const char* name)
{
	int low = 0;
	int high = NamedScriptCount;
	while (low < high) {
		const int middle = low + (high - low) / 2;
		if (std::strcmp(name, Scripts[ScriptIndex.Ids[middle]].Name) < 0) {
			high = middle;
		} else {
			low = middle + 1;
		}
	}
	if (low < NamedScriptCount && std::strcmp(name, Scripts[ScriptIndex.Ids[low]].Name) == 0) {
		return ScriptIndex.Ids[low];
	}
	if (low > 0 && std::strcmp(name, Scripts[ScriptIndex.Ids[low - 1]].Name) == 0) {
		return ScriptIndex.Ids[low - 1];
	}
	return -1;
}

const TUnicodeScriptInfo& checkedScript(int id)
{
	SCRIPTS_CHECK(IsKnownUnicodeScript(id));
	return Scripts[static_cast<ZObj::int16>(id)];
}

} // namespace

CLanguagesTables::~CLanguagesTables()
{
	for (int i = UCS_Count - 1; i >= 0; i--) {
		Sets[i].Empty();
	}
}

CLetterCaseSets::~CLetterCaseSets()
{
	for (ZObj::CUnicodeSet& set : Sets) {
		set.Empty();
	}
}

void BuildLanguagesTables(CLanguagesTables& tables)
{
	// The general categories, then the sets derived from them.
	for (ZObj::CUnicodeSet& set : tables.Sets) {
		set.Empty();
	}
	for (int category = UCS_Lu; category <= UCS_Cn; category++) {
		fillFromRanges(tables.Sets[category], CategoryRanges[category]);
	}
	ZObj::CUnicodeSet* s = tables.Sets;
	s[UCS_Assigned] = ~s[UCS_Cn];
	s[UCS_Graphic] = ~(s[UCS_Zs] | s[UCS_Zl] | s[UCS_Zp] | s[UCS_Cc] | s[UCS_Cf] | s[UCS_Cs] | s[UCS_Cn]);
	s[UCS_LettersNoModifier] = s[UCS_Lu] | s[UCS_Ll] | s[UCS_Lt] | s[UCS_Lo];
	s[UCS_NotCased] = ~(s[UCS_Lu] | s[UCS_Ll] | s[UCS_Lt]);
	s[UCS_Marks] = s[UCS_Mn] | s[UCS_Mc] | s[UCS_Me];
}

void BuildLetterCaseSets(CLetterCaseSets& sets)
{
	for (ZObj::CUnicodeSet& set : sets.Sets) {
		set.Empty();
	}
	for (int i = LCS_Uppercase; i <= LCS_Alphabetic; i++) {
		fillFromRanges(sets.Sets[i], LetterCaseRanges[i]);
	}
	for (std::size_t i = 0; i < sizeof(AlphabeticIdeographBits) * 8; i++) {
		if ((AlphabeticIdeographBits[i >> 3] >> (i & 7)) & 1) {
			sets.Sets[LCS_Alphabetic].Add(static_cast<wchar_t>(AlphabeticIdeographFirst + i));
		}
	}
}

int GetLetterCaseOf(const CLetterCaseSets& sets, wchar_t ch)
{
	if (sets.Sets[LCS_Lowercase].Has(ch)) {
		return 1;
	}
	if (sets.Sets[LCS_Uppercase].Has(ch)) {
		return 2;
	}
	return sets.Sets[LCS_Titlecase].Has(ch) ? 3 : 0;
}

int GetUnicodeScriptCount()
{
	return ScriptCount;
}

bool IsKnownUnicodeScript(int id)
{
	const int block = static_cast<ZObj::int16>(id);
	return block >= 0 && block < ScriptCount && Scripts[block].Name != nullptr;
}

bool IsKnownUnicodeScriptNameA(const char* name)
{
	return name != nullptr && findScript(name) >= 0;
}

bool IsKnownUnicodeScriptName(const wchar_t* name)
{
	SCRIPTS_CHECK(name != nullptr);
	return findScript(NameToNarrow(name, "UnicodeScripts").Ptr()) >= 0;
}

int GetUnicodeScriptByNameA(const char* name)
{
	SCRIPTS_CHECK(name != nullptr);
	const int id = findScript(name);
	SCRIPTS_CHECK(id >= 0);
	return id;
}

int GetUnicodeScriptByName(const wchar_t* name)
{
	SCRIPTS_CHECK(name != nullptr);
	return GetUnicodeScriptByNameA(NameToNarrow(name, "UnicodeScripts").Ptr());
}

const char* GetUnicodeScriptNameA(int id)
{
	return checkedScript(id).Name;
}

ZObj::CUnicodeString GetUnicodeScriptName(int id)
{
	const char* name = checkedScript(id).Name;
	return CodePageToWide(name, static_cast<int>(std::strlen(name)), NamesCodePage);
}

void GetUnicodeScriptRange(int id, ZObj::uint32& first, ZObj::uint32& last)
{
	const TUnicodeScriptInfo& script = checkedScript(id);
	first = script.First;
	last = script.Last;
}
