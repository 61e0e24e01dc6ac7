#pragma once
// Bit sets: CBitSet<N> of fixed width, stored by value, and the growable CDynamicBitSet.
//
// Member i is bit (i mod 32) of 32-bit word i / 32 in both. Members are walked in increasing order with
// FirstElement / NextElement, which answer -1 when there is no further member.

#include "Exceptions.h"
#include "Memory.h"
#include "Types.h"

#include <cstring>

namespace ZObj {

// Bits strictly above a position in a word: BitSetNextMaskTable[i] = 0xFFFFFFFF << (i + 1), 0 for 31.
ZOBJ_API extern const uint32 BitSetNextMaskTable[32];
// Lowest set bit of a byte, -1 for the zero byte.
ZOBJ_API extern const int8 BitSetFirstElementsTable[256];
// Number of set bits of a byte.
ZOBJ_API extern const uint8 BitSetElementsTable[256];

namespace BitSetWords {

// Shared word-array helpers behind both bit set templates; `count` is a number of words.
inline int LowestBit(uint32 word)
{
	for (int shift = 0;; shift += 8) {
		const int bit = BitSetFirstElementsTable[(word >> shift) & 0xFF];
		if (bit >= 0) {
			return shift + bit;
		}
	}
}
inline int CountBits(uint32 word)
{
	return BitSetElementsTable[word & 0xFF] + BitSetElementsTable[(word >> 8) & 0xFF] +
		   BitSetElementsTable[(word >> 16) & 0xFF] + BitSetElementsTable[word >> 24];
}
// The smallest member above `position` (-1: from the start), or -1.
ZOBJ_API int NextElement(const uint32* words, int count, int position);
ZOBJ_API int Count(const uint32* words, int count);
ZOBJ_API bool IsEmpty(const uint32* words, int count);
ZOBJ_API bool Intersects(const uint32* a, const uint32* b, int count);
// Every member of `sub` is a member of `set`.
ZOBJ_API bool IsSubset(const uint32* sub, const uint32* set, int count);

} // namespace BitSetWords

template <int N> class CBitSet {
	static_assert(N > 0, "a bit set needs at least one bit");

public:
	static constexpr int BitCount = N;
	static constexpr int WordCount = (N + 31) / 32;

	CBitSet() { Empty(); }

	void Empty() { std::memset(words, 0, sizeof(words)); }
	bool IsEmpty() const { return BitSetWords::IsEmpty(words, WordCount); }
	int Count() const { return BitSetWords::Count(words, WordCount); }

	// Positions outside [0, N) are a broken invariant.
	bool Has(int i) const
	{
		check(i);
		return (words[i >> 5] >> (i & 31)) & 1;
	}
	void Set(int i)
	{
		check(i);
		words[i >> 5] |= 1u << (i & 31);
	}
	void Reset(int i)
	{
		check(i);
		words[i >> 5] &= ~(1u << (i & 31));
	}
	void Set(int i, bool value)
	{
		if (value) {
			Set(i);
		} else {
			Reset(i);
		}
	}
	// Sets positions first..last inclusive.
	void SetRange(int first, int last)
	{
		for (int i = first; i <= last; i++) {
			Set(i);
		}
	}
	// Every position 0..N-1.
	void Fill()
	{
		std::memset(words, 0xFF, sizeof(words));
		clearTail();
	}

	int FirstElement() const { return BitSetWords::NextElement(words, WordCount, -1); }
	int NextElement(int position) const { return BitSetWords::NextElement(words, WordCount, position); }

	bool Intersects(const CBitSet& other) const { return BitSetWords::Intersects(words, other.words, WordCount); }
	// Every member of `other` is a member of this set.
	bool Has(const CBitSet& other) const { return BitSetWords::IsSubset(other.words, words, WordCount); }

	CBitSet& operator|=(const CBitSet& other)
	{
		for (int i = 0; i < WordCount; i++) {
			words[i] |= other.words[i];
		}
		return *this;
	}
	CBitSet& operator&=(const CBitSet& other)
	{
		for (int i = 0; i < WordCount; i++) {
			words[i] &= other.words[i];
		}
		return *this;
	}
	CBitSet& operator-=(const CBitSet& other)
	{
		for (int i = 0; i < WordCount; i++) {
			words[i] &= ~other.words[i];
		}
		return *this;
	}
	CBitSet& operator^=(const CBitSet& other)
	{
		for (int i = 0; i < WordCount; i++) {
			words[i] ^= other.words[i];
		}
		return *this;
	}
	CBitSet& operator|=(int i)
	{
		Set(i);
		return *this;
	}
	CBitSet& operator-=(int i)
	{
		Reset(i);
		return *this;
	}
	// Complement within positions 0..N-1.
	CBitSet operator~() const
	{
		CBitSet result(*this);
		result.Invert();
		return result;
	}
	void Invert()
	{
		for (int i = 0; i < WordCount; i++) {
			words[i] = ~words[i];
		}
		clearTail();
	}
	friend CBitSet operator|(CBitSet a, const CBitSet& b) { return a |= b; }
	friend CBitSet operator&(CBitSet a, const CBitSet& b) { return a &= b; }
	friend CBitSet operator-(CBitSet a, const CBitSet& b) { return a -= b; }
	bool operator==(const CBitSet& other) const { return std::memcmp(words, other.words, sizeof(words)) == 0; }
	bool operator!=(const CBitSet& other) const { return !(*this == other); }

	const uint32* GetWords() const { return words; }
	uint32* GetWords() { return words; }

private:
	uint32 words[WordCount];

	void check(int i) const
	{
		if (static_cast<unsigned>(i) >= static_cast<unsigned>(N)) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"bit set position out of range", i);
		}
	}
	void clearTail()
	{
		if (N % 32 != 0) {
			words[WordCount - 1] &= (1u << (N % 32)) - 1;
		}
	}
};

