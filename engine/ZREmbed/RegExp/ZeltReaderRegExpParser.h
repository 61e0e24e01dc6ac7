#pragma once
// The "ZeltReader" syntax (type 1): a compact notation for field masks. Literal characters, groups "( )",
// alternation "|", bracketed sets "[ ]" with ranges and "^", "." for any character, postfix "*" and "+",
// "@^" superscript and "@_" subscript markers, and backslash escapes ("\s" a space, "\uXXXX" a code).
// Whitespace is skipped everywhere, inside sets too.
//
// The class also holds what the other two dialects share with it: alternation, groups, sets, escapes,
// scripted atoms and repetition intervals.

#include "ZREmbed/RegExp/InternalRegExpParser.h"

#include <ZObj/UnicodeSet.h>

class CZeltReaderRegExpParser : public CRegExpParser {
public:
	CZeltReaderRegExpParser(const ZObj::CUnicodeString& expression, int option);

	CRegExpTerm* Parse() override;

protected:
	// The whole expression: an alternation up to the end.
	CRegExpTerm* ParseExpression();
	CRegExpTerm* ParseAlternation();
	virtual CRegExpTerm* ParseConcatenation();
	virtual CRegExpTerm* ParseRepetition();
	// Null when no atom starts here.
	virtual CRegExpTerm* ParseAtom();
	// What is left after the top-level alternation that is not a stray ")".
	virtual void RefuseRemainder();

	// "(" alternation ")"; the group yields the alternation's own term.
	CRegExpTerm* ParseGroup();
	// "[" set "]"; with `leadingDashIsMember` a "-" right after the opening (and "^") is a member.
	CRegExpTerm* ParseBracketSet(bool leadingDashIsMember = false);
	// A member or a range "low-high".
	void ParseSetItem(ZObj::CUnicodeSet& set, int setStart);
	// One character of a set item, after whitespace was skipped.
	virtual wchar_t ReadSetCharacter();
	// After "@": "^" or "_" and one atom; `dictionaryMarker` is the character that would open a
	// dictionary reference, which no syntax allows.
	CRegExpTerm* ParseScriptedAtom(wchar_t dictionaryMarker);
	wchar_t ReadCharacter(bool skipWhitespace);
	// Up to `maxDigits` digits of the radix: a code from 1 to the largest a set holds.
	wchar_t ReadCode(int maxDigits, int radix);
	// Decimal digits after optional whitespace; false when there is none.
	bool ReadNumber(int& value);
	// "n", "n<sep>m", "n<sep>", "<sep>m", "<sep>" with whitespace between the parts.
	void ParseRepetitionInterval(wchar_t separator, int& minimum, int& maximum);
	// The same interval between "{" (the current character) and "}".
	void ParseBracedInterval(wchar_t separator, int& minimum, int& maximum);
	// Counts one more loop around the same atom; refuses chains that no tree may hold.
	void countWrap(int& wraps);
};
