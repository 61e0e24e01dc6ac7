#pragma once
// Parsers of the expression syntaxes. Every parser turns one expression into a term tree in one Parse call
// and raises its syntax errors ("ERR_REGEXP_..." identifiers); GetErrorPosition then tells where.
//
// CInternalRegExpParser reads the internal syntax: a fully parenthesised prefix notation in which every
// term kind can be written, and in which the term printer writes trees back:
//   (set inc|exc CHARS)  (set inc|exc std NAME)  (exp normal|sub|super TERM)  (cat TERM...)  (alt TERM...)
//   (loop MIN MAX|inf TERM)

#include "ZREmbed/RegExp/RegExpTerm.h"

#include <ZObj/Message.h>
#include <ZObj/UnicodeString.h>

#include <memory>

typedef std::unique_ptr<CRegExpTerm> CRegExpTermHolder;

class CRegExpParser {
public:
	CRegExpParser(const ZObj::CUnicodeString& expression, int option);
	virtual ~CRegExpParser();
	CRegExpParser(const CRegExpParser&) = delete;
	CRegExpParser& operator=(const CRegExpParser&) = delete;

	// The root of a new tree owned by the caller; never null (failures are raised). Once per object.
	virtual CRegExpTerm* Parse() = 0;
	// After a failed Parse: the index of the character that the error refers to.
	virtual int GetErrorPosition() const { return tokenStart; }

protected:
	ZObj::CUnicodeString expression;
	const wchar_t* text;
	// The end of the text; the dialects end it at the first U+0000 as well.
	int length;
	int position;
	int tokenStart;
	int depth;

	bool atEnd() const { return position >= length; }
	wchar_t current() const { return text[position]; }
	// Whether the next character (no skipping) is `ch`.
	bool at(wchar_t ch) const { return position < length && text[position] == ch; }
	// Ends the text at its first U+0000 (the dialects' rule).
	void stopAtNullCharacter();
	// Skips the dialects' whitespace and marks the token start.
	void skipSpaces();

	// The depth rule of nested constructs.
	void enterNesting();
	void leaveNesting() { depth--; }

	[[noreturn]] void raise(const ZObj::CMessage& message) const;
	[[noreturn]] void raiseAt(const ZObj::CMessage& message, int errorPosition);

	// Replaces a list term with exactly one child by that child.
	static CRegExpTerm* unwrapSingleChild(CRegExpTerm* list);
	// Wraps a term in a loop (the term belongs to the loop afterwards).
	static CRegExpTerm* wrapInLoop(CRegExpTermHolder& term, int minimum, int maximum);
	// A set term of one character.
	static CRegExpTerm* newCharacterTerm(wchar_t ch);
};

// Most nested constructs of any syntax.
const int RegExpMaxNesting = 1024;

class CInternalRegExpParser : public CRegExpParser {
public:
	CInternalRegExpParser(const ZObj::CUnicodeString& expression, int option) : CRegExpParser(expression, option) {}

	CRegExpTerm* Parse() override;

private:
	void skipWhitespace();
	CRegExpTerm* ParseTerm();
	bool ReadWord(ZObj::CUnicodeString& word);
	CRegExpTerm* ParseSetTerm();
	CRegExpTerm* ParseSubexpressionTerm();
	CRegExpTerm* ParseListTerm(CRegExpTerm* list);
	CRegExpTerm* ParseLoopTerm();
	[[noreturn]] void syntaxError() const;
};
