#include "LetterCodes.h"

#include "LetterLanguages.h"

#include <ZObj/Exceptions.h>

using ZObj::uint16;
using ZObj::uint32;

namespace {

struct TLetterRun {
	short FirstCode;
	short Count;
	uint16 FirstChar; // 0: a run of vacant codes
};

struct TLetterPair {
	short From;
	short To;
};

#include "LetterCodeTables.inc"

// The Unicode -> letter-code index covers U+0000..U+FFFF in blocks of 64 characters; only these many
// blocks hold codes.
const int UnicodeBlockCount = 1024;
const int UsedBlockCount = 34;
const int BlockSize = 64;
const unsigned char NoBlock = 255;
const int LetterSetWords = 25;

// Code sets that the case rules and letter tests share.
const int CapitalSigma = 547;
const int FinalSigma = 628;
const int LatinCapitalI = 43;
const int LatinSmallI = 74;
const int CapitalIWithDot = 410;
const int SmallDotlessI = 411;
const int CyrillicCapitalByelorussianI = 123;

enum TCaseRuleSet { CRS_Default, CRS_Turkish, CRS_Caucasian, CRS_Count };

struct TSetWords {
	uint32 Words[LetterSetWords];
};

struct TLetterTables {
	uint16 Chars[LetterCodeCount];
	unsigned char Attributes[LetterCodeCount];
	unsigned char BlockIndex[UnicodeBlockCount];
	TLetter Blocks[UsedBlockCount][BlockSize];
	// Per rule set: the upper-case map, the lower-case map of contexts 0 and 1, of contexts 2 and 3.
	TLetter Upper[CRS_Count][LetterCodeCount];
	TLetter Lower[CRS_Count][LetterCodeCount];
	TLetter LowerAtEnd[CRS_Count][LetterCodeCount];
	TSetWords Emergency;
	TSetWords UpperSet;
	TSetWords LowerSet;
	TSetWords Letters;
	TSetWords Valid;
	TSetWords Digits;
};

constexpr void setBit(TSetWords& set, int code)
{
	set.Words[code >> 5] |= uint32(1) << (code & 31);
}

constexpr bool isHebrewLetter(int code)
{
	return code >= 750 && code <= 779;
}

constexpr TLetterTables buildTables()
{
	TLetterTables t{};
	for (const TLetterRun& run : LetterRuns) {
		for (int k = 0; k < run.Count; k++) {
			t.Chars[run.FirstCode + k] = run.FirstChar == 0 ? 0 : static_cast<uint16>(run.FirstChar + k);
		}
	}
	for (int c = 0; c < LetterCodeCount; c++) {
		t.Attributes[c] = static_cast<unsigned char>(LetterCaseAttributes[c] - '0');
	}

	// Two-level index: the blocks that hold codes are numbered in ascending order.
	bool used[UnicodeBlockCount] = {};
	for (int c = 1; c < LetterCodeCount; c++) {
		if (t.Chars[c] != 0) {
			used[t.Chars[c] >> 6] = true;
		}
	}
	used[0] = true;
	int next = 0;
	for (int b = 0; b < UnicodeBlockCount; b++) {
		t.BlockIndex[b] = used[b] ? static_cast<unsigned char>(next++) : NoBlock;
	}
	for (int c = 1; c < LetterCodeCount; c++) {
		const uint16 ch = t.Chars[c];
		if (ch != 0) {
			t.Blocks[t.BlockIndex[ch >> 6]][ch & (BlockSize - 1)] = static_cast<TLetter>(c);
		}
	}

	// Default rules: vacant codes map to 0, everything else to itself unless a pair says otherwise.
	for (int c = 0; c < LetterCodeCount; c++) {
		const TLetter self = t.Chars[c] == 0 ? 0 : static_cast<TLetter>(c);
		t.Upper[CRS_Default][c] = self;
		t.Lower[CRS_Default][c] = self;
	}
	for (const TLetterPair& pair : UpperCasePairs) {
		t.Upper[CRS_Default][pair.From] = pair.To;
	}
	for (const TLetterPair& pair : LowerCasePairs) {
		t.Lower[CRS_Default][pair.From] = pair.To;
	}
	for (int c = 0; c < LetterCodeCount; c++) {
		t.LowerAtEnd[CRS_Default][c] = t.Lower[CRS_Default][c];
	}
	t.LowerAtEnd[CRS_Default][CapitalSigma] = FinalSigma;
	for (int set = CRS_Turkish; set < CRS_Count; set++) {
		for (int c = 0; c < LetterCodeCount; c++) {
			t.Upper[set][c] = t.Upper[CRS_Default][c];
			t.Lower[set][c] = t.Lower[CRS_Default][c];
			t.LowerAtEnd[set][c] = t.LowerAtEnd[CRS_Default][c];
		}
	}
	t.Upper[CRS_Turkish][LatinSmallI] = CapitalIWithDot;
	t.Lower[CRS_Turkish][LatinCapitalI] = SmallDotlessI;
	t.LowerAtEnd[CRS_Turkish][LatinCapitalI] = SmallDotlessI;
	t.Lower[CRS_Caucasian][CyrillicCapitalByelorussianI] = CyrillicCapitalByelorussianI;
	t.LowerAtEnd[CRS_Caucasian][CyrillicCapitalByelorussianI] = CyrillicCapitalByelorussianI;

	// Letters 2, 82, 87, 88, 125, 127, 148, 158, 209, 211 and 388 are outside the emergency repertoire.
	const int notEmergency[] = {2, 82, 87, 88, 125, 127, 148, 158, 209, 211, 388};
	for (int c = 1; c <= LastEmergencyLetterCode; c++) {
		bool excluded = false;
		for (int x : notEmergency) {
			excluded = excluded || x == c;
		}
		if (!excluded) {
			setBit(t.Emergency, c);
		}
	}
	for (int c = 0; c < LetterCodeCount; c++) {
		if (t.Attributes[c] == LCA_Upper) {
			setBit(t.UpperSet, c);
		}
		if (t.Attributes[c] == LCA_Lower) {
			setBit(t.LowerSet, c);
		}
		if (t.Attributes[c] != LCA_Caseless || isHebrewLetter(c)) {
			setBit(t.Letters, c);
		}
		if (t.Chars[c] != 0) {
			setBit(t.Valid, c);
		}
	}
	for (int c = 18; c <= 27; c++) {
		setBit(t.Digits, c);
	}
	return t;
}

constexpr TLetterTables Tables = buildTables();

static_assert(sizeof(LetterCaseAttributes) == LetterCodeCount + 1, "one case attribute per letter code");
static_assert(Tables.BlockIndex[0x3FF & (0x05F4 >> 6)] != NoBlock, "Hebrew block indexed");

constexpr int countUsedBlocks()
{
	int count = 0;
	for (unsigned char index : Tables.BlockIndex) {
		count += index != NoBlock ? 1 : 0;
	}
	return count;
}
static_assert(countUsedBlocks() == UsedBlockCount, "the letter codes fill 34 blocks of 64 characters");

// The shared sets view words of their own; the layout has a writable pointer, so the words are variables,
// constant-initialised from the tables (no code runs to fill them).
TSetWords EmergencyWords = Tables.Emergency;
TSetWords UpperWords = Tables.UpperSet;
TSetWords LowerWords = Tables.LowerSet;
TSetWords LetterWords = Tables.Letters;
TSetWords ValidWords = Tables.Valid;
TSetWords DigitWords = Tables.Digits;

// The language table gives each letter-code language one of the three rule sets.
int caseRuleSetOf(int language)
{
	switch (language) {
	case 66:
		return CRS_Turkish;
	case 124:
	case 129:
		return CRS_Caucasian;
	default:
		return CRS_Default;
	}
}

// Checks the preconditions shared by the case operations and returns the rule set.
int checkedRuleSet(int code, int language, int context)
{
	ZOBJ_ASSERT(code >= 0 && code < LetterCodeCount);
	ZOBJ_ASSERT(context >= 0 && context <= 3);
	ZOBJ_ASSERT(HasLetterCaseRules(language));
	return caseRuleSetOf(language);
}

} // namespace

