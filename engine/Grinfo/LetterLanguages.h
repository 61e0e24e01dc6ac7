#pragma once
// Letter-code languages (ids 0 to 134: names, base languages, code-page groups) and the code-page groups in
// which dictionary words are stored: nine single-byte code pages (groups 1 to 9) and UTF-8 (32000).

#include "LetterCodes.h"

// Number of rows of the letter-code language table (ids 0 to 134).
const int LetterLanguageCount = 135;
// Code-page group of UTF-8.
const int Utf8CodePageGroup = 32000;
const int FirstCodePageGroup = 1;
const int LastCodePageGroup = 9;

bool IsValidLanguageId(int language);
// Internal error unless the id is valid.
int CheckLanguageId(int language);
const char* GetLanguageName(int language);
int GetBaseLanguageId(int language);
// 0 for empty rows and for ids outside the table.
int GetLanguageCodePageGroup(int language);
// True for the ids that carry case rules (every listed id but the empty rows 0 and 125).
bool HasLetterCaseRules(int language);

bool IsLanguageNameKnown(const char* name);
// Internal error when the name is not in the index (names compare case-sensitively and whole).
int FindLanguageIdByName(const char* name);

bool IsValidCodePageGroup(int group);
// Group 1-9 and a byte; a group outside 1-9 is an internal error (the group comes from dictionary data).
TLetter CodePageByteToLetterCode(int group, unsigned char byte);
// The byte that writes a letter code in a group, 0 when none does (and for codes outside the table).
unsigned char LetterCodeToCodePageByte(int group, int code);

// Bytes -> characters. Groups 1-9 write `count` characters and succeed; UTF-8 writes the decoded units
// (surrogate pairs above U+FFFF) and succeeds only when all bytes decoded. Null pointers, a negative count
// or an invalid group are internal errors.
bool BytesToUnicode(const unsigned char* bytes, wchar_t* chars, int count, int& outCount, int group);
// Characters -> bytes. Groups 1-9 stop with false at the first character the group cannot write (outCount
// untouched); UTF-8 reads the characters as a zero-terminated wide string of at most `count` units and
// succeeds when `count` units were encoded. The caller sizes `bytes`: count bytes, or 4 per character for
// UTF-8.
bool UnicodeToBytes(const wchar_t* chars, unsigned char* bytes, int count, int& outCount, int group);
