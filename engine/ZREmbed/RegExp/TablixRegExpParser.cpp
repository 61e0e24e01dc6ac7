#include "ZREmbed/RegExp/TablixRegExpParser.h"

#include "ZREmbed/RegExp/InternalFormat.h"
#include <ZeltObjects/Src/EngineMessages.h>

using ZObj::CUnicodeSet;
using ZObj::CUnicodeString;

CRegExpTerm* CTablixRegExpParser::ParseRepetition()
{
	CRegExpTermHolder term(ParseAtom());
	if (term == nullptr) {
		return nullptr;
	}
	int wraps = 0;
	for (;;) {
		skipSpaces();
		if (!at(L'{')) {
			return term.release();
		}
		int minimum;
		int maximum;
		ParseBracedInterval(L'-', minimum, maximum);
		countWrap(wraps);
		wrapInLoop(term, minimum, maximum);
	}
}

CRegExpTerm* CTablixRegExpParser::ParseAtom()
{
	skipSpaces();
	if (atEnd()) {
		return nullptr;
	}
	switch (current()) {
	case L')':
	case L'|':
		return nullptr;
	case L'(':
		return ParseGroup();
	case L'[':
		return ParseBracketSet();
	case L'"':
		return ParseQuotedString();
	case L'@':
		position++;
		return ParseScriptedAtom(L'"');
	case L'{':
		raise(ERR_REGEXP_REPETITION_EXPRESSION_NEEDS_ARGUMENT);
	case L'}':
		raise(ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER);
	case L']':
		raise(ERR_REGEXP_RIGHT_SQUARE_BRACKET_WITHOUT_LEFT);
	default:
		return ParseClassLetter();
	}
}

CRegExpTerm* CTablixRegExpParser::ParseClassLetter()
{
	const wchar_t letter = current();
	CRegExpTerm* term;
	switch (letter) {
	case L'*':
		term = new CCharacterSetRegExpTerm(CUnicodeSet(), true);
		break;
	case L'A':
		term = new CCharacterSetRegExpTerm(InternalFormat::GetUppercaseLetterSet(), false);
		break;
	case L'a':
		term = new CCharacterSetRegExpTerm(InternalFormat::GetLowercaseLetterSet(), false);
		break;
	case L'C':
		term = new CCharacterSetRegExpTerm(InternalFormat::GetLetterSet(), false);
		break;
	case L'N':
		term = new CCharacterSetRegExpTerm(*InternalFormat::FindNamedSet(L"Misc.EuropeanDigits"), false);
		break;
	case L'X':
		term = new CCharacterSetRegExpTerm(*InternalFormat::FindNamedSet(L"Misc.EuropeanDigitsAndLetters"), false);
		break;
	default:
		raise(ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER);
	}
	position++;
	return term;
}

CRegExpTerm* CTablixRegExpParser::ParseQuotedString()
{
	const CUnicodeString characters = ReadQuotedString();
	CRegExpTermHolder concatenation(new CConcatenationRegExpTerm());
	for (int i = 0; i < characters.Length(); i++) {
		concatenation->AddChild(newCharacterTerm(characters[i]));
	}
	return concatenation.release();
}

CUnicodeString CTablixRegExpParser::ReadQuotedString()
{
	position++;
	const int first = position;
	CUnicodeString characters;
	for (;;) {
		if (atEnd()) {
			raiseAt(ERR_REGEXP_LEFT_QUOTATION_WITHOUT_RIGHT, first);
		}
		if (current() == L'"') {
			position++;
			return characters;
		}
		characters.Append(ReadCharacter(false));
	}
}
