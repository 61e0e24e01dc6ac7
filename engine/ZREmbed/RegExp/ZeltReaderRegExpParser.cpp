#include "ZREmbed/RegExp/ZeltReaderRegExpParser.h"

#include "ZREmbed/RegExp/InternalFormat.h"
#include <ZeltObjects/Src/EngineMessages.h>

#include <cwctype>
#include <utility>
#include <vector>

using ZObj::CUnicodeSet;
using ZObj::CUnicodeString;

namespace {

// Sets hold the Basic Multilingual Plane only; larger codes are refused.
const unsigned LargestCode = 0xFFFF;

} // namespace

CZeltReaderRegExpParser::CZeltReaderRegExpParser(const CUnicodeString& expression, int option)
	: CRegExpParser(expression, option)
{
	stopAtNullCharacter();
}

CRegExpTerm* CZeltReaderRegExpParser::Parse()
{
	return ParseExpression();
}

CRegExpTerm* CZeltReaderRegExpParser::ParseExpression()
{
	CRegExpTermHolder root(ParseAlternation());
	skipSpaces();
	if (atEnd()) {
		return root.release();
	}
	if (current() == L')') {
		raise(ERR_REGEXP_RIGHT_ROUND_BRACKET_WITHOUT_LEFT);
	}
	RefuseRemainder();
	ZOBJ_INTERNAL_ERROR_TEXT(L"expression text left unparsed", 0);
}

void CZeltReaderRegExpParser::RefuseRemainder()
{
	// Every other character starts an atom or raises where the atom is expected.
	ZOBJ_INTERNAL_ERROR_TEXT(L"unreachable: every other character starts an atom or raises where the atom is expected",
							 0);
}

CRegExpTerm* CZeltReaderRegExpParser::ParseAlternation()
{
	enterNesting();
	CRegExpTermHolder alternation(new CAlternationRegExpTerm());
	for (;;) {
		alternation->AddChild(ParseConcatenation());
		skipSpaces();
		if (!at(L'|')) {
			break;
		}
		position++;
	}
	leaveNesting();
	return unwrapSingleChild(alternation.release());
}

CRegExpTerm* CZeltReaderRegExpParser::ParseConcatenation()
{
	CRegExpTermHolder concatenation(new CConcatenationRegExpTerm());
	while (CRegExpTerm* term = ParseRepetition()) {
		concatenation->AddChild(term);
	}
	return unwrapSingleChild(concatenation.release());
}

void CZeltReaderRegExpParser::countWrap(int& wraps)
{
	// A chain longer than the deepest tree allowed would be refused after parsing anyway; stopping here
	// keeps the tree (and its recursive destruction) shallow.
	if (++wraps > RegExpMaxNesting) {
		raise(ERR_REGEXP_EXPRESSION_TOO_COMPLEX);
	}
}

CRegExpTerm* CZeltReaderRegExpParser::ParseRepetition()
{
	CRegExpTermHolder term(ParseAtom());
	if (term == nullptr) {
		return nullptr;
	}
	int wraps = 0;
	for (;;) {
		skipSpaces();
		if (at(L'*')) {
			position++;
			countWrap(wraps);
			wrapInLoop(term, 0, RegExpUnboundedLoop);
		} else if (at(L'+')) {
			position++;
			countWrap(wraps);
			wrapInLoop(term, 1, RegExpUnboundedLoop);
		} else {
			return term.release();
		}
	}
}

CRegExpTerm* CZeltReaderRegExpParser::ParseAtom()
{
	skipSpaces();
	if (atEnd()) {
		return nullptr;
	}
	switch (current()) {
	case L')':
	case L'|':
		return nullptr;
	case L'*':
	case L'+':
		raise(ERR_REGEXP_LOOP_QUALIFIER_NEEDS_ARGUMENT);
	case L']':
		raise(ERR_REGEXP_RIGHT_SQUARE_BRACKET_WITHOUT_LEFT);
	case L'(':
		return ParseGroup();
	case L'.':
		position++;
		return new CCharacterSetRegExpTerm(CUnicodeSet(), true);
	case L'[':
		return ParseBracketSet();
	case L'@':
		position++;
		return ParseScriptedAtom(L'(');
	default:
		return newCharacterTerm(ReadCharacter(true));
	}
}

CRegExpTerm* CZeltReaderRegExpParser::ParseGroup()
{
	const int open = tokenStart;
	position++;
	CRegExpTermHolder group(ParseAlternation());
	skipSpaces();
	if (!at(L')')) {
		raiseAt(ERR_REGEXP_LEFT_ROUND_BRACKET_WITHOUT_RIGHT, open);
	}
	position++;
	return group.release();
}

CRegExpTerm* CZeltReaderRegExpParser::ParseScriptedAtom(wchar_t dictionaryMarker)
{
	// A chain of markers ("@^@_x") is read in a loop: markers are no bracketed construct, so they leave the
	// group depth alone, and a chain longer than the deepest tree allowed is refused before it is built.
	std::vector<int> kinds;
	for (;;) {
		skipSpaces();
		if (at(L'^')) {
			kinds.push_back(RCK_Superscript);
		} else if (at(L'_')) {
			kinds.push_back(RCK_Subscript);
		} else if (at(dictionaryMarker)) {
			raise(ERR_REGEXP_DICTIONARY_REFERENCES_NOT_ALLOWED);
		} else {
			raise(ERR_REGEXP_INVALID_SUBEXPRESSION);
		}
		position++;
		if (static_cast<int>(kinds.size()) > RegExpMaxNesting) {
			raise(ERR_REGEXP_EXPRESSION_TOO_COMPLEX);
		}
		skipSpaces();
		if (!at(L'@')) {
			break;
		}
		position++;
	}
	CRegExpTermHolder term(ParseAtom());
	if (term == nullptr) {
		raise(ERR_REGEXP_INVALID_SUBEXPRESSION);
	}
	for (std::size_t i = kinds.size(); i-- > 0;) {
		CRegExpTerm* subexpression = new CSubexpressionRegExpTerm(kinds[i], term.get());
		term.release();
		term.reset(subexpression);
	}
	return term.release();
}

