#include <ZObj/UnicodeSet.h>

#include <ZObj/Memory.h>

#include <cstring>
#include <new>

namespace ZObj {

CUnicodeSetPage* CUnicodeSetAllocator::Alloc()
{
	void* block = doAllocOn(ProcessHeap(), sizeof(CUnicodeSetPage));
	return new (block) CUnicodeSetPage();
}

void CUnicodeSetAllocator::Free(CUnicodeSetPage* page)
{
	if (page != nullptr) {
		page->~CUnicodeSetPage();
		doFree(page);
	}
}

CUnicodeSet::CUnicodeSet()
{
	std::memset(pages, 0, sizeof(pages));
}

CUnicodeSet::CUnicodeSet(const wchar_t* text) : CUnicodeSet()
{
	if (text != nullptr) {
		for (; *text != 0; text++) {
			Add(*text);
		}
	}
}

CUnicodeSet::CUnicodeSet(const CUnicodeString& text) : CUnicodeSet()
{
	Add(text);
}

CUnicodeSet::CUnicodeSet(const CUnicodeSet& other) : CUnicodeSet()
{
	*this = other;
}

CUnicodeSet::CUnicodeSet(CUnicodeSet&& other) noexcept
{
	std::memcpy(pages, other.pages, sizeof(pages));
	std::memset(other.pages, 0, sizeof(other.pages));
}

CUnicodeSet::~CUnicodeSet()
{
	Empty();
}

CUnicodeSet& CUnicodeSet::operator=(const CUnicodeSet& other)
{
	if (this == &other) {
		return *this;
	}
	for (int i = 0; i < PageCount; i++) {
		if (isEmptyPage(other.pages[i])) {
			freePage(i);
		} else {
			*GetOrCreatePage(i) = *other.pages[i];
		}
	}
	return *this;
}

CUnicodeSet& CUnicodeSet::operator=(CUnicodeSet&& other) noexcept
{
	if (this != &other) {
		Empty();
		std::memcpy(pages, other.pages, sizeof(pages));
		std::memset(other.pages, 0, sizeof(other.pages));
	}
	return *this;
}

void CUnicodeSet::freePage(int index)
{
	CUnicodeSetAllocator::Free(pages[index]);
	pages[index] = nullptr;
}

CUnicodeSetPage* CUnicodeSet::GetOrCreatePage(int index)
{
	ZOBJ_ASSERT(index >= 0 && index < PageCount);
	if (pages[index] == nullptr) {
		pages[index] = CUnicodeSetAllocator::Alloc();
	}
	return pages[index];
}

bool CUnicodeSet::Has(const wchar_t* text, int length) const
{
	for (int i = 0; i < length; i++) {
		if (!Has(text[i])) {
			return false;
		}
	}
	return true;
}

bool CUnicodeSet::Has(const CUnicodeString& text) const
{
	return Has(text.Ptr(), text.Length());
}

bool CUnicodeSet::HasOneOf(const wchar_t* text, int length) const
{
	for (int i = 0; i < length; i++) {
		if (Has(text[i])) {
			return true;
		}
	}
	return false;
}

bool CUnicodeSet::HasOneOf(const CUnicodeString& text) const
{
	return HasOneOf(text.Ptr(), text.Length());
}

void CUnicodeSet::Add(wchar_t ch)
{
	const uint32 code = static_cast<uint32>(ch);
	if (code < static_cast<uint32>(CodeLimit)) {
		GetOrCreatePage(static_cast<int>(code >> 10))->Set(static_cast<int>(code & 1023));
	}
}

void CUnicodeSet::Add(const CUnicodeString& text)
{
	const wchar_t* chars = text.Ptr();
	const int length = text.Length();
	for (int i = 0; i < length; i++) {
		Add(chars[i]);
	}
}

void CUnicodeSet::Remove(wchar_t ch)
{
	const uint32 code = static_cast<uint32>(ch);
	if (code < static_cast<uint32>(CodeLimit) && pages[code >> 10] != nullptr) {
		pages[code >> 10]->Reset(static_cast<int>(code & 1023));
	}
}

namespace {

// Clips an inclusive range of wide characters to the set's codes; false when nothing is left.
bool clipRange(wchar_t first, wchar_t last, int& from, int& to)
{
	from = first < 0 ? 0 : static_cast<int>(first);
	to = last >= CUnicodeSet::CodeLimit ? CUnicodeSet::CodeLimit - 1 : static_cast<int>(last);
	return from <= to;
}

// Sets or clears bits from..to (within one page) word by word.
void changeBits(uint32* words, int from, int to, bool value)
{
	while (from <= to) {
		const int wordIndex = from >> 5;
		const int lastInWord = (wordIndex << 5) + 31 < to ? (wordIndex << 5) + 31 : to;
		const int low = from & 31;
		const int high = lastInWord & 31;
		const uint32 mask = (high == 31 ? 0xFFFFFFFFu : ((1u << (high + 1)) - 1)) & ~((1u << low) - 1);
		if (value) {
			words[wordIndex] |= mask;
		} else {
			words[wordIndex] &= ~mask;
		}
		from = lastInWord + 1;
	}
}

// Splits the inclusive range first..last, clipped to the set's codes, at page borders and calls
// `change(page, from, to)` with each part's positions within its page.
template <class Change> void forEachPagePart(wchar_t first, wchar_t last, Change change)
{
	int from, to;
	if (!clipRange(first, last, from, to)) {
		return;
	}
	while (from <= to) {
		const int page = from >> 10;
		const int pageLast = (page << 10) + 1023 < to ? (page << 10) + 1023 : to;
		change(page, from & 1023, pageLast & 1023);
		from = pageLast + 1;
	}
}

} // namespace

void CUnicodeSet::AddRange(wchar_t first, wchar_t last)
{
	forEachPagePart(first, last, [this](int page, int from, int to) {
		changeBits(GetOrCreatePage(page)->GetWords(), from, to, true);
	});
}

void CUnicodeSet::RemoveRange(wchar_t first, wchar_t last)
{
	forEachPagePart(first, last, [this](int page, int from, int to) {
		if (pages[page] != nullptr) {
			changeBits(pages[page]->GetWords(), from, to, false);
		}
	});
}

void CUnicodeSet::Empty()
{
	for (int i = PageCount - 1; i >= 0; i--) {
		if (pages[i] != nullptr) {
			freePage(i);
		}
	}
}

bool CUnicodeSet::IsEmpty() const
{
	for (int i = 0; i < PageCount; i++) {
		if (!isEmptyPage(pages[i])) {
			return false;
		}
	}
	return true;
}

int CUnicodeSet::Count() const
{
	int result = 0;
	for (int i = 0; i < PageCount; i++) {
		if (pages[i] != nullptr) {
			result += pages[i]->Count();
		}
	}
	return result;
}

int CUnicodeSet::NextElement(int code) const
{
	if (code >= CodeLimit - 1) {
		return -1;
	}
	int page = code < 0 ? 0 : code >> 10;
	int position = code < 0 ? -1 : (code & 1023);
	for (; page < PageCount; page++, position = -1) {
		if (pages[page] != nullptr) {
			const int next = pages[page]->NextElement(position);
			if (next >= 0) {
				return (page << 10) + next;
			}
		}
	}
	return -1;
}

bool CUnicodeSet::Intersects(const CUnicodeSet& other) const
{
	for (int i = 0; i < PageCount; i++) {
		if (pages[i] != nullptr && other.pages[i] != nullptr && pages[i]->Intersects(*other.pages[i])) {
			return true;
		}
	}
	return false;
}

bool CUnicodeSet::Has(const CUnicodeSet& other) const
{
	for (int i = 0; i < PageCount; i++) {
		if (isEmptyPage(other.pages[i])) {
			continue;
		}
		if (pages[i] == nullptr || !pages[i]->Has(*other.pages[i])) {
			return false;
		}
	}
	return true;
}

CUnicodeSet& CUnicodeSet::operator|=(const CUnicodeSet& other)
{
	for (int i = 0; i < PageCount; i++) {
		if (!isEmptyPage(other.pages[i])) {
			*GetOrCreatePage(i) |= *other.pages[i];
		}
	}
	return *this;
}

CUnicodeSet& CUnicodeSet::operator&=(const CUnicodeSet& other)
{
	for (int i = 0; i < PageCount; i++) {
		if (pages[i] == nullptr) {
			continue;
		}
		if (other.pages[i] == nullptr) {
			freePage(i);
		} else {
			*pages[i] &= *other.pages[i];
		}
	}
	return *this;
}

CUnicodeSet& CUnicodeSet::operator-=(const CUnicodeSet& other)
{
	for (int i = 0; i < PageCount; i++) {
		if (pages[i] != nullptr && other.pages[i] != nullptr) {
			*pages[i] -= *other.pages[i];
		}
	}
	return *this;
}

void CUnicodeSet::Invert()
{
	for (int i = 0; i < PageCount; i++) {
		GetOrCreatePage(i)->Invert();
	}
}

CUnicodeSet CUnicodeSet::operator~() const
{
	CUnicodeSet result(*this);
	result.Invert();
	return result;
}

bool CUnicodeSet::operator==(const CUnicodeSet& other) const
{
	for (int i = 0; i < PageCount; i++) {
		const CUnicodeSetPage* a = pages[i];
		const CUnicodeSetPage* b = other.pages[i];
		if (a == nullptr || b == nullptr) {
			if (!isEmptyPage(a) || !isEmptyPage(b)) {
				return false;
			}
		} else if (*a != *b) {
			return false;
		}
	}
	return true;
}

} // namespace ZObj