const CDynamicBitSet EmergencyLetterSet = {EmergencyWords.Words, 688, 22};
const CDynamicBitSet UpperCaseLetterSet = {UpperWords.Words, LetterCodeCount, 22};
const CDynamicBitSet LowerCaseLetterSet = {LowerWords.Words, LetterCodeCount, 24};
const CDynamicBitSet LetterSet = {LetterWords.Words, LetterCodeCount, 25};
const CDynamicBitSet ValidLetterSet = {ValidWords.Words, LetterCodeCount, 25};
const CDynamicBitSet DigitLetterSet = {DigitWords.Words, LetterCodeCount, 1};

uint32 LetterCodeToUnicode(int code)
{
	// Codes come from data; one outside the table has no character rather than reading past it.
	if (code < 0 || code >= LetterCodeCount) {
		return 0;
	}
	return Tables.Chars[code];
}

TLetter UnicodeToLetterCode(uint32 ch)
{
	if (ch > 0xFFFF) {
		return 0;
	}
	const unsigned char block = Tables.BlockIndex[(ch >> 6) & 0x3FF];
	return block == NoBlock ? 0 : Tables.Blocks[block][ch & (BlockSize - 1)];
}

void LetterCodesToUnicode(const TLetter* codes, uint32* chars, int count)
{
	ZOBJ_ASSERT(codes != nullptr && chars != nullptr && count >= 0);
	for (int i = 0; i < count; i++) {
		chars[i] = LetterCodeToUnicode(codes[i]);
	}
}

