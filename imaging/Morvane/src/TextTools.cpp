#include "Morvane/src/TextTools.h"

#include "Morvane/src/ResourceFile.h"

#include <cmath>

namespace Morvane {
namespace TextTools {

namespace {

const int CodePageUtf16Le = 1200;
const int CodePageUtf16Be = 1201;
const int CodePageUtf8 = 65001;
// Code page 0 is the system's default narrow code page, which is UTF-8 here.
const int CodePageDefault = 0;
// Chunk size of ReadTextStream: files without a usable length are read until they deliver nothing.
const int StreamChunk = 8192;
// DoubleToString composes values up to this size with up to this many fraction digits by itself.
const double FastPathLimit = 2000.0;
const int FastPathMaxPrecision = 6;
const int FastPathBufferLength = 15;
// Four hexadecimal digits follow an escape character.
const int EscapeDigits = 4;

// The shared results of DoubleToString for 0, -0, 1 and -1, built at load.
const ZObj::CUnicodeString textZero(L"0");
const ZObj::CUnicodeString textMinusZero(L"-0");
const ZObj::CUnicodeString textOne(L"1");
const ZObj::CUnicodeString textMinusOne(L"-1");

// The line that begins at `start` ends at the first "\r\n", "\n" or "\r". Returns where the next line
// begins and stores the end of this line's characters; -1 when the line runs to the end of the text.
int findNextLine(const wchar_t* text, int length, int start, int& lineEnd)
{
	for (int i = start; i < length; i++) {
		if (text[i] == L'\n' || text[i] == L'\r') {
			lineEnd = i;
			return text[i] == L'\r' && i + 1 < length && text[i + 1] == L'\n' ? i + 2 : i + 1;
		}
	}
	lineEnd = length;
	return -1;
}

int textLength(const wchar_t* text)
{
	int length = 0;
	while (text[length] != 0) {
		length++;
	}
	return length;
}

// Output reservation of the line tools: the input plus a quarter, at least 8 more characters.
int reservedLength(int length)
{
	const int extra = length / 4;
	return length + (extra < 8 ? 8 : extra);
}

class CTextBuilder {
public:
	explicit CTextBuilder(int reserve) : buffer(nullptr), length(0), capacity(reserve)
	{
		buffer = result.GetBuffer(capacity);
	}
	void Append(const wchar_t* text, int count)
	{
		if (length + count > capacity) {
			result.ReleaseBuffer(length);
			capacity = (length + count) * 2;
			buffer = result.GetBuffer(capacity);
		}
		for (int i = 0; i < count; i++) {
			buffer[length + i] = text[i];
		}
		length += count;
	}
	ZObj::CUnicodeString Finish()
	{
		result.ReleaseBuffer(length);
		return result;
	}

private:
	ZObj::CUnicodeString result;
	wchar_t* buffer;
	int length;
	int capacity;
};

int supportedCodePage(int codePage)
{
	return codePage == CodePageDefault && !ZObj::IsCodePageSupported(CodePageDefault) ? CodePageUtf8 : codePage;
}

void checkData(const ZObj::uint8* data, int size)
{
	ZOBJ_ASSERT(size >= 0);
	ZOBJ_ASSERT(data != nullptr || size == 0);
}

} // namespace

void SplitIntoLines(const wchar_t* text, ZObj::CArray<ZObj::CUnicodeString>& lines)
{
	ZOBJ_ASSERT(text != nullptr);
	lines.DeleteAll();
	const int length = textLength(text);
	int position = 0;
	while (position < length) {
		int lineEnd = 0;
		const int next = findNextLine(text, length, position, lineEnd);
		lines.Add(ZObj::CUnicodeString(text + position, lineEnd - position));
		if (next < 0) {
			break;
		}
		position = next;
	}
}

ZObj::CUnicodeString WrapText(const wchar_t* text, const wchar_t* separator, int maxLineLength)
{
	ZOBJ_ASSERT(text != nullptr && separator != nullptr && maxLineLength >= 1);
	const int length = textLength(text);
	if (length == 0) {
		return ZObj::CUnicodeString();
	}
	const int separatorLength = textLength(separator);
	CTextBuilder result(reservedLength(length));
	int position = 0;
	while (position < length) {
		int end = 0;
		const int next = findNextLine(text, length, position, end);
		int start = position;
		while (start < end) {
			// 1. Where this piece is cut: at the limit when it falls on white space, else after the last
			// white space before it, else hard at the limit.
			// Compared as a length, so that a huge maximum cannot overflow the limit.
			const bool restFits = maxLineLength >= end - start;
			const int limit = restFits ? end : start + maxLineLength;
			int cut = limit;
			if (restFits) {
				cut = end;
			} else if (!ZObj::IsSpace(text[limit])) {
				for (int i = limit; i > start; i--) {
					if (ZObj::IsSpace(text[i - 1])) {
						cut = i;
						break;
					}
				}
			}
			// 2. The piece without its trailing white space.
			int pieceEnd = cut;
			while (pieceEnd > start && ZObj::IsSpace(text[pieceEnd - 1])) {
				pieceEnd--;
			}
			result.Append(text + start, pieceEnd - start);
			// 3. White space at the cut is dropped.
			start = cut;
			while (start < end && ZObj::IsSpace(text[start])) {
				start++;
			}
			// 4. More of this line follows on a new line.
			if (start < end) {
				result.Append(separator, separatorLength);
			}
		}
		if (next < 0) {
			break;
		}
		result.Append(separator, separatorLength);
		position = next;
	}
	return result.Finish();
}

ZObj::CUnicodeString PrefixLines(const wchar_t* text, const wchar_t* prefix)
{
	ZOBJ_ASSERT(text != nullptr && prefix != nullptr);
	const int length = textLength(text);
	if (length == 0) {
		return ZObj::CUnicodeString();
	}
	const int prefixLength = textLength(prefix);
	CTextBuilder result(reservedLength(length));
	int position = 0;
	for (;;) {
		result.Append(prefix, prefixLength);
		int lineEnd = 0;
		const int next = findNextLine(text, length, position, lineEnd);
		if (next < 0) {
			result.Append(text + position, length - position);
			break;
		}
		result.Append(text + position, next - position);
		position = next;
		if (position == length) {
			break;
		}
	}
	return result.Finish();
}

ZObj::CUnicodeString Trimmed(const ZObj::CUnicodeString& text)
{
	ZObj::CUnicodeString result(text);
	result.Trim();
	return result;
}

ZObj::CUnicodeString Join(const ZObj::CArray<ZObj::CUnicodeString>& parts, const wchar_t* separator)
{
	ZOBJ_ASSERT(separator != nullptr);
	ZObj::CUnicodeString result;
	for (int i = 0; i < parts.Size(); i++) {
		if (i > 0) {
			result.Append(separator, textLength(separator));
		}
		result.Append(parts[i]);
	}
	return result;
}

void Split(const wchar_t* text, const wchar_t* delimiter, ZObj::CArray<ZObj::CUnicodeString>& parts, int flags)
{
	ZOBJ_ASSERT(text != nullptr && delimiter != nullptr && delimiter[0] != 0);
	parts.DeleteAll();
	const ZObj::CUnicodeString whole(text);
	const ZObj::CUnicodeString delimiterText(delimiter);
	const int length = whole.Length();
	int position = 0;
	while (position <= length) {
		const int found = whole.Find(delimiterText, position);
		const int partEnd = found < 0 ? length : found;
		ZObj::CUnicodeString part = whole.Mid(position, partEnd - position);
		if ((flags & SF_TrimParts) != 0) {
			part.Trim();
		}
		if ((flags & SF_SkipEmptyParts) == 0 || !part.IsEmpty()) {
			parts.Add(part);
		}
		position = found < 0 ? length + 1 : found + delimiterText.Length();
	}
}

ZObj::CUnicodeString EscapeChars(const ZObj::CUnicodeString& text, const wchar_t* charsToEscape, wchar_t escapeChar)
{
	ZOBJ_ASSERT(charsToEscape != nullptr);
	const ZObj::CUnicodeString escaped(charsToEscape);
	const int length = text.Length();
	auto needsEscape = [&](wchar_t ch) { return ch < 0x20 || ch == escapeChar || escaped.Find(ch) >= 0; };
	int first = 0;
	while (first < length && !needsEscape(text[first])) {
		first++;
	}
	if (first == length) {
		return text;
	}
	ZObj::CUnicodeString result = text.Left(first);
	for (int i = first; i < length; i++) {
		const wchar_t ch = text[i];
		if (needsEscape(ch)) {
			result.Append(ZObj::CUnicodeString::Format(L"%c%04X", escapeChar, static_cast<unsigned>(ch)));
		} else {
			result.Append(ch);
		}
	}
	return result;
}

ZObj::CUnicodeString UnescapeChars(const ZObj::CUnicodeString& text, wchar_t escapeChar)
{
	if (text.Find(escapeChar) < 0) {
		return text;
	}
	const int length = text.Length();
	ZObj::CUnicodeString result;
	int i = 0;
	while (i < length) {
		const wchar_t ch = text[i];
		if (ch == escapeChar && i + EscapeDigits < length) {
			int code = 0;
			if (text.Mid(i + 1, EscapeDigits).Value(code, 16) && code != 0) {
				result.Append(static_cast<wchar_t>(code));
				i += EscapeDigits + 1;
				continue;
			}
		}
		result.Append(ch);
		i++;
	}
	return result;
}

ZObj::CUnicodeString DoubleToString(double value, int precision, bool trimZeros)
{
	ZOBJ_ASSERT(precision >= 0);
	if (precision <= FastPathMaxPrecision && std::fabs(value) <= FastPathLimit) {
		static const ZObj::int32 powers[FastPathMaxPrecision + 1] = {1, 10, 100, 1000, 10000, 100000, 1000000};
		const ZObj::int32 p = powers[precision];
		const double scaled = value * p;
		const ZObj::int32 n = static_cast<ZObj::int32>(std::fabs(std::trunc(scaled > 0 ? scaled + 0.5 : scaled - 0.5)));
		if (precision == 0 || trimZeros) {
			if (n == 0) {
				return value < 0 ? textMinusZero : textZero;
			}
			if (n == p) {
				return value < 0 ? textMinusOne : textOne;
			}
		}
		// Composed from the right: fraction digits, point, integer digits, sign.
		wchar_t buffer[FastPathBufferLength];
		int at = FastPathBufferLength;
		ZObj::int32 fraction = n % p;
		bool anyFraction = false;
		for (int k = 0; k < precision; k++) {
			const int digit = fraction % 10;
			fraction /= 10;
			if (trimZeros && !anyFraction && digit == 0) {
				continue;
			}
			buffer[--at] = static_cast<wchar_t>(L'0' + digit);
			anyFraction = true;
		}
		if (anyFraction) {
			buffer[--at] = L'.';
		}
		ZObj::int32 integer = n / p;
		do {
			buffer[--at] = static_cast<wchar_t>(L'0' + integer % 10);
			integer /= 10;
		} while (integer > 0);
		if (value < 0) {
			buffer[--at] = L'-';
		}
		return ZObj::CUnicodeString(buffer + at, FastPathBufferLength - at);
	}

	ZObj::CUnicodeString text = ZObj::CUnicodeString::Format(L"%.*f", precision, value);
	text.ReplaceAll(L",", L".");
	if (trimZeros) {
		int point = text.Find(L'.');
		if (point < 0) {
			point = text.Find(L',');
		}
		if (point < 0) {
			return text;
		}
		for (int i = point + 1; i < text.Length(); i++) {
			if (text[i] < L'0' || text[i] > L'9') {
				return text;
			}
		}
		int end = text.Length();
		while (end > point + 1 && text[end - 1] == L'0') {
			end--;
		}
		if (end == point + 1) {
			end = point;
		}
		text = text.Left(end);
	}
	return text;
}

int DetectCodePage(const ZObj::uint8* data, int size, int defaultCodePage)
{
	checkData(data, size);
	if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
		return CodePageUtf16Le;
	}
	if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
		return CodePageUtf16Be;
	}
	if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
		return CodePageUtf8;
	}
	return defaultCodePage;
}

