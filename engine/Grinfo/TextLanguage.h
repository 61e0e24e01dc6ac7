#pragma once
// Text and base languages: the languages that the dictionary checker and the spellers are given.
//
// Both are views over flat, position-independent descriptors whose letter sets are 32-bit words reached
// through offsets relative to the descriptor: either inside a read-only language-data block, or written
// next to the language object by a descriptor builder whose inline sets the owner fills afterwards.
// Building a language never copies letters.
//
// Base-language descriptor (76 bytes, little-endian): 0 next offset, 4 letter-set offset, 8 word count
// (16-bit), 10 zero, 12..59 not read here, 60/64/68 descriptor words 1-3, 72 letter-code language id
// (16-bit), 74 recognition-language id (16-bit).
// Text-language descriptor (38 bytes): 0 next offset, 4/8/12/16/20 offsets of the words of letter sets
// 3, 4, 1, 5, 2; 24/26/28/30/32 their word counts (16-bit); 34 unused; 36 recognition-language id.

#include "LetterCodes.h"

#include <vector>

const int BaseLanguageDescriptorSize = 76;
const int TextLanguageDescriptorSize = 38;
// Inline words of a builder's letter set: enough for all 785 letter codes.
const int BuilderLetterSetWords = 25;
// Recognition-language id of "Digits"; ids from this value up are user languages.
const int DigitsLanguageId = 62;
const int FirstUserLanguageId = 1024;

// A letter set whose 25 words live inside the object.
struct CInlineLetterSet {
	CDynamicBitSet Set;
	ZObj::uint32 Words[BuilderLetterSetWords];

	CInlineLetterSet();
	CInlineLetterSet(const CInlineLetterSet&) = delete;
	CInlineLetterSet& operator=(const CInlineLetterSet&) = delete;
};

class CBaseLanguageDescriptorBuilder {
public:
	// Zeroes the inline words and writes a descriptor over them: word count 25, descriptor word 2 = 5,
	// every other field 0. The descriptor must stay within 2 GB of the builder (one allocation).
	explicit CBaseLanguageDescriptorBuilder(void* descriptor);
	CInlineLetterSet Letters;
};

class CTextLanguageDescriptorBuilder {
public:
	// Zeroes the five inline sets and writes their offsets and word counts; recognition-language id 0.
	explicit CTextLanguageDescriptorBuilder(void* descriptor);
	CInlineLetterSet Letters[5]; // letter sets 1 to 5
};

class CBaseLanguage {
public:
	explicit CBaseLanguage(const void* descriptor);
	virtual ~CBaseLanguage();

	ZObj::int32 Id;
	CDynamicBitSet Letters;
	ZObj::int16 LetterLanguage;
	ZObj::uint32 DescriptorWords[3];
};

class CTextLanguage {
public:
	explicit CTextLanguage(const void* descriptor);
	virtual ~CTextLanguage();
	CTextLanguage(const CTextLanguage&) = delete;
	CTextLanguage& operator=(const CTextLanguage&) = delete;

	// Takes ownership of a base language and appends it.
	void AddBaseLanguage(CBaseLanguage* language);
	int BaseLanguageCount() const { return static_cast<int>(baseLanguages.size()); }
	CBaseLanguage* BaseLanguage(int index) const;
	// The first base language with the id, or null.
	CBaseLanguage* FindBaseLanguage(int id) const;
	// Letter set 1 to 5.
	CDynamicBitSet& LetterSetAt(int number);

	ZObj::int32 Id;

private:
	std::vector<CBaseLanguage*> baseLanguages;
	CDynamicBitSet letterSets[5];
};

// True when some base language is a natural language: not "Digits" and not a user language.
bool HasNaturalLanguage(const CTextLanguage& language);
