#include "ZREmbed/RegExp/InternalRegExpParser.h"

#include "ZREmbed/RegExp/InternalFormat.h"
#include <ZeltObjects/Src/EngineMessages.h>

#include <utility>

using ZObj::CUnicodeSet;
using ZObj::CUnicodeString;

// Parser base.

CRegExpParser::CRegExpParser(const CUnicodeString& expression, int)
	: expression(expression), text(this->expression.Ptr()), length(this->expression.Length()), position(0),
	  tokenStart(0), depth(0)
{}

CRegExpParser::~CRegExpParser() {}

void CRegExpParser::stopAtNullCharacter()
{
	for (int i = 0; i < length; i++) {
		if (text[i] == 0) {
			length = i;
			return;
		}
	}
}

void CRegExpParser::skipSpaces()
{
	while (position < length && ZObj::IsSpace(text[position])) {
		position++;
	}
	tokenStart = position;
}

void CRegExpParser::enterNesting()
{
	if (depth >= RegExpMaxNesting) {
		raise(ERR_REGEXP_EXPRESSION_TOO_COMPLEX);
	}
	depth++;
}

void CRegExpParser::raise(const ZObj::CMessage& message) const
{
	InternalFormat::RaiseRegExpError(message);
}

void CRegExpParser::raiseAt(const ZObj::CMessage& message, int errorPosition)
{
	tokenStart = errorPosition;
	raise(message);
}

CRegExpTerm* CRegExpParser::unwrapSingleChild(CRegExpTerm* list)
{
	if (list->ChildCount() != 1) {
		return list;
	}
	CRegExpTerm* child = list->GetFirstChild();
	child->DetachFromParent();
	delete list;
	return child;
}

CRegExpTerm* CRegExpParser::wrapInLoop(CRegExpTermHolder& term, int minimum, int maximum)
{
	CRegExpTerm* loop = new CLoopRegExpTerm(minimum, maximum, term.get());
	term.release();
	term.reset(loop);
	return loop;
}

CRegExpTerm* CRegExpParser::newCharacterTerm(wchar_t ch)
{
	CUnicodeSet set;
	set.Add(ch);
	return new CCharacterSetRegExpTerm(std::move(set), false);
}

// Internal syntax.

void CInternalRegExpParser::syntaxError() const
{
	raise(ERR_REGEXP_INTERNAL_SYNTAX_ERROR);
}

void CInternalRegExpParser::skipWhitespace()
{
	const CUnicodeSet& whitespace = InternalFormat::GetWhitespaceSet();
	while (position < length && whitespace.Has(text[position])) {
		position++;
	}
	tokenStart = position;
}

CRegExpTerm* CInternalRegExpParser::Parse()
{
	CRegExpTermHolder root(ParseTerm());
	skipWhitespace();
	if (root == nullptr || !atEnd()) {
		syntaxError();
	}
	return root.release();
}

CRegExpTerm* CInternalRegExpParser::ParseTerm()
{
	skipWhitespace();
	if (atEnd() || current() != L'(') {
		return nullptr;
	}
	position++;
	enterNesting();
	CUnicodeString keyword;
	if (!ReadWord(keyword)) {
		syntaxError();
	}
	CRegExpTermHolder term;
	if (keyword == L"set") {
		term.reset(ParseSetTerm());
	} else if (keyword == L"exp") {
		term.reset(ParseSubexpressionTerm());
	} else if (keyword == L"cat") {
		term.reset(ParseListTerm(new CConcatenationRegExpTerm()));
	} else if (keyword == L"alt") {
		term.reset(ParseListTerm(new CAlternationRegExpTerm()));
	} else if (keyword == L"loop") {
		term.reset(ParseLoopTerm());
	} else {
		// "dic" (dictionary references) and every unknown keyword.
		syntaxError();
	}
	skipWhitespace();
	if (atEnd() || current() != L')') {
		syntaxError();
	}
	position++;
	leaveNesting();
	return term.release();
}

bool CInternalRegExpParser::ReadWord(CUnicodeString& word)
{
	skipWhitespace();
	if (atEnd()) {
		return false;
	}
	if (current() == L'"') {
		CUnicodeString collected;
		for (int i = position + 1; i < length; i++) {
			if (text[i] != L'"') {
				collected.Append(text[i]);
				continue;
			}
			if (i + 1 < length && text[i + 1] == L'"') {
				collected.Append(L'"');
				i++;
				continue;
			}
			position = i + 1;
			word = collected;
			return true;
		}
		return false;
	}
	const CUnicodeSet& delimiters = InternalFormat::GetDelimiterSet();
	int end = position;
	while (end < length && !delimiters.Has(text[end])) {
		end++;
	}
	if (end == position) {
		return false;
	}
	word = CUnicodeString(text + position, end - position);
	position = end;
	return true;
}

CRegExpTerm* CInternalRegExpParser::ParseSetTerm()
{
	CUnicodeString mode;
	if (!ReadWord(mode) || (mode != L"inc" && mode != L"exc")) {
		syntaxError();
	}
	const bool excluded = mode == L"exc";
	CUnicodeString word;
	if (!ReadWord(word)) {
		return new CCharacterSetRegExpTerm(CUnicodeSet(), excluded);
	}
	if (word == L"std") {
		CUnicodeString name;
		if (ReadWord(name)) {
			const CUnicodeSet* named = InternalFormat::FindNamedSet(name);
			if (named == nullptr) {
				syntaxError();
			}
			return new CCharacterSetRegExpTerm(*named, excluded);
		}
	}
	// U+0000 has no printed form, so a set holding it could not be written back.
	for (int i = 0; i < word.Length(); i++) {
		if (word[i] == L'\0') {
			syntaxError();
		}
	}
	return new CCharacterSetRegExpTerm(CUnicodeSet(word), excluded);
}

CRegExpTerm* CInternalRegExpParser::ParseSubexpressionTerm()
{
	CUnicodeString kindName;
	if (!ReadWord(kindName)) {
		syntaxError();
	}
	int kind;
	if (kindName == L"normal") {
		kind = RCK_Normal;
	} else if (kindName == L"sub") {
		kind = RCK_Subscript;
	} else if (kindName == L"super") {
		kind = RCK_Superscript;
	} else {
		syntaxError();
	}
	CRegExpTermHolder child(ParseTerm());
	if (child == nullptr) {
		syntaxError();
	}
	CRegExpTerm* term = new CSubexpressionRegExpTerm(kind, child.get());
	child.release();
	return term;
}

CRegExpTerm* CInternalRegExpParser::ParseListTerm(CRegExpTerm* list)
{
	CRegExpTermHolder holder(list);
	while (CRegExpTerm* term = ParseTerm()) {
		list->AddChild(term);
	}
	return holder.release();
}

CRegExpTerm* CInternalRegExpParser::ParseLoopTerm()
{
	CUnicodeString word;
	int minimum;
	if (!ReadWord(word) || !word.Value(minimum, 10) || minimum < 0) {
		syntaxError();
	}
	int maximum;
	if (!ReadWord(word)) {
		syntaxError();
	}
	if (word == L"inf") {
		maximum = RegExpUnboundedLoop;
	} else if (!word.Value(maximum, 10) || maximum < minimum) {
		syntaxError();
	}
	CRegExpTermHolder child(ParseTerm());
	if (child == nullptr) {
		syntaxError();
	}
	wrapInLoop(child, minimum, maximum);
	return child.release();
}
