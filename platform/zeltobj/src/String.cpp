// CString: the reference-counted 8-bit text.

#include <ZObj/UnicodeString.h>

#include "StringBody.h"
#include "StringText.h"

namespace ZObj {

using namespace StringDetail;

struct CString::CBody : TBody<char> {};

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
	return TOps<CBody>::Empty();
}

CString::CString() : body(emptyBody()) {}

CString::CString(const char* text) : body(TOps<CBody>::CreateTerminated(text)) {}

CString::CString(const char* text, int length) : body(TOps<CBody>::CreateCounted(text, length)) {}

CString::CString(char ch, int count) : body(TOps<CBody>::CreateRepeated(ch, count)) {}

CString::CString(const CString& other) : body(other.body)
{
	TOps<CBody>::AddRef(body);
}

CString::CString(CString&& other) noexcept : body(other.body)
{
	other.body = emptyBody();
}

CString::~CString()
{
	TOps<CBody>::Release(body);
}

CString& CString::operator=(const CString& other)
{
	TOps<CBody>::Assign(body, other.body);
	return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
	TOps<CBody>::Take(body, other.body);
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
	TOps<CBody>::Clear(body);
}

void CString::makeUnique(int capacity)
{
	TOps<CBody>::MakeUnique(body, capacity);
}

void CString::setLength(int length)
{
	TOps<CBody>::SetEnd(body, length);
}

char* CString::GetBuffer(int length)
{
	return TOps<CBody>::GetBuffer(body, length);
}

void CString::ReleaseBuffer(int length)
{
	TOps<CBody>::ReleaseBuffer(body, length);
}

void CString::SetLength(int length)
{
	TOps<CBody>::SetLength(body, length);
}

CString& CString::Append(const char* text, int length)
{
	TOps<CBody>::Append(body, text, length);
	return *this;
}

CString& CString::Append(const CString& text)
{
	TOps<CBody>::Append(body, text.body);
	return *this;
}

CString& CString::Append(char ch)
{
	TOps<CBody>::Append(body, ch);
	return *this;
}

CString CString::Mid(int first, int count) const
{
	return MidOf(*this, first, count);
}

CString CString::Mid(int first) const
{
	return MidFrom(*this, first);
}

CString CString::Left(int count) const
{
	return Mid(0, count);
}

CString CString::Right(int count) const
{
	return RightOf(*this, count);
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
	TrimStart<isAsciiSpace>(*this);
	return *this;
}

CString& CString::TrimRight()
{
	TrimEnd<isAsciiSpace>(*this);
	return *this;
}

CString& CString::MakeUpper()
{
	MapCharacters<asciiUpper>(*this);
	return *this;
}

CString& CString::MakeLower()
{
	MapCharacters<asciiLower>(*this);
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
	return EqualsTerminated(body->Text(), body->length, other);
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
	return Concatenate(a, b);
}

} // namespace ZObj
