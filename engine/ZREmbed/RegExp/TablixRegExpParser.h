#pragma once
// The "Tablix" syntax (type 2): form-field masks. Literal text is always quoted ("abc"); unquoted letters
// name classes: "*" any character, "A" an uppercase letter, "a" a lowercase letter, "C" any letter, "N" a
// European digit, "X" a European digit or letter. Repetition is an interval in braces after an atom
// ("N{3}", "A{1-2}", "a{0-}", "X{-4}", "*{-}"). Groups, alternation, sets, escapes and the "@^" / "@_"
// markers are those of the "ZeltReader" syntax; a dictionary reference would be "@" and a quote.

#include "ZREmbed/RegExp/ZeltReaderRegExpParser.h"

class CTablixRegExpParser : public CZeltReaderRegExpParser {
public:
	CTablixRegExpParser(const ZObj::CUnicodeString& expression, int option)
		: CZeltReaderRegExpParser(expression, option)
	{}

protected:
	CRegExpTerm* ParseRepetition() override;
	CRegExpTerm* ParseAtom() override;

private:
	CRegExpTerm* ParseClassLetter();
	CRegExpTerm* ParseQuotedString();
	ZObj::CUnicodeString ReadQuotedString();
};
