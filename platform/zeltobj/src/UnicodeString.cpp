// CUnicodeString: the reference-counted wide text.

#include <cwchar>

#include <ZObj/UnicodeString.h>

#include "StringBody.h"
#include "StringText.h"

namespace ZObj {

using namespace StringDetail;

struct CUnicodeString::CBody : TBody<wchar_t> {};

namespace {

// Named with the body type at the point of use, where the private CBody is accessible.
template <class Body> using TOps = TBodyOps<wchar_t, Body>;

} // namespace

CUnicodeString::CBody* CUnicodeString::emptyBody()
{
	return TOps<CBody>::Empty();
}

CUnicodeString::CUnicodeString() : body(emptyBody()) {}

CUnicodeString::CUnicodeString(const wchar_t* text) : body(TOps<CBody>::CreateTerminated(text)) {}

CUnicodeString::CUnicodeString(const wchar_t* text, int length) : body(TOps<CBody>::CreateCounted(text, length)) {}

CUnicodeString::CUnicodeString(wchar_t ch, int count) : body(TOps<CBody>::CreateRepeated(ch, count)) {}

CUnicodeString::CUnicodeString(const CUnicodeString& other) : body(other.body)
{
	TOps<CBody>::AddRef(body);
}

CUnicodeString::CUnicodeString(CUnicodeString&& other) noexcept : body(other.body)
{
	other.body = emptyBody();
}

CUnicodeString::~CUnicodeString()
{
	TOps<CBody>::Release(body);
}

CUnicodeString& CUnicodeString::operator=(const CUnicodeString& other)
{
	TOps<CBody>::Assign(body, other.body);
	return *this;
}

CUnicodeString& CUnicodeString::operator=(CUnicodeString&& other) noexcept
{
	TOps<CBody>::Take(body, other.body);
	return *this;
}

CUnicodeString& CUnicodeString::operator=(const wchar_t* text)
{
	// `text` may point into this string's own buffer, so build the new text before releasing.
	CUnicodeString copy(text);
	return *this = static_cast<CUnicodeString&&>(copy);
}

int CUnicodeString::Length() const
{
	return body->length;
}

const wchar_t* CUnicodeString::Ptr() const
{
	return body->Text();
}

wchar_t CUnicodeString::operator[](int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < body->length);
	return body->Text()[index];
}

void CUnicodeString::Empty()
{
	TOps<CBody>::Clear(body);
}

void CUnicodeString::makeUnique(int capacity)
{
	TOps<CBody>::MakeUnique(body, capacity);
}

void CUnicodeString::setLength(int length)
{
	TOps<CBody>::SetEnd(body, length);
}

wchar_t* CUnicodeString::GetBuffer(int length)
{
	return TOps<CBody>::GetBuffer(body, length);
}

void CUnicodeString::ReleaseBuffer(int length)
{
	TOps<CBody>::ReleaseBuffer(body, length);
}

void CUnicodeString::SetLength(int length)
{
	TOps<CBody>::SetLength(body, length);
}

CUnicodeString& CUnicodeString::Append(const wchar_t* text, int length)
{
	TOps<CBody>::Append(body, text, length);
	return *this;
}

CUnicodeString& CUnicodeString::Append(const CUnicodeString& text)
{
	TOps<CBody>::Append(body, text.body);
	return *this;
}

CUnicodeString& CUnicodeString::Append(wchar_t ch)
{
	TOps<CBody>::Append(body, ch);
	return *this;
}

void CUnicodeString::Insert(int position, const CUnicodeString& text)
{
	const int oldLength = body->length;
	const int count = text.Length();
	if (count == 0) {
		return;
	}
	position = position < 0 ? 0 : (position > oldLength ? oldLength : position);
	if (count > MaxLength<wchar_t>() - oldLength) {
		ThrowMemoryException();
	}
	const CUnicodeString keep(text); // `text` may be this very string
	makeUnique(oldLength + count);
	wchar_t* buffer = body->Text();
	std::wmemmove(buffer + position + count, buffer + position, static_cast<std::size_t>(oldLength - position));
	std::wmemcpy(buffer + position, keep.Ptr(), static_cast<std::size_t>(count));
	setLength(oldLength + count);
}

void CUnicodeString::Delete(int position, int count)
{
	const int oldLength = body->length;
	if (!ClampRange(oldLength, position, count)) {
		return;
	}
	if (count == oldLength) {
		Empty();
		return;
	}
	makeUnique(oldLength);
	wchar_t* buffer = body->Text();
	std::wmemmove(buffer + position, buffer + position + count, static_cast<std::size_t>(oldLength - position - count));
	setLength(oldLength - count);
}

CUnicodeString CUnicodeString::Mid(int first, int count) const
{
	return MidOf(*this, first, count);
}

CUnicodeString CUnicodeString::Mid(int first) const
{
	return MidFrom(*this, first);
}

CUnicodeString CUnicodeString::Left(int count) const
{
	return Mid(0, count);
}

CUnicodeString CUnicodeString::Right(int count) const
{
	return RightOf(*this, count);
}

