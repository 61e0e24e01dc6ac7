#include "LetterString.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

using ZObj::int32;

namespace {

// Capacities grow in steps of this many bytes, so repeated appends reallocate only now and then.
const int CapacityStep = 16;
// Bytes allocated beyond the capacity: the three header fields and room for the terminator.
const int BodyOverhead = 16;
// Representative of "a letter" next to a string whose neighbours are unknown: the first member of the
// letter set.
const TLetter RepresentativeLetter = 35;

int minimalCapacity(int length)
{
	return (2 * length + CapacityStep - 1) / CapacityStep * CapacityStep;
}

int letterCount(const TLetter* letters)
{
	int count = 0;
	while (letters[count] != 0) {
		count++;
	}
	return count;
}

void convertCase(TLetter* letters, int length, int language, int flags, bool upper)
{
	if (length == 0) {
		return;
	}
	const TLetter before = (flags & 1) != 0 ? 0 : RepresentativeLetter;
	const TLetter after = (flags & 2) != 0 ? 0 : RepresentativeLetter;
	TLetter previous = before;
	for (int i = 0; i < length; i++) {
		const TLetter next = i + 1 < length ? letters[i + 1] : after;
		const int context = GetLetterCaseContext(previous, next);
		letters[i] =
			upper ? LetterToUpperCase(letters[i], language, context) : LetterToLowerCase(letters[i], language, context);
		previous = letters[i];
	}
}

} // namespace

void CLetterStringBody::Release()
{
	if (RefCount.fetch_sub(1, std::memory_order_acq_rel) > 1) {
		return;
	}
	ZOBJ_ASSERT(RefCount.load(std::memory_order_relaxed) == 0 && !IsSharedEmpty());
	std::free(this);
}

void CLetterStringBody::InitializeSharedEmpty(CLetterStringBody* body, TLetter* terminator)
{
	ZOBJ_ASSERT(terminator == body->Letters());
	body->RefCount.store(SharedEmptyRefCount, std::memory_order_relaxed);
	body->Length = 0;
	body->Capacity = SharedEmptyCapacity;
	*terminator = 0;
}

CLetterStringBody* CLetterString::emptyBody()
{
	CLetterStringBody* empty = GetEmptyLetterStringBody();
	empty->AddRef();
	return empty;
}

CLetterString::CLetterString() : body(emptyBody()) {}

CLetterString::CLetterString(CLetterStringBody* body_) : body(body_)
{
	ZOBJ_ASSERT(body != nullptr);
}

CLetterString::CLetterString(const CLetterString& other) : body(other.body)
{
	body->AddRef();
}

CLetterString::CLetterString(CLetterString&& other) noexcept : body(other.body)
{
	// The moved-from string keeps a reference of its own so that its destructor stays balanced.
	body->AddRef();
}

CLetterString::~CLetterString()
{
	// A destructor cannot raise: the last reference of a proper body frees it, and the shared empty body,
	// which only its context frees, is left alone.
	if (body->RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && !body->IsSharedEmpty()) {
		std::free(body);
	}
}

CLetterString& CLetterString::operator=(const CLetterString& other)
{
	if (body != other.body) {
		other.body->AddRef();
		replaceBody(other.body);
	}
	return *this;
}

CLetterString& CLetterString::operator=(CLetterString&& other) noexcept
{
	std::swap(body, other.body);
	return *this;
}

void CLetterString::replaceBody(CLetterStringBody* newBody)
{
	CLetterStringBody* old = body;
	body = newBody;
	old->Release();
}

TLetter CLetterString::operator[](int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < body->Length);
	return body->Letters()[index];
}

