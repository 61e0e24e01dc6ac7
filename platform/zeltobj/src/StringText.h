#pragma once
// The text operations CUnicodeString and CString share, written once over the character type or over the
// string class (through its public members). The two classes differ only where their character sets do
// (white space, letter case), which the callers pass in.

#include <cstring>

namespace ZObj {
namespace StringDetail {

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
template <class T, class Unsigned, class Map> int Compare(const T* a, int aLength, const T* b, int bLength, Map map)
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

// Equality with a zero-terminated text (null counts as empty), without measuring it first.
template <class T> bool EqualsTerminated(const T* text, int length, const T* other)
{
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

// Operations over the string class S (CString or CUnicodeString).

template <class S> S MidOf(const S& text, int first, int count)
{
	if (!ClampRange(text.Length(), first, count)) {
		return S();
	}
	if (count == text.Length()) {
		return text;
	}
	return S(text.Ptr() + first, count);
}

template <class S> S MidFrom(const S& text, int first)
{
	if (first < 0) {
		first = 0;
	}
	return text.Mid(first, text.Length() - first);
}

template <class S> S RightOf(const S& text, int count)
{
	if (count <= 0) {
		return S();
	}
	if (count > text.Length()) {
		count = text.Length();
	}
	return text.Mid(text.Length() - count, count);
}

template <auto IsWhite, class S> void TrimStart(S& text)
{
	const auto* chars = text.Ptr();
	int first = 0;
	while (first < text.Length() && IsWhite(chars[first])) {
		first++;
	}
	if (first > 0) {
		text = text.Mid(first);
	}
}

template <auto IsWhite, class S> void TrimEnd(S& text)
{
	const auto* chars = text.Ptr();
	int end = text.Length();
	while (end > 0 && IsWhite(chars[end - 1])) {
		end--;
	}
	if (end < text.Length()) {
		text = text.Left(end);
	}
}

// Changes the case in place, copying the shared buffer only when some character actually changes.
template <auto Map, class S> void MapCharacters(S& text)
{
	const auto* source = text.Ptr();
	const int length = text.Length();
	int i = 0;
	while (i < length && Map(source[i]) == source[i]) {
		i++;
	}
	if (i == length) {
		return;
	}
	auto* buffer = text.GetBuffer(length);
	for (; i < length; i++) {
		buffer[i] = Map(buffer[i]);
	}
	text.ReleaseBuffer(length);
}

template <class S> S Concatenate(const S& a, const S& b)
{
	if (a.IsEmpty()) {
		return b;
	}
	S result(a);
	result.Append(b);
	return result;
}

} // namespace StringDetail
} // namespace ZObj