bool UnicodeToLetterCodes(const uint32* chars, TLetter* codes, int count)
{
	ZOBJ_ASSERT(chars != nullptr && codes != nullptr && count >= 0);
	bool all = true;
	for (int i = 0; i < count; i++) {
		codes[i] = UnicodeToLetterCode(chars[i]);
		all = all && (codes[i] != 0 || chars[i] == 0);
	}
	return all;
}

bool IsValidLetterCode(int code)
{
	return code >= 0 && code < LetterCodeCount && Tables.Chars[code] != 0;
}

int GetLetterCaseAttribute(int code)
{
	ZOBJ_ASSERT(code >= 0 && code < LetterCodeCount);
	return Tables.Attributes[code];
}

bool IsBasicLetterCode(int code)
{
	return static_cast<uint16>(code) <= LastBasicLetterCode;
}

bool IsEmergencyLetter(int code)
{
	return static_cast<uint16>(code) <= LastEmergencyLetterCode && EmergencyLetterSet.Has(code);
}

int GetLetterCaseContext(int previous, int next)
{
	return (LetterSet.Has(previous) ? 1 : 0) + (LetterSet.Has(next) ? 0 : 2);
}

TLetter LetterToUpperCase(int code, int language, int context)
{
	return Tables.Upper[checkedRuleSet(code, language, context)][code];
}

TLetter LetterToLowerCase(int code, int language, int context)
{
	const int set = checkedRuleSet(code, language, context);
	return context >= 2 ? Tables.LowerAtEnd[set][code] : Tables.Lower[set][code];
}

bool Grinfo::AreGraphemesRelated(int a, int b, int language, int context)
{
	if (a == b) {
		return true;
	}
	ZOBJ_ASSERT(b >= 0 && b < LetterCodeCount);
	return LetterToLowerCase(a, language, context) == b || LetterToLowerCase(b, language, context) == a ||
		   LetterToUpperCase(a, language, context) == b || LetterToUpperCase(b, language, context) == a;
}