// Growable bit set: `InlineWords` words live inside the object, more come from the current memory
// manager. A set grows, zero-filled, when a bit beyond its words is set; positions beyond the words are
// simply not members (reading never grows the set). Negative positions are never members.
class ZOBJ_API CDynamicBitSetBase {
public:
	const uint32* GetWords() const { return words; }
	uint32* GetWords() { return words; }
	int GetWordCount() const { return wordCount; }
	// Number of positions the words cover.
	int BitCount() const { return wordCount * 32; }

	bool Has(int i) const { return i >= 0 && (i >> 5) < wordCount && ((words[i >> 5] >> (i & 31)) & 1); }
	void Set(int i)
	{
		if (i < 0) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"negative bit set position", i);
		}
		if ((i >> 5) >= wordCount) {
			grow((i >> 5) + 1);
		}
		words[i >> 5] |= 1u << (i & 31);
	}
	void Reset(int i)
	{
		if (i >= 0 && (i >> 5) < wordCount) {
			words[i >> 5] &= ~(1u << (i & 31));
		}
	}
	void Set(int i, bool value)
	{
		if (value) {
			Set(i);
		} else {
			Reset(i);
		}
	}
	// Makes the words cover at least `bitCount` positions (new words are zero); never shrinks.
	void SetBitCount(int bitCount);
	// Clears every member, keeping the words.
	void Empty() { std::memset(words, 0, static_cast<std::size_t>(wordCount) * sizeof(uint32)); }
	bool IsEmpty() const { return BitSetWords::IsEmpty(words, wordCount); }
	int Count() const { return BitSetWords::Count(words, wordCount); }

	int FirstElement() const { return BitSetWords::NextElement(words, wordCount, -1); }
	// The smallest member above `position`, or -1.
	int NextElement(int position) const { return BitSetWords::NextElement(words, wordCount, position); }
	int FindNext(int position) const { return NextElement(position); }

	bool Intersects(const CDynamicBitSetBase& other) const;
	// Sets of different word counts are equal when the extra words of the longer one are zero.
	bool operator==(const CDynamicBitSetBase& other) const;
	bool operator!=(const CDynamicBitSetBase& other) const { return !(*this == other); }
	CDynamicBitSetBase& operator|=(const CDynamicBitSetBase& other);
	CDynamicBitSetBase& operator&=(const CDynamicBitSetBase& other);
	CDynamicBitSetBase& operator-=(const CDynamicBitSetBase& other);

protected:
	CDynamicBitSetBase(uint32* inlineWords, int inlineCount)
		: words(inlineWords), wordCount(inlineCount), bufferWords(inlineCount), inlineWords(inlineWords)
	{
		Empty();
	}
	~CDynamicBitSetBase() { release(); }
	void copyFrom(const CDynamicBitSetBase& other);
	void moveFrom(CDynamicBitSetBase& other, int inlineCount);

private:
	uint32* words;
	int wordCount;
	int bufferWords;
	uint32* inlineWords;

	void grow(int neededWords);
	void release();
};

template <int InlineWords = 1> class CDynamicBitSet : public CDynamicBitSetBase {
	static_assert(InlineWords > 0, "at least one inline word");

public:
	CDynamicBitSet() : CDynamicBitSetBase(storage, InlineWords) {}
	explicit CDynamicBitSet(int bitCount) : CDynamicBitSetBase(storage, InlineWords) { SetBitCount(bitCount); }
	CDynamicBitSet(const CDynamicBitSet& other) : CDynamicBitSetBase(storage, InlineWords) { copyFrom(other); }
	CDynamicBitSet(CDynamicBitSet&& other) noexcept : CDynamicBitSetBase(storage, InlineWords)
	{
		moveFrom(other, InlineWords);
	}
	CDynamicBitSet& operator=(const CDynamicBitSet& other)
	{
		copyFrom(other);
		return *this;
	}
	CDynamicBitSet& operator=(CDynamicBitSet&& other) noexcept
	{
		if (this != &other) {
			moveFrom(other, InlineWords);
		}
		return *this;
	}
	template <int M> CDynamicBitSet& operator=(const CDynamicBitSet<M>& other)
	{
		copyFrom(other);
		return *this;
	}

private:
	uint32 storage[InlineWords];
};

} // namespace ZObj
