#include "TextLanguage.h"

#include <ZObj/Exceptions.h>

#include <cstdint>
#include <cstring>

using ZObj::int32;
using ZObj::uint16;
using ZObj::uint32;

namespace {

// Field offsets of the descriptors.
const int BaseLettersOffsetField = 4;
const int BaseWordCountField = 8;
const int BaseDescriptorWordsField = 60;
const int BaseLetterLanguageField = 72;
const int BaseIdField = 74;
const int TextIdField = 36;
// Offset and word-count fields of letter sets 1 to 5 in a text-language descriptor (stored in the order
// 3, 4, 1, 5, 2).
const int TextSetOffsetField[5] = {12, 20, 4, 8, 16};
const int TextSetCountField[5] = {28, 32, 24, 26, 30};
// Descriptor word 2 of a built descriptor.
const uint32 BuiltDescriptorWord2 = 5;

template <class T> T readField(const void* descriptor, int offset)
{
	T value;
	std::memcpy(&value, static_cast<const char*>(descriptor) + offset, sizeof(T));
	return value;
}

template <class T> void writeField(void* descriptor, int offset, T value)
{
	std::memcpy(static_cast<char*>(descriptor) + offset, &value, sizeof(T));
}

int32 relativeOffset(const void* target, const void* descriptor)
{
	const std::intptr_t offset = reinterpret_cast<std::intptr_t>(target) - reinterpret_cast<std::intptr_t>(descriptor);
	ZOBJ_ASSERT(offset >= INT32_MIN && offset <= INT32_MAX);
	return static_cast<int32>(offset);
}

// The letter-set words of a descriptor. The words are read in place; a misaligned offset would make every
// later bit test undefined, so it is refused here.
uint32* wordsAt(const void* descriptor, int32 offset)
{
	const char* address = static_cast<const char*>(descriptor) + offset;
	ZOBJ_ASSERT(reinterpret_cast<std::uintptr_t>(address) % alignof(uint32) == 0);
	return reinterpret_cast<uint32*>(const_cast<char*>(address));
}

} // namespace

CInlineLetterSet::CInlineLetterSet() : Set{Words, LetterCodeCount, BuilderLetterSetWords}, Words{} {}

CBaseLanguageDescriptorBuilder::CBaseLanguageDescriptorBuilder(void* descriptor)
{
	ZOBJ_ASSERT(descriptor != nullptr);
	std::memset(descriptor, 0, BaseLanguageDescriptorSize);
	writeField<int32>(descriptor, BaseLettersOffsetField, relativeOffset(Letters.Words, descriptor));
	writeField<uint16>(descriptor, BaseWordCountField, BuilderLetterSetWords);
	writeField<uint32>(descriptor, BaseDescriptorWordsField + 4, BuiltDescriptorWord2);
}

CTextLanguageDescriptorBuilder::CTextLanguageDescriptorBuilder(void* descriptor)
{
	ZOBJ_ASSERT(descriptor != nullptr);
	// The next-offset field and bytes 34-35 belong to whoever chains the descriptor.
	for (int set = 0; set < 5; set++) {
		writeField<int32>(descriptor, TextSetOffsetField[set], relativeOffset(Letters[set].Words, descriptor));
		writeField<uint16>(descriptor, TextSetCountField[set], BuilderLetterSetWords);
	}
	writeField<uint16>(descriptor, TextIdField, 0);
}

CBaseLanguage::CBaseLanguage(const void* descriptor)
{
	ZOBJ_ASSERT(descriptor != nullptr);
	Id = readField<uint16>(descriptor, BaseIdField);
	Letters.Words = wordsAt(descriptor, readField<int32>(descriptor, BaseLettersOffsetField));
	Letters.BitCount = LetterCodeCount;
	Letters.WordCount = readField<uint16>(descriptor, BaseWordCountField);
	LetterLanguage = static_cast<ZObj::int16>(readField<uint16>(descriptor, BaseLetterLanguageField));
	for (int i = 0; i < 3; i++) {
		DescriptorWords[i] = readField<uint32>(descriptor, BaseDescriptorWordsField + 4 * i);
	}
}

CBaseLanguage::~CBaseLanguage() {}

CTextLanguage::CTextLanguage(const void* descriptor)
{
	ZOBJ_ASSERT(descriptor != nullptr);
	Id = readField<uint16>(descriptor, TextIdField);
	for (int set = 0; set < 5; set++) {
		letterSets[set].Words = wordsAt(descriptor, readField<int32>(descriptor, TextSetOffsetField[set]));
		letterSets[set].BitCount = LetterCodeCount;
		letterSets[set].WordCount = readField<uint16>(descriptor, TextSetCountField[set]);
	}
}

CTextLanguage::~CTextLanguage()
{
	for (CBaseLanguage* language : baseLanguages) {
		delete language;
	}
}

void CTextLanguage::AddBaseLanguage(CBaseLanguage* language)
{
	ZOBJ_ASSERT(language != nullptr);
	if (baseLanguages.size() == baseLanguages.capacity()) {
		const size_t growth = baseLanguages.capacity() / 2 > 8 ? baseLanguages.capacity() / 2 : 8;
		baseLanguages.reserve(baseLanguages.capacity() + growth);
	}
	baseLanguages.push_back(language);
}

CBaseLanguage* CTextLanguage::BaseLanguage(int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < BaseLanguageCount());
	return baseLanguages[static_cast<size_t>(index)];
}

CBaseLanguage* CTextLanguage::FindBaseLanguage(int id) const
{
	for (CBaseLanguage* language : baseLanguages) {
		if (language->Id == id) {
			return language;
		}
	}
	return nullptr;
}

CDynamicBitSet& CTextLanguage::LetterSetAt(int number)
{
	ZOBJ_ASSERT(number >= 1 && number <= 5);
	return letterSets[number - 1];
}

bool HasNaturalLanguage(const CTextLanguage& language)
{
	for (int i = 0; i < language.BaseLanguageCount(); i++) {
		const int id = language.BaseLanguage(i)->Id;
		if (id != DigitsLanguageId && id < FirstUserLanguageId) {
			return true;
		}
	}
	return false;
}
