#pragma once
// Unicode tables: the general-category sets of Unicode 5.0.0 with five derived sets, the letter-case sets,
// and the named table of Unicode blocks. All sets cover U+0000..U+FFFF; characters above never belong.
//
// The category and letter-case sets are built by the language information module and live while its
// tables are ready; the regular-expression engine builds its own CLanguagesTables with the same builder.
// The block table is static and usable at any time.

#include <ZObj/UnicodeSet.h>

// Indexes of CLanguagesTables::Sets.
enum TUnicodeCategorySet {
	UCS_Lu,
	UCS_Ll,
	UCS_Lt,
	UCS_Lm,
	UCS_Lo,
	UCS_Mn,
	UCS_Mc,
	UCS_Me,
	UCS_Nd,
	UCS_Nl,
	UCS_No,
	UCS_Pc,
	UCS_Pd,
	UCS_Ps,
	UCS_Pe,
	UCS_Pi,
	UCS_Pf,
	UCS_Po,
	UCS_Sm,
	UCS_Sc,
	UCS_Sk,
	UCS_So,
	UCS_Zs,
	UCS_Zl,
	UCS_Zp,
	UCS_Cc,
	UCS_Cf,
	UCS_Cs,
	UCS_Co,
	UCS_Cn,
	UCS_Assigned,		   // complement of Cn
	UCS_Graphic,		   // complement of separators, controls, format, surrogates and unassigned
	UCS_LettersNoModifier, // Lu | Ll | Lt | Lo
	UCS_NotCased,		   // complement of Lu | Ll | Lt
	UCS_Marks,			   // Mn | Mc | Me
	UCS_Count
};

class CLanguagesTables {
public:
	CLanguagesTables() = default;
	// Frees the pages of every set, last set first.
	~CLanguagesTables();
	CLanguagesTables(const CLanguagesTables&) = delete;
	CLanguagesTables& operator=(const CLanguagesTables&) = delete;

	ZObj::CUnicodeSet Sets[UCS_Count];
};

enum TLetterCaseSet { LCS_Uppercase, LCS_Lowercase, LCS_Titlecase, LCS_Alphabetic, LCS_Empty, LCS_Count };

class CLetterCaseSets {
public:
	CLetterCaseSets() = default;
	~CLetterCaseSets();
	CLetterCaseSets(const CLetterCaseSets&) = delete;
	CLetterCaseSets& operator=(const CLetterCaseSets&) = delete;

	ZObj::CUnicodeSet Sets[LCS_Count];
};

void BuildLanguagesTables(CLanguagesTables& tables);
void BuildLetterCaseSets(CLetterCaseSets& sets);
// 1 lowercase, 2 uppercase, 3 titlecase, 0 none, from built letter-case sets.
int GetLetterCaseOf(const CLetterCaseSets& sets, wchar_t ch);

// Unicode blocks (block ids 0..87; rows 0, 75, 76, 77 and 86 are unnamed).
int GetUnicodeScriptCount();
bool IsKnownUnicodeScript(int id);
bool IsKnownUnicodeScriptNameA(const char* name);
bool IsKnownUnicodeScriptName(const wchar_t* name);
int GetUnicodeScriptByNameA(const char* name);
int GetUnicodeScriptByName(const wchar_t* name);
const char* GetUnicodeScriptNameA(int id);
ZObj::CUnicodeString GetUnicodeScriptName(int id);
void GetUnicodeScriptRange(int id, ZObj::uint32& first, ZObj::uint32& last);