ZObj::CUnicodeString DecodeText(const ZObj::uint8* data, int size, int defaultCodePage)
{
	checkData(data, size);
	const int codePage = DetectCodePage(data, size, defaultCodePage);
	if (codePage == CodePageUtf16Le || codePage == CodePageUtf16Be) {
		const bool littleEndian = codePage == CodePageUtf16Le;
		int at = 0;
		if (size >= 2 && data[0] == (littleEndian ? 0xFF : 0xFE) && data[1] == (littleEndian ? 0xFE : 0xFF)) {
			at = 2;
		}
		const int units = (size - at) / 2;
		auto unitAt = [&](int k) -> ZObj::uint32 {
			const ZObj::uint8* p = data + at + 2 * k;
			return littleEndian ? (ZObj::uint32(p[0]) | (ZObj::uint32(p[1]) << 8))
								: ((ZObj::uint32(p[0]) << 8) | ZObj::uint32(p[1]));
		};
		ZObj::CUnicodeString result;
		wchar_t* out = result.GetBuffer(units);
		int written = 0;
		for (int k = 0; k < units; k++) {
			const ZObj::uint32 unit = unitAt(k);
			if (unit == 0) {
				out[written++] = L' ';
			} else if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units && unitAt(k + 1) >= 0xDC00 &&
					   unitAt(k + 1) <= 0xDFFF) {
				out[written++] = static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (unitAt(k + 1) - 0xDC00));
				k++;
			} else {
				out[written++] = static_cast<wchar_t>(unit);
			}
		}
		result.ReleaseBuffer(written);
		return result;
	}
	int at = 0;
	if (codePage == CodePageUtf8 && size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
		at = 3;
	}
	ZObj::CString bytes;
	char* out = bytes.GetBuffer(size - at);
	for (int i = at; i < size; i++) {
		out[i - at] = data[i] == 0 ? ' ' : static_cast<char>(data[i]);
	}
	bytes.ReleaseBuffer(size - at);
	return ZObj::CUnicodeString(bytes.Ptr(), bytes.Length(), supportedCodePage(codePage));
}

