#pragma once
// The engine's 16-bit letter codes: one fixed numbering of 785 codes over every character the European
// line recognizer produces, with case attributes, the shared letter sets and the case rules of the
// letter-code languages. The numbering is a data format (recognition patterns and language descriptors
// store letter sets over it), so it never changes.
//
// All operations are constant-time lookups in constant tables; none allocates.

#include <ZObj/Types.h>

typedef ZObj::int16 TLetter;

// Number of letter codes (0 to 784).
const int LetterCodeCount = 785;
// Codes 0 to this value are the basic repertoire.
const int LastBasicLetterCode = 291;
// Codes above this value are never in the emergency repertoire.
const int LastEmergencyLetterCode = 687;

enum TLetterCaseAttribute { LCA_Caseless = 0, LCA_Lower = 1, LCA_Upper = 2 };

// A bit set over letter codes in the engine's shared layout: a view of 32-bit words; codes whose word lies
// beyond the word count, and negative codes, are never members.
struct CDynamicBitSet {
	ZObj::uint32* Words;
	ZObj::uint16 BitCount;
	ZObj::uint16 WordCount;

	bool Has(int code) const
	{
		const unsigned word = static_cast<unsigned>(code) >> 5;
		return word < WordCount && (Words[word] >> (code & 31) & 1) != 0;
	}
};

extern const CDynamicBitSet EmergencyLetterSet;
extern const CDynamicBitSet UpperCaseLetterSet;
extern const CDynamicBitSet LowerCaseLetterSet;
extern const CDynamicBitSet LetterSet;
extern const CDynamicBitSet ValidLetterSet;
extern const CDynamicBitSet DigitLetterSet;

// The character of a code; the code must be 0 to 784 (not tested).
ZObj::uint32 LetterCodeToUnicode(int code);
// The code of a character; 0 when it has none (characters above U+FFFF never have one).
TLetter UnicodeToLetterCode(ZObj::uint32 ch);
void LetterCodesToUnicode(const TLetter* codes, ZObj::uint32* chars, int count);
// False when at least one character had no code (it becomes 0; the others are still converted).
bool UnicodeToLetterCodes(const ZObj::uint32* chars, TLetter* codes, int count);

bool IsValidLetterCode(int code);
int GetLetterCaseAttribute(int code);
bool IsBasicLetterCode(int code);
bool IsEmergencyLetter(int code);

// Context of a letter for the case rules: 1 when the previous code is a letter, plus 2 when the next code
// is not a letter.
int GetLetterCaseContext(int previous, int next);
// Case conversion under the rules of a letter-code language (not 0 or 125) in a context 0 to 3.
TLetter LetterToUpperCase(int code, int language, int context);
TLetter LetterToLowerCase(int code, int language, int context);

namespace Grinfo {

// True when the codes are equal or one is the other's upper or lower case under the language's rules.
bool AreGraphemesRelated(int a, int b, int language, int context);

} // namespace Grinfo
