#pragma once
// The shared buffer behind CUnicodeString and CString, and the text algorithms both classes use.
//
// A body is one block from doAlloc: the header below, then `capacity + 1` characters (room for the
// terminator). The empty text of each character type is one static body that is never counted, changed
// or freed, so empty strings cost no allocation and no atomic traffic.

#include <atomic>
#include <climits>
#include <cstring>
#include <new>

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

namespace ZObj {
namespace StringDetail {

template <class T> struct TBody {
	std::atomic<int> refs;
	int length;
	int capacity;

	T* Text() { return reinterpret_cast<T*>(this + 1); }
	const T* Text() const { return reinterpret_cast<const T*>(this + 1); }
};

// The static empty body: the header directly followed by its terminator. Zero-initialised, so it is
// constant-initialised and ready before any static constructor of any library runs.
template <class Body, class T> struct TEmptyBody {
	Body head;
	T terminator;
};
static_assert(sizeof(TBody<wchar_t>) % alignof(wchar_t) == 0, "text must follow the header directly");

// Longest text whose block size still fits an int with room for the header.
template <class T> constexpr int MaxLength()
{
	return static_cast<int>((INT_MAX - sizeof(TBody<T>)) / sizeof(T)) - 1;
}

// Body operations over a body type derived from TBody<T> (the classes' private CBody).
template <class T, class Body> struct TBodyOps {
	static Body* Allocate(int capacity)
	{
		if (capacity < 0 || capacity > MaxLength<T>()) {
			ThrowMemoryException();
		}
		void* block = doAlloc(sizeof(TBody<T>) + (static_cast<std::size_t>(capacity) + 1) * sizeof(T));
		Body* body = new (block) Body;
		body->refs.store(1, std::memory_order_relaxed);
		body->length = 0;
		body->capacity = capacity;
		body->Text()[0] = 0;
		return body;
	}

	static Body* Create(const T* text, int length)
	{
		Body* body = Allocate(length);
		std::memcpy(body->Text(), text, static_cast<std::size_t>(length) * sizeof(T));
		body->length = length;
		body->Text()[length] = 0;
		return body;
	}

	static void AddRef(Body* body, Body* empty)
	{
		if (body != empty) {
			body->refs.fetch_add(1, std::memory_order_relaxed);
		}
	}

	static void Release(Body* body, Body* empty)
	{
		if (body != empty && body->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
			body->~Body();
			doFree(body);
		}
	}

	// Makes `body` an unshared, writable body with room for `capacity` characters, keeping the text
	// (cut to `capacity` when shorter). Growth past the current room is geometric so appends are
	// amortised constant time.
	static void MakeUnique(Body*& body, Body* empty, int capacity)
	{
		const bool shared = body == empty || body->refs.load(std::memory_order_acquire) != 1;
		if (!shared && capacity <= body->capacity) {
			return;
		}
		int room = capacity;
		if (!shared) {
			const int grown = body->capacity + body->capacity / 2;
			if (grown > room && grown <= MaxLength<T>()) {
				room = grown;
			}
		}
		Body* fresh = Allocate(room);
		const int keep = body->length < capacity ? body->length : capacity;
		std::memcpy(fresh->Text(), body->Text(), static_cast<std::size_t>(keep) * sizeof(T));
		fresh->length = keep;
		fresh->Text()[keep] = 0;
		Release(body, empty);
		body = fresh;
	}
};

// "ERR_BAD_ARGUMENT", the identifier of the strings' check errors.
inline const CMessage& MsgBadArgument()
{
	static const CMessage message("ERR_BAD_ARGUMENT");
	return message;
}

// Clamps [first, first + count) into [0, length); returns false when nothing is left.
inline bool ClampRange(int length, int& first, int& count)
{
	long long begin = first;
	long long end = static_cast<long long>(first) + count;
	if (begin < 0) {
		begin = 0;
	}
	if (end > length) {
		end = length;
	}
	if (count <= 0 || begin >= end) {
		first = 0;
		count = 0;
		return false;
	}
	first = static_cast<int>(begin);
	count = static_cast<int>(end - begin);
	return true;
}

template <class T> int FindChar(const T* text, int length, T ch, int from)
{
	if (from < 0) {
		from = 0;
	}
	for (int i = from; i < length; i++) {
		if (text[i] == ch) {
			return i;
		}
	}
	return -1;
}

template <class T> int FindText(const T* text, int length, const T* what, int whatLength, int from)
{
	if (from < 0) {
		from = 0;
	}
	if (whatLength <= 0 || whatLength > length) {
		return -1;
	}
	const T first = what[0];
	const std::size_t restBytes = static_cast<std::size_t>(whatLength - 1) * sizeof(T);
	for (int i = from; i <= length - whatLength; i++) {
		if (text[i] == first && std::memcmp(text + i + 1, what + 1, restBytes) == 0) {
			return i;
		}
	}
	return -1;
}

template <class T> int ReverseFindChar(const T* text, int length, T ch)
{
	for (int i = length - 1; i >= 0; i--) {
		if (text[i] == ch) {
			return i;
		}
	}
	return -1;
}

// Ordinal comparison; characters compare as unsigned values so that the order does not depend on the
// signedness of the character type.
template <class T, class Unsigned, class Map>
int Compare(const T* a, int aLength, const T* b, int bLength, Map map)
{
	const int common = aLength < bLength ? aLength : bLength;
	for (int i = 0; i < common; i++) {
		const Unsigned ca = static_cast<Unsigned>(map(a[i]));
		const Unsigned cb = static_cast<Unsigned>(map(b[i]));
		if (ca != cb) {
			return ca < cb ? -1 : 1;
		}
	}
	return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
}

} // namespace StringDetail
} // namespace ZObj