CLetterStringBody* CLetterString::Create(int length)
{
	ZOBJ_ASSERT(length > 0);
	// Bounded so that the byte count below cannot overflow.
	ZOBJ_ASSERT(length <= (0x7FFFFFFF - BodyOverhead - CapacityStep) / 2);
	const int capacity = minimalCapacity(length);
	void* memory = std::malloc(static_cast<size_t>(capacity) + BodyOverhead);
	if (memory == nullptr) {
		ZObj::ThrowMemoryException();
	}
	CLetterStringBody* body = static_cast<CLetterStringBody*>(memory);
	new (&body->RefCount) std::atomic<int32>(1);
	body->Length = length;
	body->Capacity = capacity;
	body->Letters()[length] = 0;
	return body;
}

void CLetterString::SetLength(CLetterStringBody* body, int length)
{
	ZOBJ_ASSERT(body != nullptr);
	ZOBJ_ASSERT(body->RefCount.load(std::memory_order_relaxed) == 1 || body->Capacity == 0);
	ZOBJ_ASSERT(length >= 0 && 2 * length <= body->Capacity);
	body->Length = length;
}

CLetterString CLetterString::CopyFrom(const TLetter* letters)
{
	ZOBJ_ASSERT(letters != nullptr);
	return CreateFromLetters(letters, letterCount(letters));
}

CLetterString CLetterString::CreateFromLetters(const TLetter* letters, int maxCount)
{
	ZOBJ_ASSERT(letters != nullptr && maxCount >= 0);
	int count = 0;
	while (count < maxCount && letters[count] != 0) {
		count++;
	}
	if (count == 0) {
		return CLetterString();
	}
	CLetterStringBody* body = Create(count);
	std::memcpy(body->Letters(), letters, sizeof(TLetter) * static_cast<size_t>(count));
	return CLetterString(body);
}

CLetterString CLetterString::CreateRepeated(TLetter letter, int count)
{
	ZOBJ_ASSERT(count >= 0);
	if (count == 0) {
		return CLetterString();
	}
	ZOBJ_ASSERT(letter != 0);
	CLetterStringBody* body = Create(count);
	std::fill(body->Letters(), body->Letters() + count, letter);
	return CLetterString(body);
}

CLetterString CLetterString::Concatenate(const TLetter* a, int countA, const TLetter* b, int countB)
{
	ZOBJ_ASSERT(countA >= 0 && countB >= 0 && (countA == 0 || a != nullptr) && (countB == 0 || b != nullptr));
	if (countA + countB == 0) {
		return CLetterString();
	}
	CLetterStringBody* body = Create(countA + countB);
	std::memcpy(body->Letters(), a, sizeof(TLetter) * static_cast<size_t>(countA));
	std::memcpy(body->Letters() + countA, b, sizeof(TLetter) * static_cast<size_t>(countB));
	return CLetterString(body);
}

void CLetterString::Assign(const TLetter* letters, int count)
{
	ZOBJ_ASSERT(count >= 0 && (count == 0 || letters != nullptr));
	// The copy is made before the old body goes, so letters inside this string's own body are fine.
	CLetterStringBody* newBody = count == 0 ? emptyBody() : Create(count);
	if (count > 0) {
		std::memcpy(newBody->Letters(), letters, sizeof(TLetter) * static_cast<size_t>(count));
	}
	replaceBody(newBody);
}

bool CLetterString::isUnsharedFor(int length) const
{
	if (body->Capacity == 0 && length == 0) {
		return true;
	}
	return body->RefCount.load(std::memory_order_acquire) == 1;
}

TLetter* CLetterString::GetBuffer(int length)
{
	ZOBJ_ASSERT(length >= 0);
	if (isUnsharedFor(length) && body->Capacity >= 2 * length) {
		return body->Letters();
	}
	const int room = std::max(body->Length, length);
	ZOBJ_ASSERT(room > 0);
	CLetterStringBody* newBody = Create(room);
	newBody->Length = body->Length;
	std::memcpy(newBody->Letters(), body->Letters(), sizeof(TLetter) * static_cast<size_t>(body->Length + 1));
	replaceBody(newBody);
	return body->Letters();
}

void CLetterString::ReleaseBuffer(int length)
{
	ZOBJ_ASSERT(isUnsharedFor(length));
	ZOBJ_ASSERT(length >= 0 && 2 * length <= body->Capacity);
	body->Length = length;
	body->Letters()[length] = 0;
}