ZObj::CUnicodeString ReadText(ZObj::CBaseFile* file, int defaultCodePage)
{
	ZOBJ_ASSERT(file != nullptr);
	const ZObj::int64 length = file->GetLength();
	ZOBJ_ASSERT(length >= 0 && length <= 0x7FFFFFFF);
	ZObj::CArray<ZObj::uint8> bytes;
	bytes.SetSize(static_cast<int>(length));
	int done = 0;
	while (done < bytes.Size()) {
		const int read = file->Read(bytes.GetPtr() + done, bytes.Size() - done);
		if (read <= 0) {
			break;
		}
		done += read;
	}
	return DecodeText(bytes.GetPtr(), done, defaultCodePage);
}

ZObj::CUnicodeString ReadTextStream(ZObj::CBaseFile* file, int defaultCodePage)
{
	ZOBJ_ASSERT(file != nullptr);
	ZObj::CArray<ZObj::uint8> bytes;
	int done = 0;
	for (;;) {
		bytes.SetSize(done + StreamChunk);
		const int read = file->Read(bytes.GetPtr() + done, StreamChunk);
		if (read <= 0) {
			break;
		}
		done += read;
	}
	return DecodeText(bytes.GetPtr(), done, defaultCodePage);
}

ZObj::CUnicodeString LoadTextFile(const ZObj::CUnicodeString& path, int defaultCodePage)
{
	ZObj::CFile file(path, ZObj::CFile::OpenForReading);
	ZObj::CUnicodeString text = ReadText(&file, defaultCodePage);
	file.Close();
	return text;
}

