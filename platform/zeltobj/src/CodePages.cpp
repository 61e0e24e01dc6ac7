// Conversions between wide text and 8-bit code pages: UTF-8 and UTF-16 built in, others registered.

#include <mutex>

#include <ZObj/Exceptions.h>
#include <ZObj/UnicodeString.h>

#include "StringBody.h"

namespace ZObj {

namespace {

const wchar_t ReplacementCharacter = 0xFFFD;
const uint32 MaxCodePoint = 0x10FFFF;
const uint32 FirstHighSurrogate = 0xD800;
const uint32 FirstLowSurrogate = 0xDC00;
const uint32 LastSurrogate = 0xDFFF;
const uint32 FirstSupplementary = 0x10000;

bool isHighSurrogate(uint32 c)
{
	return c >= FirstHighSurrogate && c < FirstLowSurrogate;
}

bool isLowSurrogate(uint32 c)
{
	return c >= FirstLowSurrogate && c <= LastSurrogate;
}

uint32 combineSurrogates(uint32 high, uint32 low)
{
	return FirstSupplementary + ((high - FirstHighSurrogate) << 10) + (low - FirstLowSurrogate);
}

// The code point starting at text[i] for encoding: a surrogate pair held in two characters counts as one
// code point (advancing `i` past both); a lone surrogate or a value outside Unicode becomes U+FFFD.
uint32 nextCodePoint(const wchar_t* text, int length, int& i)
{
	const uint32 c = static_cast<uint32>(text[i++]);
	if (c > MaxCodePoint) {
		return ReplacementCharacter;
	}
	if (isHighSurrogate(c) && i < length && isLowSurrogate(static_cast<uint32>(text[i]))) {
		return combineSurrogates(c, static_cast<uint32>(text[i++]));
	}
	if (c >= FirstHighSurrogate && c <= LastSurrogate) {
		return ReplacementCharacter;
	}
	return c;
}

// ---- UTF-8

// Decodes into `out` (room for `length` characters: every byte gives at most one); returns the count.
// Each maximal ill-formed part becomes one U+FFFD: a lead byte with the continuation bytes that could
// still have completed it.
int decodeUtf8(const uint8* bytes, int length, wchar_t* out)
{
	int count = 0;
	int i = 0;
	while (i < length) {
		const uint8 lead = bytes[i];
		if (lead < 0x80) {
			out[count++] = static_cast<wchar_t>(lead);
			i++;
			continue;
		}
		int trail;
		uint8 low = 0x80;
		uint8 high = 0xBF;
		uint32 c;
		if (lead >= 0xC2 && lead <= 0xDF) {
			trail = 1;
			c = lead & 0x1Fu;
		} else if (lead >= 0xE0 && lead <= 0xEF) {
			trail = 2;
			c = lead & 0x0Fu;
			if (lead == 0xE0) {
				low = 0xA0; // shorter forms are overlong
			} else if (lead == 0xED) {
				high = 0x9F; // U+D800..U+DFFF are not characters
			}
		} else if (lead >= 0xF0 && lead <= 0xF4) {
			trail = 3;
			c = lead & 0x07u;
			if (lead == 0xF0) {
				low = 0x90; // overlong
			} else if (lead == 0xF4) {
				high = 0x8F; // above U+10FFFF
			}
		} else {
			out[count++] = ReplacementCharacter;
			i++;
			continue;
		}
		i++;
		bool complete = true;
		for (int k = 0; k < trail; k++) {
			if (i >= length || bytes[i] < low || bytes[i] > high) {
				complete = false;
				break;
			}
			c = (c << 6) | (bytes[i] & 0x3Fu);
			i++;
			low = 0x80;
			high = 0xBF;
		}
		out[count++] = complete ? static_cast<wchar_t>(c) : ReplacementCharacter;
	}
	return count;
}

// The code point at `*s` for UTF-8 output (`s` advanced past it), resolving pairs and invalid values
// like nextCodePoint.
inline uint32 takeCodePoint(const wchar_t*& s, const wchar_t* end)
{
	uint32 c = static_cast<uint32>(*s++);
	if (c >= FirstHighSurrogate && c <= LastSurrogate) {
		if (isHighSurrogate(c) && s < end && isLowSurrogate(static_cast<uint32>(*s))) {
			c = combineSurrogates(c, static_cast<uint32>(*s++));
		} else {
			c = ReplacementCharacter;
		}
	} else if (c > MaxCodePoint) {
		c = ReplacementCharacter;
	}
	return c;
}

CString encodeUtf8(const wchar_t* text, int length)
{
	const wchar_t* const end = text + length;
	long long size = 0;
	for (const wchar_t* s = text; s < end;) {
		const uint32 c = takeCodePoint(s, end);
		size += c < 0x80 ? 1 : (c < 0x800 ? 2 : (c < FirstSupplementary ? 3 : 4));
	}
	if (size > 0x7FFFFFF0) {
		ThrowMemoryException();
	}
	CString result;
	if (size == 0) {
		return result;
	}
	char* const out = result.GetBuffer(static_cast<int>(size));
	char* p = out;
	for (const wchar_t* s = text; s < end;) {
		const uint32 c = takeCodePoint(s, end);
		if (c < 0x80) {
			*p++ = static_cast<char>(c);
		} else if (c < 0x800) {
			p[0] = static_cast<char>(0xC0 | (c >> 6));
			p[1] = static_cast<char>(0x80 | (c & 0x3F));
			p += 2;
		} else if (c < FirstSupplementary) {
			p[0] = static_cast<char>(0xE0 | (c >> 12));
			p[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
			p[2] = static_cast<char>(0x80 | (c & 0x3F));
			p += 3;
		} else {
			p[0] = static_cast<char>(0xF0 | (c >> 18));
			p[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
			p[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
			p[3] = static_cast<char>(0x80 | (c & 0x3F));
			p += 4;
		}
	}
	result.ReleaseBuffer(static_cast<int>(p - out));
	return result;
}

// ---- UTF-16

uint32 readUnit(const uint8* bytes, bool bigEndian)
{
	return bigEndian ? (static_cast<uint32>(bytes[0]) << 8) | bytes[1]
					 : (static_cast<uint32>(bytes[1]) << 8) | bytes[0];
}

// Decodes whole 16-bit units (an odd last byte is ignored) into `out` with room for length / 2.
int decodeUtf16(const uint8* bytes, int length, bool bigEndian, wchar_t* out)
{
	const int units = length / 2;
	int count = 0;
	for (int i = 0; i < units; i++) {
		const uint32 unit = readUnit(bytes + 2 * i, bigEndian);
		if (isHighSurrogate(unit) && i + 1 < units) {
			const uint32 next = readUnit(bytes + 2 * (i + 1), bigEndian);
			if (isLowSurrogate(next)) {
				out[count++] = static_cast<wchar_t>(combineSurrogates(unit, next));
				i++;
				continue;
			}
		}
		const bool lone = unit >= FirstHighSurrogate && unit <= LastSurrogate;
		out[count++] = lone ? ReplacementCharacter : static_cast<wchar_t>(unit);
	}
	return count;
}

void writeUnit(char* out, uint32 unit, bool bigEndian)
{
	const char high = static_cast<char>(unit >> 8);
	const char low = static_cast<char>(unit & 0xFF);
	out[0] = bigEndian ? high : low;
	out[1] = bigEndian ? low : high;
}

CString encodeUtf16(const wchar_t* text, int length, bool bigEndian)
{
	long long size = 0;
	for (int i = 0; i < length;) {
		size += nextCodePoint(text, length, i) >= FirstSupplementary ? 4 : 2;
	}
	if (size > 0x7FFFFFF0) {
		ThrowMemoryException();
	}
	CString result;
	if (size == 0) {
		return result;
	}
	char* out = result.GetBuffer(static_cast<int>(size));
	int n = 0;
	for (int i = 0; i < length;) {
		const uint32 c = nextCodePoint(text, length, i);
		if (c >= FirstSupplementary) {
			writeUnit(out + n, FirstHighSurrogate + ((c - FirstSupplementary) >> 10), bigEndian);
			writeUnit(out + n + 2, FirstLowSurrogate + ((c - FirstSupplementary) & 0x3FF), bigEndian);
			n += 4;
		} else {
			writeUnit(out + n, c, bigEndian);
			n += 2;
		}
	}
	result.ReleaseBuffer(n);
	return result;
}

// ---- Registry of further code pages

// The engine's language tables register a few dozen code pages at most; a fixed table needs no memory
// manager, so registrations made under a short-lived manager stay valid.
const int MaxRegisteredCodePages = 128;

struct CRegistration {
	int codePage;
	const CCodePageConverter* converter;
};

std::mutex registryLock;
CRegistration registry[MaxRegisteredCodePages];
int registryCount = 0;

bool isBuiltIn(int codePage)
{
	return codePage == CP_UTF8_ || codePage == CP_UTF16LE || codePage == CP_UTF16BE;
}

const CCodePageConverter* findConverter(int codePage)
{
	std::lock_guard<std::mutex> guard(registryLock);
	for (int i = 0; i < registryCount; i++) {
		if (registry[i].codePage == codePage) {
			return registry[i].converter;
		}
	}
	return nullptr;
}

[[noreturn]] void unsupportedCodePage(int codePage)
{
	GenerateCheck(StringDetail::MsgBadArgument(), L"Unsupported code page %1.", UnicodeStr(codePage).Ptr());
}

const CCodePageConverter& registeredConverter(int codePage)
{
	const CCodePageConverter* converter = findConverter(codePage);
	if (converter == nullptr) {
		unsupportedCodePage(codePage);
	}
	return *converter;
}

int measure(const char* text, int length, int codePage)
{
	ZOBJ_ASSERT(length >= -1 && (text != nullptr || length <= 0));
	if (length != -1) {
		return length;
	}
	if (text == nullptr) {
		return 0;
	}
	int size = 0;
	if (codePage == CP_UTF16LE || codePage == CP_UTF16BE) {
		while (text[size] != 0 || text[size + 1] != 0) {
			size += 2;
		}
		return size;
	}
	while (text[size] != 0) {
		size++;
	}
	return size;
}

} // namespace

CUnicodeString::CUnicodeString(const char* text, int length, int codePage) : body(emptyBody())
{
	// Built in a local first: an exception thrown half-way must not leave a constructed buffer behind.
	CUnicodeString decoded;
	length = measure(text, length, codePage);
	const uint8* bytes = reinterpret_cast<const uint8*>(text);
	if (codePage == CP_UTF8_) {
		if (length > 0) {
			wchar_t* out = decoded.GetBuffer(length);
			decoded.ReleaseBuffer(decodeUtf8(bytes, length, out));
		}
	} else if (codePage == CP_UTF16LE || codePage == CP_UTF16BE) {
		if (length >= 2) {
			wchar_t* out = decoded.GetBuffer(length / 2);
			decoded.ReleaseBuffer(decodeUtf16(bytes, length, codePage == CP_UTF16BE, out));
		}
	} else {
		const CCodePageConverter& converter = registeredConverter(codePage);
		if (length > 0) {
			converter.Decode(text, length, decoded);
		}
	}
	// Mostly non-Latin UTF-8 decodes into far fewer characters than bytes; give back the unused room.
	const int wasted = length - decoded.Length();
	if (wasted > 64 && wasted > decoded.Length()) {
		decoded = CUnicodeString(decoded.Ptr(), decoded.Length());
	}
	body = decoded.body;
	decoded.body = emptyBody();
}

CString CUnicodeString::ToCodePage(int codePage) const
{
	switch (codePage) {
	case CP_UTF8_:
		return encodeUtf8(Ptr(), Length());
	case CP_UTF16LE:
		return encodeUtf16(Ptr(), Length(), false);
	case CP_UTF16BE:
		return encodeUtf16(Ptr(), Length(), true);
	default:
		break;
	}
	const CCodePageConverter& converter = registeredConverter(codePage);
	CString result;
	if (Length() > 0) {
		converter.Encode(Ptr(), Length(), result);
	}
	return result;
}

CString CUnicodeString::ToUtf8() const
{
	return encodeUtf8(Ptr(), Length());
}

void RegisterCodePageConverter(int codePage, const CCodePageConverter* converter)
{
	ZOBJ_ASSERT(converter != nullptr && converter->Decode != nullptr && converter->Encode != nullptr);
	if (isBuiltIn(codePage)) {
		GenerateCheck(StringDetail::MsgBadArgument(), L"Code page %1 is built in and cannot be replaced.",
					  UnicodeStr(codePage).Ptr());
	}
	std::lock_guard<std::mutex> guard(registryLock);
	for (int i = 0; i < registryCount; i++) {
		if (registry[i].codePage == codePage) {
			registry[i].converter = converter;
			return;
		}
	}
	ZOBJ_ASSERT(registryCount < MaxRegisteredCodePages);
	registry[registryCount++] = CRegistration{codePage, converter};
}

void UnregisterCodePageConverter(int codePage)
{
	std::lock_guard<std::mutex> guard(registryLock);
	for (int i = 0; i < registryCount; i++) {
		if (registry[i].codePage == codePage) {
			registry[i] = registry[--registryCount];
			return;
		}
	}
}

bool IsCodePageSupported(int codePage)
{
	return isBuiltIn(codePage) || findConverter(codePage) != nullptr;
}

} // namespace ZObj
