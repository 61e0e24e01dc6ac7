#include "ZREmbed/RegExp/KitoraRegExpParser.h"

#include "ZREmbed/RegExp/InternalFormat.h"
#include <ZeltObjects/Src/EngineMessages.h>

#include <cwctype>

using ZObj::CUnicodeSet;
using ZObj::CUnicodeString;

namespace {

// Characters that are no literal where an atom or a set item is expected.
bool isSpecial(wchar_t ch)
{
	switch (ch) {
	case L'$':
	case L'(':
	case L')':
	case L'*':
	case L'+':
	case L'.':
	case L'?':
	case L'[':
	case L'^':
	case L'{':
	case L'|':
	case L'}':
	case 0:
		return true;
	default:
		return false;
	}
}

// Characters that a backslash turns into themselves.
bool isEscapedSelf(wchar_t ch)
{
	return ch == L'-' || ch == L'\\' || (ch != 0 && isSpecial(ch));
}

const wchar_t CarriageReturn = 0x0D;
const wchar_t LineFeed = 0x0A;

} // namespace

void CKitoraRegExpParser::RefuseRemainder()
{
	// A quantifier or an anchor where no atom can start.
	if (current() == L'*' || current() == L'+' || current() == L'?') {
		raise(ERR_REGEXP_LOOP_QUALIFIER_NEEDS_ARGUMENT);
	}
	raise(ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER);
}

CRegExpTerm* CKitoraRegExpParser::ParseRepetition()
{
	CRegExpTermHolder atom(ParseAtom());
	if (atom == nullptr) {
		return nullptr;
	}
	ApplyQuantifier(atom);
	return atom.release();
}

CRegExpTerm* CKitoraRegExpParser::ParseAtom()
{
	if (CRegExpTerm* run = ParseLiteralRun()) {
		return run;
	}
	skipSpaces();
	if (atEnd()) {
		return nullptr;
	}
	switch (current()) {
	case L'[':
		return ParseBracketSet(true);
	case L'\\':
		return ParseClassEscape();
	case L'(':
		return ParseKitoraGroup();
	case L'.':
		position++;
		return new CCharacterSetRegExpTerm(CUnicodeSet(), true);
	case L'{':
		raise(ERR_REGEXP_REPETITION_EXPRESSION_NEEDS_ARGUMENT);
	case L'}':
		raise(ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER);
	default:
		return nullptr;
	}
}

CRegExpTerm* CKitoraRegExpParser::ParseKitoraGroup()
{
	const int open = tokenStart;
	position++;
	skipSpaces();
	if (at(L'?')) {
		raiseAt(ERR_REGEXP_INVALID_SUBEXPRESSION, open);
	}
	CRegExpTermHolder group(ParseAlternation());
	skipSpaces();
	if (!at(L')')) {
		raiseAt(ERR_REGEXP_LEFT_ROUND_BRACKET_WITHOUT_RIGHT, open);
	}
	position++;
	return group.release();
}

CRegExpTerm* CKitoraRegExpParser::ApplyQuantifier(CRegExpTermHolder& term)
{
	skipSpaces();
	if (at(L'{')) {
		int minimum;
		int maximum;
		ParseBracedInterval(L',', minimum, maximum);
		wrapInLoop(term, minimum, maximum);
	} else if (at(L'+')) {
		position++;
		wrapInLoop(term, 1, RegExpUnboundedLoop);
	} else if (at(L'*')) {
		position++;
		wrapInLoop(term, 0, RegExpUnboundedLoop);
	} else if (at(L'?')) {
		position++;
		wrapInLoop(term, 0, 1);
	} else {
		return term.get();
	}
	skipSpaces();
	if (at(L'*') || at(L'+') || at(L'?') || at(L'{')) {
		raise(ERR_REGEXP_INVALID_REPETITION_INTERVAL);
	}
	return term.get();
}

CRegExpTerm* CKitoraRegExpParser::ParseLiteralRun()
{
	wchar_t ch;
	if (!ReadLiteralCharacter(ch)) {
		return nullptr;
	}
	CRegExpTermHolder run(new CConcatenationRegExpTerm());
	CRegExpTermHolder last(newCharacterTerm(ch));
	while (ReadLiteralCharacter(ch)) {
		run->AddChild(last.release());
		last.reset(newCharacterTerm(ch));
	}
	ApplyQuantifier(last);
	run->AddChild(last.release());
	return run.release();
}

bool CKitoraRegExpParser::ReadLiteralCharacter(wchar_t& ch)
{
	skipSpaces();
	if (atEnd() || isSpecial(current())) {
		return false;
	}
	const int start = position;
	if (current() != L'\\') {
		ch = text[position++];
		return true;
	}
	position++;
	if (atEnd()) {
		position = start;
		return false;
	}
	const wchar_t escaped = current();
	if (isEscapedSelf(escaped)) {
		position++;
		ch = escaped;
		return true;
	}
	switch (escaped) {
	case L'a':
		ch = 0x07;
		break;
	case L'e':
		ch = 0x1B;
		break;
	case L'f':
		ch = 0x0C;
		break;
	case L'n':
		ch = LineFeed;
		break;
	case L'r':
		ch = CarriageReturn;
		break;
	case L't':
		ch = 0x09;
		break;
	case L'0':
		position++;
		ch = ReadCode(3, 8);
		return true;
	case L'u':
		position++;
		ch = ReadCode(4, 16);
		return true;
	case L'x':
		position++;
		ch = ReadCode(6, 16);
		return true;
	default:
		position = start;
		return false;
	}
	position++;
	return true;
}

CRegExpTerm* CKitoraRegExpParser::ParseClassEscape()
{
	position++;
	skipSpaces();
	const wchar_t letter = atEnd() ? 0 : current();
	const CUnicodeSet* set = nullptr;
	switch (letter) {
	case L'd':
	case L'D':
		set = &InternalFormat::GetDecimalDigitSet();
		break;
	case L'w':
	case L'W':
		set = &InternalFormat::GetWordCharacterSet();
		break;
	case L's':
	case L'S':
		set = &InternalFormat::GetSpaceSet();
		break;
	case L'h':
	case L'H':
		set = &InternalFormat::GetHorizontalSpaceSet();
		break;
	case L'v':
	case L'V':
		set = &InternalFormat::GetVerticalSpaceSet();
		break;
	case L'R':
		break;
	default:
		raise(ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER);
	}
	position++;
	if (set != nullptr) {
		return new CCharacterSetRegExpTerm(*set, std::iswupper(static_cast<wint_t>(letter)) != 0);
	}
	// \R: a CR LF pair, or one vertical space character.
	CRegExpTermHolder alternation(new CAlternationRegExpTerm());
	CRegExpTermHolder pair(new CConcatenationRegExpTerm());
	pair->AddChild(newCharacterTerm(CarriageReturn));
	pair->AddChild(newCharacterTerm(LineFeed));
	alternation->AddChild(pair.release());
	alternation->AddChild(new CCharacterSetRegExpTerm(InternalFormat::GetVerticalSpaceSet(), false));
	return alternation.release();
}

wchar_t CKitoraRegExpParser::ReadSetCharacter()
{
	wchar_t ch;
	if (ReadLiteralCharacter(ch)) {
		return ch;
	}
	// A special character stands for itself inside a set; an escape that is no literal (a class escape
	// such as \d, or \]) has no meaning here and is refused at the escaped character.
	if (current() == L'\\') {
		tokenStart = position + 1;
		raise(ERR_REGEXP_UNKNOWN_SPECIAL_CHARACTER);
	}
	return text[position++];
}
