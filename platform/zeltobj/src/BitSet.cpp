#include <ZObj/BitSet.h>

namespace ZObj {

namespace {

// The tables are spelled out by generators at compile time so that they cannot drift from their rules.
struct CFirstElements {
	int8 values[256];
	constexpr CFirstElements() : values()
	{
		values[0] = -1;
		for (int byte = 1; byte < 256; byte++) {
			int bit = 0;
			while (((byte >> bit) & 1) == 0) {
				bit++;
			}
			values[byte] = static_cast<int8>(bit);
		}
	}
};

struct CElementCounts {
	uint8 values[256];
	constexpr CElementCounts() : values()
	{
		for (int byte = 0; byte < 256; byte++) {
			int count = 0;
			for (int bit = 0; bit < 8; bit++) {
				count += (byte >> bit) & 1;
			}
			values[byte] = static_cast<uint8>(count);
		}
	}
};

constexpr CFirstElements firstElements;
constexpr CElementCounts elementCounts;

} // namespace

const uint32 BitSetNextMaskTable[32] = {
	0xFFFFFFFE, 0xFFFFFFFC, 0xFFFFFFF8, 0xFFFFFFF0, 0xFFFFFFE0, 0xFFFFFFC0, 0xFFFFFF80, 0xFFFFFF00,
	0xFFFFFE00, 0xFFFFFC00, 0xFFFFF800, 0xFFFFF000, 0xFFFFE000, 0xFFFFC000, 0xFFFF8000, 0xFFFF0000,
	0xFFFE0000, 0xFFFC0000, 0xFFF80000, 0xFFF00000, 0xFFE00000, 0xFFC00000, 0xFF800000, 0xFF000000,
	0xFE000000, 0xFC000000, 0xF8000000, 0xF0000000, 0xE0000000, 0xC0000000, 0x80000000, 0x00000000};

#define ZOBJ_ROW16(table, row)                                                                                         \
	table.values[row * 16 + 0], table.values[row * 16 + 1], table.values[row * 16 + 2], table.values[row * 16 + 3],    \
		table.values[row * 16 + 4], table.values[row * 16 + 5], table.values[row * 16 + 6],                            \
		table.values[row * 16 + 7], table.values[row * 16 + 8], table.values[row * 16 + 9],                            \
		table.values[row * 16 + 10], table.values[row * 16 + 11], table.values[row * 16 + 12],                         \
		table.values[row * 16 + 13], table.values[row * 16 + 14], table.values[row * 16 + 15]
#define ZOBJ_TABLE256(table)                                                                                           \
	ZOBJ_ROW16(table, 0), ZOBJ_ROW16(table, 1), ZOBJ_ROW16(table, 2), ZOBJ_ROW16(table, 3), ZOBJ_ROW16(table, 4),      \
		ZOBJ_ROW16(table, 5), ZOBJ_ROW16(table, 6), ZOBJ_ROW16(table, 7), ZOBJ_ROW16(table, 8), ZOBJ_ROW16(table, 9),  \
		ZOBJ_ROW16(table, 10), ZOBJ_ROW16(table, 11), ZOBJ_ROW16(table, 12), ZOBJ_ROW16(table, 13),                    \
		ZOBJ_ROW16(table, 14), ZOBJ_ROW16(table, 15)

const int8 BitSetFirstElementsTable[256] = {ZOBJ_TABLE256(firstElements)};
const uint8 BitSetElementsTable[256] = {ZOBJ_TABLE256(elementCounts)};

#undef ZOBJ_TABLE256
#undef ZOBJ_ROW16

namespace BitSetWords {

int NextElement(const uint32* words, int count, int position)
{
	int index;
	uint32 word;
	if (position < 0) {
		index = 0;
		if (count <= 0) {
			return -1;
		}
		word = words[0];
	} else {
		index = position >> 5;
		if (index >= count) {
			return -1;
		}
		word = words[index] & BitSetNextMaskTable[position & 31];
	}
	for (;;) {
		if (word != 0) {
			return index * 32 + LowestBit(word);
		}
		if (++index >= count) {
			return -1;
		}
		word = words[index];
	}
}

int Count(const uint32* words, int count)
{
	int result = 0;
	for (int i = 0; i < count; i++) {
		result += CountBits(words[i]);
	}
	return result;
}

bool IsEmpty(const uint32* words, int count)
{
	for (int i = 0; i < count; i++) {
		if (words[i] != 0) {
			return false;
		}
	}
	return true;
}

bool Intersects(const uint32* a, const uint32* b, int count)
{
	for (int i = 0; i < count; i++) {
		if ((a[i] & b[i]) != 0) {
			return true;
		}
	}
	return false;
}

bool IsSubset(const uint32* sub, const uint32* set, int count)
{
	for (int i = 0; i < count; i++) {
		if ((sub[i] & ~set[i]) != 0) {
			return false;
		}
	}
	return true;
}

} // namespace BitSetWords

void CDynamicBitSetBase::grow(int neededWords)
{
	if (neededWords > bufferWords) {
		// Grow geometrically so that setting increasing bits one by one stays linear.
		int newBuffer = bufferWords + bufferWords / 2;
		if (newBuffer < neededWords) {
			newBuffer = neededWords;
		}
		uint32* newWords = static_cast<uint32*>(doAlloc(static_cast<std::size_t>(newBuffer) * sizeof(uint32)));
		std::memcpy(newWords, words, static_cast<std::size_t>(wordCount) * sizeof(uint32));
		if (words != inlineWords) {
			doFree(words);
		}
		words = newWords;
		bufferWords = newBuffer;
	}
	std::memset(words + wordCount, 0, static_cast<std::size_t>(neededWords - wordCount) * sizeof(uint32));
	wordCount = neededWords;
}

void CDynamicBitSetBase::SetBitCount(int bitCount)
{
	if (bitCount < 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"negative bit count", bitCount);
	}
	const int neededWords = static_cast<int>((static_cast<int64>(bitCount) + 31) / 32);
	if (neededWords > wordCount) {
		grow(neededWords);
	}
}