CRegExpTerm* CZeltReaderRegExpParser::ParseBracketSet(bool leadingDashIsMember)
{
	const int setStart = tokenStart;
	position++;
	skipSpaces();
	bool excluded = false;
	if (at(L'^')) {
		position++;
		excluded = true;
	}
	CUnicodeSet set;
	skipSpaces();
	if (leadingDashIsMember && at(L'-')) {
		position++;
		set.Add(L'-');
	}
	for (;;) {
		skipSpaces();
		if (at(L']')) {
			break;
		}
		ParseSetItem(set, setStart);
	}
	position++;
	return new CCharacterSetRegExpTerm(std::move(set), excluded);
}

void CZeltReaderRegExpParser::ParseSetItem(CUnicodeSet& set, int setStart)
{
	skipSpaces();
	if (atEnd() || current() == L'[') {
		raiseAt(ERR_REGEXP_LEFT_SQUARE_BRACKET_WITHOUT_RIGHT, setStart);
	}
	const wchar_t low = ReadSetCharacter();
	skipSpaces();
	if (atEnd() || current() == L'[') {
		raiseAt(ERR_REGEXP_LEFT_SQUARE_BRACKET_WITHOUT_RIGHT, setStart);
	}
	if (current() != L'-') {
		set.Add(low);
		return;
	}
	position++;
	skipSpaces();
	if (atEnd() || current() == L'-' || current() == L']' || current() == L'[') {
		raise(InternalFormat::MsgRightBoundaryOfRangeNotFound());
	}
	const int highStart = tokenStart;
	const wchar_t high = ReadSetCharacter();
	if (high < low) {
		raiseAt(InternalFormat::MsgLeftBoundaryOfRangeGreaterThenRight(), highStart);
	}
	set.AddRange(low, high);
}

wchar_t CZeltReaderRegExpParser::ReadSetCharacter()
{
	// A "-" where an item starts is a range without its left boundary.
	if (at(L'-')) {
		raise(ERR_REGEXP_LEFT_BOUNDARY_OF_RANGE_NOT_FOUND);
	}
	return ReadCharacter(true);
}

wchar_t CZeltReaderRegExpParser::ReadCharacter(bool skipWhitespace)
{
	if (skipWhitespace) {
		skipSpaces();
	}
	tokenStart = position;
	if (atEnd()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected: atEnd()", 0);
	}
	const wchar_t ch = text[position++];
	if (ch != L'\\') {
		return ch;
	}
	if (atEnd() || ZObj::IsSpace(current())) {
		raise(ERR_REGEXP_ESCAPE_MUST_BE_FOLLOWED_BY_CHARACTER);
	}
	const wchar_t escaped = text[position++];
	if (escaped == L's') {
		return L' ';
	}
	if (escaped == L'u') {
		return ReadCode(4, 16);
	}
	return escaped;
}

wchar_t CZeltReaderRegExpParser::ReadCode(int maxDigits, int radix)
{
	const int start = position;
	while (position < length && position - start < maxDigits && std::iswxdigit(static_cast<wint_t>(current()))) {
		position++;
	}
	unsigned value = 0;
	if (position == start || !CUnicodeString(text + start, position - start).Value(value, radix) || value == 0 ||
		value > LargestCode) {
		raiseAt(ERR_REGEXP_INVALID_CHARACTER_CODE, start);
	}
	return static_cast<wchar_t>(value);
}

bool CZeltReaderRegExpParser::ReadNumber(int& value)
{
	const int start = position;
	skipSpaces();
	const int first = position;
	while (position < length && std::iswdigit(static_cast<wint_t>(current()))) {
		position++;
	}
	if (position == first) {
		return false;
	}
	if (!CUnicodeString(text + first, position - first).Value(value, 10)) {
		raiseAt(ERR_REGEXP_REPETITION_EXPRESSION_INVALID_NUMBER, start);
	}
	return true;
}

void CZeltReaderRegExpParser::ParseRepetitionInterval(wchar_t separator, int& minimum, int& maximum)
{
	int first = 0;
	const bool hasFirst = ReadNumber(first);
	skipSpaces();
	if (!at(separator)) {
		if (!hasFirst) {
			raise(ERR_REGEXP_DIGIT_OR_MINUS_SIGN_EXPECTED);
		}
		minimum = first;
		maximum = first;
		return;
	}
	position++;
	minimum = hasFirst ? first : 0;
	int second = 0;
	if (!ReadNumber(second)) {
		maximum = RegExpUnboundedLoop;
		return;
	}
	if (second < minimum) {
		raiseAt(ERR_REGEXP_INVALID_REPETITION_INTERVAL, position);
	}
	maximum = second;
}

void CZeltReaderRegExpParser::ParseBracedInterval(wchar_t separator, int& minimum, int& maximum)
{
	position++;
	ParseRepetitionInterval(separator, minimum, maximum);
	skipSpaces();
	if (!at(L'}')) {
		raise(ERR_REGEXP_RIGHT_BRACE_EXPECTED);
	}
	position++;
}