int CUnicodeString::Find(wchar_t ch, int from) const
{
	return FindChar(body->Text(), body->length, ch, from);
}

int CUnicodeString::Find(const CUnicodeString& text, int from) const
{
	return FindText(body->Text(), body->length, text.Ptr(), text.Length(), from);
}

int CUnicodeString::ReverseFind(wchar_t ch) const
{
	return ReverseFindChar(body->Text(), body->length, ch);
}

namespace {

bool isOneOf(wchar_t ch, const wchar_t* chars, int count)
{
	for (int i = 0; i < count; i++) {
		if (chars[i] == ch) {
			return true;
		}
	}
	return false;
}

} // namespace

int CUnicodeString::FindOneOf(const CUnicodeString& chars, int from) const
{
	const wchar_t* text = body->Text();
	for (int i = from < 0 ? 0 : from; i < body->length; i++) {
		if (isOneOf(text[i], chars.Ptr(), chars.Length())) {
			return i;
		}
	}
	return -1;
}

int CUnicodeString::ReverseFindOneOf(const CUnicodeString& chars) const
{
	const wchar_t* text = body->Text();
	for (int i = body->length - 1; i >= 0; i--) {
		if (isOneOf(text[i], chars.Ptr(), chars.Length())) {
			return i;
		}
	}
	return -1;
}

int CUnicodeString::ReplaceAll(const CUnicodeString& what, const CUnicodeString& with)
{
	const int whatLength = what.Length();
	if (whatLength == 0) {
		return 0;
	}
	const wchar_t* text = body->Text();
	const int length = body->length;
	int found = 0;
	for (int at = FindText(text, length, what.Ptr(), whatLength, 0); at >= 0;
		 at = FindText(text, length, what.Ptr(), whatLength, at + whatLength)) {
		found++;
	}
	if (found == 0) {
		return 0;
	}
	// One pass into a new buffer of the exact final size.
	const long long newLength = length + static_cast<long long>(found) * (with.Length() - whatLength);
	if (newLength > MaxLength<wchar_t>()) {
		ThrowMemoryException();
	}
	CUnicodeString result;
	wchar_t* out = result.GetBuffer(static_cast<int>(newLength));
	int from = 0;
	for (int at = FindText(text, length, what.Ptr(), whatLength, 0); at >= 0;
		 at = FindText(text, length, what.Ptr(), whatLength, from)) {
		std::wmemcpy(out, text + from, static_cast<std::size_t>(at - from));
		out += at - from;
		std::wmemcpy(out, with.Ptr(), static_cast<std::size_t>(with.Length()));
		out += with.Length();
		from = at + whatLength;
	}
	std::wmemcpy(out, text + from, static_cast<std::size_t>(length - from));
	result.ReleaseBuffer(static_cast<int>(newLength));
	*this = static_cast<CUnicodeString&&>(result);
	return found;
}

CUnicodeString& CUnicodeString::Trim()
{
	TrimRight();
	return TrimLeft();
}

CUnicodeString& CUnicodeString::TrimLeft()
{
	TrimStart<IsSpace>(*this);
	return *this;
}

CUnicodeString& CUnicodeString::TrimRight()
{
	TrimEnd<IsSpace>(*this);
	return *this;
}

CUnicodeString& CUnicodeString::MakeUpper()
{
	MapCharacters<ToUpper>(*this);
	return *this;
}

CUnicodeString& CUnicodeString::MakeLower()
{
	MapCharacters<ToLower>(*this);
	return *this;
}

CUnicodeString CUnicodeString::MakeUpperCopy() const
{
	CUnicodeString copy(*this);
	return copy.MakeUpper();
}

CUnicodeString CUnicodeString::MakeLowerCopy() const
{
	CUnicodeString copy(*this);
	return copy.MakeLower();
}

int CUnicodeString::Cmp(const CUnicodeString& other) const
{
	if (body == other.body) {
		return 0;
	}
	return Compare<wchar_t, uint32>(Ptr(), Length(), other.Ptr(), other.Length(), [](wchar_t c) { return c; });
}

bool CUnicodeString::operator==(const wchar_t* other) const
{
	return EqualsTerminated(body->Text(), body->length, other);
}

int CUnicodeString::CmpNoCase(const CUnicodeString& other) const
{
	if (body == other.body) {
		return 0;
	}
	// Lower case of the upper case folds the letters with two lower-case forms (final sigma, micro sign,
	// long s) onto one.
	return Compare<wchar_t, uint32>(Ptr(), Length(), other.Ptr(), other.Length(),
									[](wchar_t c) { return ToLower(ToUpper(c)); });
}

CUnicodeString operator+(const CUnicodeString& a, const CUnicodeString& b)
{
	return Concatenate(a, b);
}

CUnicodeString operator+(const CUnicodeString& a, const wchar_t* b)
{
	return a + CUnicodeString(b);
}

CUnicodeString operator+(const wchar_t* a, const CUnicodeString& b)
{
	return CUnicodeString(a) + b;
}

} // namespace ZObj