void CDynamicBitSetBase::release()
{
	if (words != inlineWords) {
		doFree(words);
	}
}

void CDynamicBitSetBase::copyFrom(const CDynamicBitSetBase& other)
{
	if (this == &other) {
		return;
	}
	if (other.wordCount > wordCount) {
		grow(other.wordCount);
	}
	std::memcpy(words, other.words, static_cast<std::size_t>(other.wordCount) * sizeof(uint32));
	std::memset(words + other.wordCount, 0, static_cast<std::size_t>(wordCount - other.wordCount) * sizeof(uint32));
}

void CDynamicBitSetBase::moveFrom(CDynamicBitSetBase& other, int inlineCount)
{
	if (other.words != other.inlineWords) {
		release();
		words = other.words;
		wordCount = other.wordCount;
		bufferWords = other.bufferWords;
		other.words = other.inlineWords;
		other.wordCount = inlineCount;
		other.bufferWords = inlineCount;
		other.Empty();
	} else {
		copyFrom(other);
		other.Empty();
	}
}

bool CDynamicBitSetBase::Intersects(const CDynamicBitSetBase& other) const
{
	return BitSetWords::Intersects(words, other.words, wordCount < other.wordCount ? wordCount : other.wordCount);
}

bool CDynamicBitSetBase::operator==(const CDynamicBitSetBase& other) const
{
	const int common = wordCount < other.wordCount ? wordCount : other.wordCount;
	for (int i = 0; i < common; i++) {
		if (words[i] != other.words[i]) {
			return false;
		}
	}
	return BitSetWords::IsEmpty(words + common, wordCount - common) &&
		   BitSetWords::IsEmpty(other.words + common, other.wordCount - common);
}

CDynamicBitSetBase& CDynamicBitSetBase::operator|=(const CDynamicBitSetBase& other)
{
	// Only words holding members widen this set.
	int used = other.wordCount;
	while (used > 0 && other.words[used - 1] == 0) {
		used--;
	}
	if (used > wordCount) {
		grow(used);
	}
	for (int i = 0; i < used; i++) {
		words[i] |= other.words[i];
	}
	return *this;
}

CDynamicBitSetBase& CDynamicBitSetBase::operator&=(const CDynamicBitSetBase& other)
{
	const int common = wordCount < other.wordCount ? wordCount : other.wordCount;
	for (int i = 0; i < common; i++) {
		words[i] &= other.words[i];
	}
	std::memset(words + common, 0, static_cast<std::size_t>(wordCount - common) * sizeof(uint32));
	return *this;
}

CDynamicBitSetBase& CDynamicBitSetBase::operator-=(const CDynamicBitSetBase& other)
{
	const int common = wordCount < other.wordCount ? wordCount : other.wordCount;
	for (int i = 0; i < common; i++) {
		words[i] &= ~other.words[i];
	}
	return *this;
}

} // namespace ZObj
