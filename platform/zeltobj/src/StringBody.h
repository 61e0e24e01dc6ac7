#pragma once
// The shared buffer behind CUnicodeString and CString, and the buffer handling both classes share.
//
// A body is one block from doAlloc: the header below, then `capacity + 1` characters (room for the
// terminator). The empty text of each character type is one static body that is never counted, changed
// or freed, so empty strings cost no allocation and no atomic traffic.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstring>
#include <cwchar>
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

inline std::size_t TerminatedLength(const char* text)
{
	return std::strlen(text);
}

inline std::size_t TerminatedLength(const wchar_t* text)
{
	return std::wcslen(text);
}

// Body operations over a body type derived from TBody<T> (the classes' private CBody). `body` is the
// string's own body pointer: operations that change the text replace it.
template <class T, class Body> struct TBodyOps {
	// One counted reference to a body, given up when the scope ends, also by an exception.
	class CHold {
	public:
		explicit CHold(Body* held) : body(held) {}
		CHold(const CHold&) = delete;
		CHold& operator=(const CHold&) = delete;
		~CHold() { Release(body); }

		Body* const body;
	};

	static Body* Empty()
	{
		static TEmptyBody<Body, T> empty = {};
		static_assert(offsetof(decltype(empty), terminator) == sizeof(Body), "terminator must follow the header");
		return &empty.head;
	}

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
		SetEnd(body, length);
		return body;
	}

	// The body of a zero-terminated text; null counts as empty.
	static Body* CreateTerminated(const T* text)
	{
		if (text == nullptr || text[0] == 0) {
			return Empty();
		}
		const std::size_t length = TerminatedLength(text);
		if (length > static_cast<std::size_t>(MaxLength<T>())) {
			ThrowMemoryException();
		}
		return Create(text, static_cast<int>(length));
	}

	static Body* CreateCounted(const T* text, int length)
	{
		ZOBJ_ASSERT(length >= 0 && (text != nullptr || length == 0));
		return length > 0 ? Create(text, length) : Empty();
	}

	static Body* CreateRepeated(T ch, int count)
	{
		if (count <= 0) {
			return Empty();
		}
		Body* body = Allocate(count);
		std::fill_n(body->Text(), count, ch);
		SetEnd(body, count);
		return body;
	}

	static void AddRef(Body* body)
	{
		if (body != Empty()) {
			body->refs.fetch_add(1, std::memory_order_relaxed);
		}
	}

	static void Release(Body* body)
	{
		if (body != Empty() && body->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
			body->~Body();
			doFree(body);
		}
	}

	static void Assign(Body*& body, Body* other)
	{
		if (body != other) {
			AddRef(other);
			Release(body);
			body = other;
		}
	}

	// Takes over `other`, which is left empty.
	static void Take(Body*& body, Body*& other)
	{
		if (&body != &other) {
			Release(body);
			body = other;
			other = Empty();
		}
	}

	static void Clear(Body*& body)
	{
		Release(body);
		body = Empty();
	}

	static void SetEnd(Body* body, int length)
	{
		body->length = length;
		body->Text()[length] = 0;
	}

	// Makes `body` an unshared, writable body with room for `capacity` characters, keeping the text
	// (cut to `capacity` when shorter). Growth past the current room is geometric so appends are
	// amortised constant time.
	static void MakeUnique(Body*& body, int capacity)
	{
		const bool shared = body == Empty() || body->refs.load(std::memory_order_acquire) != 1;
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
		SetEnd(fresh, keep);
		Release(body);
		body = fresh;
	}

	static T* GetBuffer(Body*& body, int length)
	{
		ZOBJ_ASSERT(length >= 0);
		MakeUnique(body, length > body->length ? length : body->length);
		return body->Text();
	}

	static void ReleaseBuffer(Body* body, int length)
	{
		if (body == Empty()) {
			ZOBJ_ASSERT(length <= 0);
			return;
		}
		if (length < 0) {
			const T* text = body->Text();
			length = 0;
			while (length < body->capacity && text[length] != 0) {
				length++;
			}
		}
		ZOBJ_ASSERT(length <= body->capacity);
		SetEnd(body, length);
	}

	static void SetLength(Body*& body, int length)
	{
		ZOBJ_ASSERT(length >= 0);
		if (length == body->length) {
			return;
		}
		if (length == 0) {
			Clear(body);
			return;
		}
		const int oldLength = body->length;
		MakeUnique(body, length);
		if (length > oldLength) {
			std::fill_n(body->Text() + oldLength, length - oldLength, T(0));
		}
		SetEnd(body, length);
	}

	static void Append(Body*& body, const T* text, int length)
	{
		ZOBJ_ASSERT(length >= 0 && (text != nullptr || length == 0));
		if (length == 0) {
			return;
		}
		const int oldLength = body->length;
		if (length > MaxLength<T>() - oldLength) {
			ThrowMemoryException();
		}
		if (body == Empty()) {
			body = Create(text, length);
			return;
		}
		// `text` may lie in this string's own buffer, which growing would free.
		const T* own = body->Text();
		if (text >= own && text <= own + oldLength) {
			const CHold copy(Create(text, length));
			Append(body, copy.body->Text(), length);
			return;
		}
		MakeUnique(body, oldLength + length);
		std::memcpy(body->Text() + oldLength, text, static_cast<std::size_t>(length) * sizeof(T));
		SetEnd(body, oldLength + length);
	}

	// Appends the text of another string's body, which may be this very one.
	static void Append(Body*& body, Body* text)
	{
		if (body == Empty()) {
			Assign(body, text);
			return;
		}
		if (text == body) {
			// Counted while it is appended, so that the grown text is a fresh copy of exactly the new size.
			AddRef(text);
			const CHold keep(text);
			Append(body, keep.body->Text(), keep.body->length);
			return;
		}
		Append(body, text->Text(), text->length);
	}

	static void Append(Body*& body, T ch)
	{
		const int oldLength = body->length;
		if (oldLength == MaxLength<T>()) {
			ThrowMemoryException();
		}
		MakeUnique(body, oldLength + 1);
		body->Text()[oldLength] = ch;
		SetEnd(body, oldLength + 1);
	}
};

// "ERR_BAD_ARGUMENT", the identifier of the strings' check errors.
inline const CMessage& MsgBadArgument()
{
	static const CMessage message("ERR_BAD_ARGUMENT");
	return message;
}

} // namespace StringDetail
} // namespace ZObj
