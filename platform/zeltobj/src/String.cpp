// CString: the reference-counted 8-bit text.

#include <ZObj/UnicodeString.h>

#include "StringBody.h"

#include <cstddef>

namespace ZObj {

using namespace StringDetail;

struct CString::CBody : TBody<char> {
};

namespace {

// Named with the body type at the point of use, where the private CBody is accessible.
template <class Body> using TOps = TBodyOps<char, Body>;


bool isAsciiSpace(char ch)
{
	return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

char asciiUpper(char ch)
{
	return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
}

char asciiLower(char ch)
{
	return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
}

} // namespace

CString::CBody* CString::emptyBody()
{
	static TEmptyBody<CBody, char> empty = {};
	static_assert(offsetof(decltype(empty), terminator) == sizeof(CBody), "terminator must follow the header");
	return &empty.head;
}

CString::CString() : body(emptyBody()) {}

CString::CString(const char* text) : body(emptyBody())
{
	if (text != nullptr && text[0] != 0) {
		const std::size_t length = std::strlen(text);
		if (length > static_cast<std::size_t>(MaxLength<char>())) {
			ThrowMemoryException();
		}
		body = TOps<CBody>::Create(text, static_cast<int>(length));
	}
}

CString::CString(const char* text, int length) : body(emptyBody())
{
	ZOBJ_ASSERT(length >= 0 && (text != nullptr || length == 0));
	if (length > 0) {
		body = TOps<CBody>::Create(text, length);
	}
}

CString::CString(char ch, int count) : body(emptyBody())
{
	if (count > 0) {
		body = TOps<CBody>::Allocate(count);
		std::memset(body->Text(), ch, static_cast<std::size_t>(count));
		setLength(count);
	}
}

CString::CString(const CString& other) : body(other.body)
{
	TOps<CBody>::AddRef(body, emptyBody());
}

CString::CString(CString&& other) noexcept : body(other.body)
{
	other.body = emptyBody();
}

CString::~CString()
{
	TOps<CBody>::Release(body, emptyBody());
}

CString& CString::operator=(const CString& other)
{
	if (body != other.body) {
		TOps<CBody>::AddRef(other.body, emptyBody());
		TOps<CBody>::Release(body, emptyBody());
		body = other.body;
	}
	return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
	if (this != &other) {
		TOps<CBody>::Release(body, emptyBody());
		body = other.body;
		other.body = emptyBody();
	}
	return *this;
}

int CString::Length() const
{
	return body->length;
}

const char* CString::Ptr() const
{
	return body->Text();
}

char CString::operator[](int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < body->length);
	return body->Text()[index];
}

void CString::Empty()
{
	TOps<CBody>::Release(body, emptyBody());
	body = emptyBody();
}

void CString::makeUnique(int capacity)
{
	TOps<CBody>::MakeUnique(body, emptyBody(), capacity);
}

void CString::setLength(int length)
{
	body->length = length;
	body->Text()[length] = 0;
}

char* CString::GetBuffer(int length)
{
	ZOBJ_ASSERT(length >= 0);
	makeUnique(length > body->length ? length : body->length);
	return body->Text();
}

void CString::ReleaseBuffer(int length)
{
	if (body == emptyBody()) {
		ZOBJ_ASSERT(length <= 0);
		return;
	}
	if (length < 0) {
		const char* text = body->Text();
		length = 0;
		while (length < body->capacity && text[length] != 0) {
			length++;
		}
	}
	ZOBJ_ASSERT(length <= body->capacity);
	setLength(length);
}

void CString::SetLength(int length)
{
	ZOBJ_ASSERT(length >= 0);
	if (length == body->length) {
		return;
	}
	if (length == 0) {
		Empty();
		return;
	}
	const int oldLength = body->length;
	makeUnique(length);
	if (length > oldLength) {
		std::memset(body->Text() + oldLength, 0, static_cast<std::size_t>(length - oldLength));
	}
	setLength(length);
}

CString& CString::Append(const char* text, int length)
{
	ZOBJ_ASSERT(length >= 0 && (text != nullptr || length == 0));
	if (length == 0) {
		return *this;
	}
	const int oldLength = body->length;
	if (length > MaxLength<char>() - oldLength) {
		ThrowMemoryException();
	}
	if (body == emptyBody()) {
		body = TOps<CBody>::Create(text, length);
		return *this;
	}
	const char* own = body->Text();
	if (text >= own && text <= own + oldLength) {
		CString copy(text, length);
		return Append(copy.Ptr(), copy.Length());
	}
	makeUnique(oldLength + length);
	std::memcpy(body->Text() + oldLength, text, static_cast<std::size_t>(length));
	setLength(oldLength + length);
	return *this;
}

CString& CString::Append(const CString& text)
{
	if (body == emptyBody()) {
		*this = text;
		return *this;
	}
	if (&text == this) {
		CString copy(text);
		return Append(copy.Ptr(), copy.Length());
	}
	return Append(text.Ptr(), text.Length());
}

CString& CString::Append(char ch)
{
	const int oldLength = body->length;
	if (oldLength == MaxLength<char>()) {
		ThrowMemoryException();
	}
	makeUnique(oldLength + 1);
	body->Text()[oldLength] = ch;
	setLength(oldLength + 1);
	return *this;
}

CString CString::Mid(int first, int count) const
{
	if (!ClampRange(body->length, first, count)) {
		return CString();
	}
	if (count == body->length) {
		return *this;
	}
	return CString(body->Text() + first, count);
}

CString CString::Mid(int first) const
{
	if (first < 0) {
		first = 0;
	}
	return Mid(first, body->length - first);
}

CString CString::Left(int count) const
{
	return Mid(0, count);
}

CString CString::Right(int count) const
{
	if (count <= 0) {
		return CString();
	}
	if (count > body->length) {
		count = body->length;
	}
	return Mid(body->length - count, count);
}

int CString::Find(char ch, int from) const
{
	return FindChar(body->Text(), body->length, ch, from);
}

int CString::Find(const CString& text, int from) const
{
	return FindText(body->Text(), body->length, text.Ptr(), text.Length(), from);
}

int CString::ReverseFind(char ch) const
{
	return ReverseFindChar(body->Text(), body->length, ch);
}

CString& CString::Trim()
{
	TrimRight();
	return TrimLeft();
}

CString& CString::TrimLeft()
{
	const char* text = body->Text();
	int first = 0;
	while (first < body->length && isAsciiSpace(text[first])) {
		first++;
	}
	if (first > 0) {
		*this = Mid(first);
	}
	return *this;
}

CString& CString::TrimRight()
{
	const char* text = body->Text();
	int end = body->length;
	while (end > 0 && isAsciiSpace(text[end - 1])) {
		end--;
	}
	if (end < body->length) {
		*this = Left(end);
	}
	return *this;
}

namespace {

template <char (*Map)(char)> void mapBytes(CString& text)
{
	const char* source = text.Ptr();
	const int length = text.Length();
	int i = 0;
	while (i < length && Map(source[i]) == source[i]) {
		i++;
	}
	if (i == length) {
		return;
	}
	char* buffer = text.GetBuffer(length);
	for (; i < length; i++) {
		buffer[i] = Map(buffer[i]);
	}
	text.ReleaseBuffer(length);
}

} // namespace

CString& CString::MakeUpper()
{
	mapBytes<asciiUpper>(*this);
	return *this;
}

CString& CString::MakeLower()
{
	mapBytes<asciiLower>(*this);
	return *this;
}

int CString::Cmp(const CString& other) const
{
	if (body == other.body) {
		return 0;
	}
	return Compare<char, uint8>(Ptr(), Length(), other.Ptr(), other.Length(), [](char c) { return c; });
}

bool CString::operator==(const char* other) const
{
	const char* text = body->Text();
	const int length = body->length;
	if (other == nullptr) {
		return length == 0;
	}
	for (int i = 0; i < length; i++) {
		if (other[i] == 0 || other[i] != text[i]) {
			return false;
		}
	}
	return other[length] == 0;
}

int CString::CmpNoCase(const CString& other) const
{
	if (body == other.body) {
		return 0;
	}
	return Compare<char, uint8>(Ptr(), Length(), other.Ptr(), other.Length(), asciiLower);
}

CString operator+(const CString& a, const CString& b)
{
	if (a.IsEmpty()) {
		return b;
	}
	CString result(a);
	result.Append(b);
	return result;
}

} // namespace ZObj