void CLetterString::ReleaseBufferToZero()
{
	// The first zero lies within the capacity: every body keeps its terminator inside its room.
	const int room = body->Capacity / 2;
	int length = 0;
	while (length < room && body->Letters()[length] != 0) {
		length++;
	}
	ReleaseBuffer(length);
}

TLetter* CLetterString::GetBufferSetLength(int length)
{
	ZOBJ_ASSERT(length >= 0);
	GetBuffer(length);
	ReleaseBuffer(length);
	return body->Letters();
}

void CLetterString::FreeExtra()
{
	if (body->Length == 0) {
		if (!body->IsSharedEmpty()) {
			replaceBody(emptyBody());
		}
		return;
	}
	if (body->Capacity - minimalCapacity(body->Length) <= CapacityStep) {
		return;
	}
	CLetterStringBody* newBody = Create(body->Length);
	std::memcpy(newBody->Letters(), body->Letters(), sizeof(TLetter) * static_cast<size_t>(body->Length));
	replaceBody(newBody);
}

void CLetterString::SetAt(int index, TLetter letter)
{
	ZOBJ_ASSERT(index >= 0 && index < body->Length && letter != 0);
	const int length = body->Length;
	GetBuffer(length)[index] = letter;
	ReleaseBuffer(length);
}

void CLetterString::Reverse()
{
	const int length = body->Length;
	if (length == 0) {
		return;
	}
	TLetter* letters = GetBuffer(length);
	std::reverse(letters, letters + length);
	ReleaseBuffer(length);
}

void CLetterString::Delete(int index, int count)
{
	const int length = body->Length;
	ZOBJ_ASSERT(index >= 0 && index <= length && count >= 0 && count <= length - index);
	if (count == 0) {
		return;
	}
	TLetter* letters = GetBuffer(length);
	std::memmove(letters + index, letters + index + count,
				 sizeof(TLetter) * static_cast<size_t>(length - index - count));
	ReleaseBuffer(length - count);
}

void CLetterString::Truncate(int newLength)
{
	const int length = body->Length;
	if (newLength == length) {
		return;
	}
	ZOBJ_ASSERT(newLength >= 0 && newLength < length);
	GetBuffer(length);
	ReleaseBuffer(newLength);
}

void CLetterString::Insert(int index, const TLetter* letters, int count)
{
	const int length = body->Length;
	ZOBJ_ASSERT(index >= 0 && index <= length && count >= 0 && (count == 0 || letters != nullptr));
	if (count == 0) {
		return;
	}
	// The inserted letters may lie in this string's own body, which GetBuffer can replace: copy them first.
	CLetterString source = CreateFromLettersExact(letters, count);
	TLetter* buffer = GetBuffer(length + count);
	std::memmove(buffer + index + count, buffer + index, sizeof(TLetter) * static_cast<size_t>(length - index));
	std::memcpy(buffer + index, source.Letters(), sizeof(TLetter) * static_cast<size_t>(count));
	ReleaseBuffer(length + count);
}

void CLetterString::Append(const TLetter* letters, int count)
{
	Insert(body->Length, letters, count);
}

void CLetterString::MakeUpper(int language, int flags)
{
	const int length = body->Length;
	if (length == 0) {
		return;
	}
	convertCase(GetBuffer(length), length, language, flags, true);
	ReleaseBuffer(length);
}

void CLetterString::MakeLower(int language, int flags)
{
	const int length = body->Length;
	if (length == 0) {
		return;
	}
	convertCase(GetBuffer(length), length, language, flags, false);
	ReleaseBuffer(length);
}

CLetterString CLetterString::Mid(int start, int count) const
{
	const int length = body->Length;
	ZOBJ_ASSERT(start >= 0 && start <= length && count >= 0 && count <= length - start);
	if (count == 0) {
		return CLetterString();
	}
	return CreateFromLettersExact(body->Letters() + start, count);
}

