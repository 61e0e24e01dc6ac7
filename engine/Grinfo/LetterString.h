#pragma once
// CLetterString: the reference-counted, copy-on-write string of letter codes that the linguistic components
// pass words around in.
//
// Bodies live on the C heap; copies share a body and editing first gives the string its own. The empty
// value is one shared body per engine call, held by the letter-code module's per-call context: letter
// strings can be made only while an engine call is in progress and must be released before it ends.
// Misuse (indexes out of range, writing into a shared body) is an internal error and leaves the string
// with its previous body; every operation allocates its new body before it releases the old one.

#include "LetterCodes.h"

#include <ZObj/UnicodeString.h>

#include <atomic>

struct CLetterStringBody {
	std::atomic<ZObj::int32> RefCount;
	ZObj::int32 Length;
	ZObj::int32 Capacity; // bytes of room for letters, not counting the terminator
	// `Length` letters and a terminating 0 follow the header.

	TLetter* Letters() { return reinterpret_cast<TLetter*>(this + 1); }
	const TLetter* Letters() const { return reinterpret_cast<const TLetter*>(this + 1); }
	bool IsSharedEmpty() const { return Capacity == SharedEmptyCapacity; }

	void AddRef() { RefCount.fetch_add(1, std::memory_order_relaxed); }
	// Frees the body when the count drops to 0 or below; freeing a body that other references still hold,
	// or the shared empty body, is an internal error.
	void Release();

	// The shared empty body is the only one with this capacity: allocated bodies round to 16 bytes.
	static const ZObj::int32 SharedEmptyCapacity = 2;
	// Reference count of the shared empty body when its context creates it.
	static const ZObj::int32 SharedEmptyRefCount = 2;
	// Puts a shared empty body in place (used by the letter-code module's per-call context).
	static void InitializeSharedEmpty(CLetterStringBody* body, TLetter* terminator);
};
static_assert(sizeof(CLetterStringBody) == 12, "three 32-bit header fields");

// The shared empty body of the current engine call (internal error outside a call).
CLetterStringBody* GetEmptyLetterStringBody();

class CLetterString {
public:
	CLetterString();
	explicit CLetterString(CLetterStringBody* body); // takes over one reference
	CLetterString(const CLetterString& other);
	CLetterString(CLetterString&& other) noexcept;
	~CLetterString();
	CLetterString& operator=(const CLetterString& other);
	CLetterString& operator=(CLetterString&& other) noexcept;

	int Length() const { return body->Length; }
	bool IsEmpty() const { return body->Length == 0; }
	const TLetter* Letters() const { return body->Letters(); }
	TLetter operator[](int index) const;
	const CLetterStringBody* Body() const { return body; }

	// Body management.
	static CLetterStringBody* Create(int length);
	static void SetLength(CLetterStringBody* body, int length);

	// Construction; an empty result takes the shared empty body.
	static CLetterString CopyFrom(const TLetter* letters);
	static CLetterString CreateFromLetters(const TLetter* letters, int maxCount);
	static CLetterString CreateRepeated(TLetter letter, int count);
	static CLetterString Concatenate(const TLetter* a, int countA, const TLetter* b, int countB);
	void Assign(const TLetter* letters, int count);

	// Buffer access.
	TLetter* GetBuffer(int length);
	void ReleaseBuffer(int length);
	void ReleaseBufferToZero();
	TLetter* GetBufferSetLength(int length);
	void FreeExtra();

	// Editing.
	void SetAt(int index, TLetter letter);
	void Reverse();
	void Delete(int index, int count);
	void Truncate(int newLength);
	void Insert(int index, const TLetter* letters, int count);
	void Append(const TLetter* letters, int count);
	// Case conversion under a letter-code language; flag 1: nothing before the string, flag 2: nothing
	// after it (whole words use 3).
	void MakeUpper(int language, int flags);
	void MakeLower(int language, int flags);

	// Queries.
	CLetterString Mid(int start, int count) const;
	int SpanIncluding(const CDynamicBitSet& set, int start) const;
	int SpanExcluding(const CDynamicBitSet& set, int start) const;
	int FindOneOf(const CDynamicBitSet& set) const;
	int Find(const TLetter* letters) const;
	int FindLetter(TLetter letter, int start) const;
	int ReverseFind(TLetter letter) const;
	int CommonPrefixLength(const TLetter* letters) const;
	int Compare(const CLetterString& other) const;

private:
	CLetterStringBody* body;

	static CLetterStringBody* emptyBody();
	static CLetterString CreateFromLettersExact(const TLetter* letters, int count);
	void replaceBody(CLetterStringBody* newBody);
	bool isUnsharedFor(int length) const;
};

// Case conversion of a zero-terminated letter buffer in place (see CLetterString::MakeUpper).
void MakeLetterBufferUpper(TLetter* letters, int language, int flags);
void MakeLetterBufferLower(TLetter* letters, int language, int flags);

ZObj::CUnicodeString LetterStringToUnicode(const CLetterString& letters);
// Characters without a code become letter 0, which counts in the length.
CLetterString UnicodeToLetterString(const ZObj::CUnicodeString& text);
