// Splitting and joining texts.

#include <cwchar>

#include <ZObj/StringTools.h>

namespace ZObj {

void SplitStringsByDelimiter(const CUnicodeString& text, const CUnicodeString& delimiter, CArray<CUnicodeString>& parts)
{
	parts.DeleteAll();
	if (text.IsEmpty()) {
		return;
	}
	if (delimiter.IsEmpty()) {
		parts.Add(text);
		return;
	}
	int from = 0;
	for (int at = text.Find(delimiter); at >= 0; at = text.Find(delimiter, from)) {
		parts.Add(text.Mid(from, at - from));
		from = at + delimiter.Length();
	}
	parts.Add(text.Mid(from));
}

CUnicodeString JoinStrings(const CArray<CUnicodeString>& parts, const CUnicodeString& delimiter)
{
	const int count = parts.Size();
	if (count == 0) {
		return CUnicodeString();
	}
	if (count == 1) {
		return parts[0];
	}
	// One buffer of the final size.
	long long length = static_cast<long long>(delimiter.Length()) * (count - 1);
	for (int i = 0; i < count; i++) {
		length += parts[i].Length();
	}
	if (length > INT32_MAX / static_cast<long long>(sizeof(wchar_t))) {
		ThrowMemoryException();
	}
	CUnicodeString result;
	wchar_t* out = result.GetBuffer(static_cast<int>(length));
	for (int i = 0; i < count; i++) {
		if (i > 0) {
			std::wmemcpy(out, delimiter.Ptr(), static_cast<std::size_t>(delimiter.Length()));
			out += delimiter.Length();
		}
		std::wmemcpy(out, parts[i].Ptr(), static_cast<std::size_t>(parts[i].Length()));
		out += parts[i].Length();
	}
	result.ReleaseBuffer(static_cast<int>(length));
	return result;
}

} // namespace ZObj
