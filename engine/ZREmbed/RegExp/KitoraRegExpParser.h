#pragma once
// The "Kitora" syntax (type 3), in which field patterns are written: a conventional notation with literal
// characters, "." for any character, bracketed sets, groups, alternation, the quantifiers "*", "+", "?"
// and "{n,m}", control and code escapes (\a \e \f \n \r \t, \0ooo, \uXXXX, \xXXXXXX) and the class
// escapes \d \D \h \H \s \S \v \V \w \W \R. No anchors, back-references or group modifiers; quantifiers do
// not stack; whitespace is skipped before every token.

#include "ZREmbed/RegExp/ZeltReaderRegExpParser.h"

class CKitoraRegExpParser : public CZeltReaderRegExpParser {
public:
	CKitoraRegExpParser(const ZObj::CUnicodeString& expression, int option)
		: CZeltReaderRegExpParser(expression, option)
	{
	}

protected:
	CRegExpTerm* ParseConcatenation() override;
	CRegExpTerm* ParseAtom() override;
	void RefuseRemainder() override;

private:
	CRegExpTerm* ParseKitoraGroup();
	// Wraps the term in the quantifier that follows, if any.
	CRegExpTerm* ApplyQuantifier(CRegExpTermHolder& term);
	CRegExpTerm* ParseLiteralRun();
	// False (nothing consumed) when no literal starts here.
	bool ReadLiteralCharacter(wchar_t& ch);
	wchar_t ReadCode(int maxDigits, int radix);
	CRegExpTerm* ParseClassEscape();
	CRegExpTerm* ParseKitoraBracketSet();
	void ParseKitoraSetItem(ZObj::CUnicodeSet& set, int setStart);
	// A set member: a literal, or a special character taken as itself.
	wchar_t ReadSetCharacter();
};