int CLetterString::SpanIncluding(const CDynamicBitSet& set, int start) const
{
	ZOBJ_ASSERT(start >= 0 && start < body->Length);
	int end = start;
	while (end < body->Length && set.Has(body->Letters()[end])) {
		end++;
	}
	return end - start;
}

int CLetterString::SpanExcluding(const CDynamicBitSet& set, int start) const
{
	ZOBJ_ASSERT(start >= 0 && start < body->Length);
	int end = start;
	while (end < body->Length && !set.Has(body->Letters()[end])) {
		end++;
	}
	return end - start;
}

int CLetterString::FindOneOf(const CDynamicBitSet& set) const
{
	for (int i = 0; i < body->Length; i++) {
		if (set.Has(body->Letters()[i])) {
			return i;
		}
	}
	return -1;
}

int CLetterString::Find(const TLetter* letters) const
{
	ZOBJ_ASSERT(letters != nullptr);
	const int count = letterCount(letters);
	const int length = body->Length;
	if (count == 0) {
		return 0;
	}
	for (int i = 0; i + count <= length; i++) {
		if (std::memcmp(body->Letters() + i, letters, sizeof(TLetter) * static_cast<size_t>(count)) == 0) {
			return i;
		}
	}
	return -1;
}

int CLetterString::FindLetter(TLetter letter, int start) const
{
	ZOBJ_ASSERT(start >= 0 && start <= body->Length);
	for (int i = start; i <= body->Length; i++) {
		if (body->Letters()[i] == letter) {
			return i;
		}
	}
	return -1;
}

int CLetterString::ReverseFind(TLetter letter) const
{
	for (int i = body->Length - 1; i >= 0; i--) {
		if (body->Letters()[i] == letter) {
			return i;
		}
	}
	return -1;
}

int CLetterString::CommonPrefixLength(const TLetter* letters) const
{
	ZOBJ_ASSERT(letters != nullptr);
	int i = 0;
	while (i < body->Length && letters[i] != 0 && letters[i] == body->Letters()[i]) {
		i++;
	}
	return i;
}

int CLetterString::Compare(const CLetterString& other) const
{
	const TLetter* a = body->Letters();
	const TLetter* b = other.body->Letters();
	for (int i = 0;; i++) {
		if (a[i] != b[i]) {
			return a[i] - b[i];
		}
		if (a[i] == 0) {
			return 0;
		}
	}
}

CLetterString CLetterString::CreateFromLettersExact(const TLetter* letters, int count)
{
	CLetterStringBody* body = Create(count);
	std::memcpy(body->Letters(), letters, sizeof(TLetter) * static_cast<size_t>(count));
	return CLetterString(body);
}

void MakeLetterBufferUpper(TLetter* letters, int language, int flags)
{
	ZOBJ_ASSERT(letters != nullptr);
	convertCase(letters, letterCount(letters), language, flags, true);
}

void MakeLetterBufferLower(TLetter* letters, int language, int flags)
{
	ZOBJ_ASSERT(letters != nullptr);
	convertCase(letters, letterCount(letters), language, flags, false);
}

ZObj::CUnicodeString LetterStringToUnicode(const CLetterString& letters)
{
	const int length = letters.Length();
	ZObj::CUnicodeString result;
	if (length > 0) {
		wchar_t* out = result.GetBuffer(length);
		for (int i = 0; i < length; i++) {
			out[i] = static_cast<wchar_t>(LetterCodeToUnicode(letters.Letters()[i]));
		}
		result.ReleaseBuffer(length);
	}
	return result;
}

CLetterString UnicodeToLetterString(const ZObj::CUnicodeString& text)
{
	const int length = text.Length();
	if (length == 0) {
		return CLetterString();
	}
	CLetterStringBody* body = CLetterString::Create(length);
	for (int i = 0; i < length; i++) {
		body->Letters()[i] = UnicodeToLetterCode(static_cast<ZObj::uint32>(text.Ptr()[i]) & 0xFFFF);
	}
	return CLetterString(body);
}
