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
	{}

protected:
	// An atom with the quantifier that follows it, if any.
	CRegExpTerm* ParseRepetition() override;
	CRegExpTerm* ParseAtom() override;
	void RefuseRemainder() override;
	// A literal, or a special character taken as itself.
	wchar_t ReadSetCharacter() override;

private:
	CRegExpTerm* ParseKitoraGroup();
	// Wraps the term in the quantifier that follows, if any.
	CRegExpTerm* ApplyQuantifier(CRegExpTermHolder& term);
	CRegExpTerm* ParseLiteralRun();
	// False (nothing consumed) when no literal starts here.
	bool ReadLiteralCharacter(wchar_t& ch);
	CRegExpTerm* ParseClassEscape();
};