ZObj::CUnicodeString LoadTextResource(const wchar_t* name, const wchar_t* type, int defaultCodePage, void* module)
{
	CResourceFile file(name, type, module);
	ZObj::CUnicodeString text = ReadText(&file, defaultCodePage);
	file.Close();
	return text;
}

void WriteText(ZObj::CBaseFile* file, const ZObj::CUnicodeString& text, int codePage)
{
	ZOBJ_ASSERT(file != nullptr);
	const bool atStart = file->GetPosition() == 0;
	if (codePage == CodePageUtf16Le || codePage == CodePageUtf16Be) {
		const bool littleEndian = codePage == CodePageUtf16Le;
		ZObj::CArray<ZObj::uint8> bytes;
		bytes.SetBufferSize(2 * text.Length() + 2);
		auto putUnit = [&](ZObj::uint32 unit) {
			const ZObj::uint8 low = static_cast<ZObj::uint8>(unit);
			const ZObj::uint8 high = static_cast<ZObj::uint8>(unit >> 8);
			bytes.Add(littleEndian ? low : high);
			bytes.Add(littleEndian ? high : low);
		};
		if (atStart) {
			putUnit(0xFEFF);
		}
		for (int i = 0; i < text.Length(); i++) {
			const ZObj::uint32 ch = static_cast<ZObj::uint32>(text[i]);
			if (ch >= 0x10000 && ch <= 0x10FFFF) {
				const ZObj::uint32 v = ch - 0x10000;
				putUnit(0xD800 | (v >> 10));
				putUnit(0xDC00 | (v & 0x3FF));
			} else {
				putUnit(ch);
			}
		}
		file->Write(bytes.GetPtr(), bytes.Size());
		return;
	}
	if (codePage == CodePageUtf8 && atStart) {
		static const ZObj::uint8 mark[3] = {0xEF, 0xBB, 0xBF};
		file->Write(mark, 3);
	}
	const ZObj::CString bytes = text.ToCodePage(supportedCodePage(codePage));
	file->Write(bytes.Ptr(), bytes.Length());
}

void SaveTextFile(const ZObj::CUnicodeString& path, const ZObj::CUnicodeString& text, int codePage)
{
	ZObj::CFile file(path, ZObj::CFile::CreateForWriting);
	WriteText(&file, text, codePage);
	file.Close();
}

} // namespace TextTools
} // namespace Morvane
