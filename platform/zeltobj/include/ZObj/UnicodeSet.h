#pragma once
// Sets of characters of the Basic Multilingual Plane.
//
// A set is 64 page pointers; page p covers U+(p*1024)..U+(p*1024+1023) as a CBitSet<1024> (128 bytes) and
// is allocated only when it first gets a member. An absent page has no members; an allocated page may be
// empty. Code points above U+FFFF (and negative values) are never members: adding them does nothing and
// asking for them answers false. Complements are taken within U+0000..U+FFFF.

#include "BitSet.h"
#include "UnicodeString.h"

namespace ZObj {

typedef CBitSet<1024> CUnicodeSetPage;

// Page allocator of all Unicode sets. Pages come from the process heap, not from the thread's current
// memory manager: sets are kept in static and per-session tables that can outlive the manager that was
// current when they were filled. Pages are zeroed. Thread-safe.
class ZOBJ_API CUnicodeSetAllocator {
public:
	static CUnicodeSetPage* Alloc();
	static void Free(CUnicodeSetPage* page);
};

class ZOBJ_API CUnicodeSet {
public:
	static constexpr int PageCount = 64;
	static constexpr int PageSize = 1024;
	// One past the largest code point a set can hold.
	static constexpr int CodeLimit = PageCount * PageSize;

	CUnicodeSet();
	// The characters of a text, each once.
	explicit CUnicodeSet(const wchar_t* text);
	explicit CUnicodeSet(const CUnicodeString& text);
	// Copies only the pages that hold members.
	CUnicodeSet(const CUnicodeSet& other);
	CUnicodeSet(CUnicodeSet&& other) noexcept;
	~CUnicodeSet();
	// Copies page by page: a page empty in the source is freed in the target, others are copied.
	CUnicodeSet& operator=(const CUnicodeSet& other);
	CUnicodeSet& operator=(CUnicodeSet&& other) noexcept;

	bool Has(wchar_t ch) const
	{
		const uint32 code = static_cast<uint32>(ch);
		if (code >= static_cast<uint32>(CodeLimit)) {
			return false;
		}
		const CUnicodeSetPage* page = pages[code >> 10];
		return page != nullptr && ((page->GetWords()[(code >> 5) & 31] >> (code & 31)) & 1);
	}
	// Every character of the text is a member (true for the empty text).
	bool Has(const CUnicodeString& text) const;
	bool Has(const wchar_t* text, int length) const;
	// Some character of the text is a member.
	bool HasOneOf(const CUnicodeString& text) const;
	bool HasOneOf(const wchar_t* text, int length) const;

	void Add(wchar_t ch);
	// Adds first..last inclusive (clipped to U+0000..U+FFFF; nothing when last < first).
	void AddRange(wchar_t first, wchar_t last);
	void Add(const CUnicodeString& text);
	void Remove(wchar_t ch);
	void RemoveRange(wchar_t first, wchar_t last);
	// Frees every page.
	void Empty();

	bool IsEmpty() const;
	int Count() const;
	// Members in increasing order; -1 when there is none further.
	int FirstElement() const { return NextElement(-1); }
	int NextElement(int code) const;

	bool Intersects(const CUnicodeSet& other) const;
	// Every member of `other` is a member of this set.
	bool Has(const CUnicodeSet& other) const;

	CUnicodeSet& operator|=(const CUnicodeSet& other);
	CUnicodeSet& operator|=(wchar_t ch)
	{
		Add(ch);
		return *this;
	}
	CUnicodeSet& operator&=(const CUnicodeSet& other);
	CUnicodeSet& operator-=(const CUnicodeSet& other);
	CUnicodeSet& operator-=(wchar_t ch)
	{
		Remove(ch);
		return *this;
	}
	// Complement within U+0000..U+FFFF.
	void Invert();
	CUnicodeSet operator~() const;
	friend CUnicodeSet operator|(CUnicodeSet a, const CUnicodeSet& b) { return a |= b; }
	friend CUnicodeSet operator|(CUnicodeSet a, wchar_t ch) { return a |= ch; }
	friend CUnicodeSet operator&(CUnicodeSet a, const CUnicodeSet& b) { return a &= b; }
	friend CUnicodeSet operator-(CUnicodeSet a, const CUnicodeSet& b) { return a -= b; }

	// Same members (absent and empty pages are alike).
	bool operator==(const CUnicodeSet& other) const;
	bool operator!=(const CUnicodeSet& other) const { return !(*this == other); }

	// Page access for code that works page by page; null for an absent page. `index` in 0..63.
	const CUnicodeSetPage* GetPage(int index) const
	{
		ZOBJ_ASSERT(index >= 0 && index < PageCount);
		return pages[index];
	}
	// The page, allocated when absent.
	CUnicodeSetPage* GetOrCreatePage(int index);

private:
	CUnicodeSetPage* pages[PageCount];

	static bool isEmptyPage(const CUnicodeSetPage* page) { return page == nullptr || page->IsEmpty(); }
	void freePage(int index);
};

} // namespace ZObj
