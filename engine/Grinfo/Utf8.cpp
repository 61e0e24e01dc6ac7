#include "Utf8.h"

#include <ZObj/Exceptions.h>

#include <array>

using ZObj::uint32;

namespace {

// Continuation ranges that a byte after the lead may take; the second byte of E0, F0 and F4 is narrower so
// that over-long forms and code points above U+10FFFF never decode.
const unsigned char CK_Any = 0;
const unsigned char CK_AfterE0 = 1;
const unsigned char CK_AfterF0 = 2;
const unsigned char CK_AfterF4 = 3;
const int CK_Count = 4;

struct TLeadByte {
	unsigned char Length;	   // 0: the byte cannot start a sequence
	unsigned char PayloadMask; // bits of the lead byte that belong to the code point
	unsigned char SecondKind;  // range of the second byte
};

constexpr std::array<TLeadByte, 256> makeLeadTable()
{
	std::array<TLeadByte, 256> table{};
	for (int b = 0; b < 256; b++) {
		TLeadByte lead{0, 0, CK_Any};
		if (b < 0x80) {
			lead = {1, 0x7F, CK_Any};
		} else if (b >= 0xC2 && b <= 0xDF) {
			lead = {2, 0x1F, CK_Any};
		} else if (b >= 0xE0 && b <= 0xEF) {
			lead = {3, 0x0F, static_cast<unsigned char>(b == 0xE0 ? CK_AfterE0 : CK_Any)};
		} else if (b >= 0xF0 && b <= 0xF4) {
			lead = {4, 0x07, static_cast<unsigned char>(b == 0xF0 ? CK_AfterF0 : b == 0xF4 ? CK_AfterF4 : CK_Any)};
		}
		table[b] = lead;
	}
	return table;
}

// Payload mask of a continuation byte per range kind: 0x3F when allowed, 0 when not.
constexpr std::array<std::array<unsigned char, 256>, CK_Count> makeContinuationTables()
{
	std::array<std::array<unsigned char, 256>, CK_Count> tables{};
	const int low[CK_Count] = {0x80, 0xA0, 0x90, 0x80};
	const int high[CK_Count] = {0xBF, 0xBF, 0xBF, 0x8F};
	for (int kind = 0; kind < CK_Count; kind++) {
		for (int b = low[kind]; b <= high[kind]; b++) {
			tables[kind][b] = 0x3F;
		}
	}
	return tables;
}

constexpr std::array<TLeadByte, 256> LeadBytes = makeLeadTable();
constexpr std::array<std::array<unsigned char, 256>, CK_Count> ContinuationMasks = makeContinuationTables();

const uint32 MaxCodePoint = 0x10FFFF;
const int MaxUtf8Bytes = 4;
const uint32 FirstSupplementary = 0x10000;

inline bool isHighSurrogate(uint32 unit)
{
	return (unit & 0xFC00) == 0xD800;
}

inline bool isLowSurrogate(uint32 unit)
{
	return (unit & 0xFC00) == 0xDC00;
}

// Joins the surrogate pair at `units[i]` or takes the unit alone. Returns the units consumed, 0 where the
// encoders stop.
inline int readCodePoint(const wchar_t* units, int length, int i, uint32& codePoint)
{
	const uint32 unit = static_cast<uint32>(units[i]);
	if (isHighSurrogate(unit)) {
		if (i + 1 >= length || !isLowSurrogate(static_cast<uint32>(units[i + 1]))) {
			return 0;
		}
		codePoint = ((unit & 0x3FF) << 10) + FirstSupplementary + (static_cast<uint32>(units[i + 1]) & 0x3FF);
		return 2;
	}
	// A lone low surrogate has nothing to join; a unit beyond the last code point has no encoding.
	if (isLowSurrogate(unit) || unit > MaxCodePoint) {
		return 0;
	}
	codePoint = unit;
	return 1;
}

// Writes one code point as units; returns the number written (1 or 2).
inline int writeUnits(uint32 codePoint, wchar_t* out)
{
	if (codePoint < FirstSupplementary) {
		out[0] = static_cast<wchar_t>(codePoint);
		return 1;
	}
	const uint32 offset = codePoint - FirstSupplementary;
	out[0] = static_cast<wchar_t>(0xD800 + (offset >> 10));
	out[1] = static_cast<wchar_t>(0xDC00 + (offset & 0x3FF));
	return 2;
}

// Encodes one code point below U+110000 into `out`; returns the byte count.
inline int encodeCodePoint(uint32 codePoint, char* out)
{
	if (codePoint < 0x80) {
		out[0] = static_cast<char>(codePoint);
		return 1;
	}
	if (codePoint < 0x800) {
		out[0] = static_cast<char>(0xC0 + (codePoint >> 6));
		out[1] = static_cast<char>(0x80 + (codePoint & 0x3F));
		return 2;
	}
	if (codePoint < FirstSupplementary) {
		out[0] = static_cast<char>(0xE0 + (codePoint >> 12));
		out[1] = static_cast<char>(0x80 + ((codePoint >> 6) & 0x3F));
		out[2] = static_cast<char>(0x80 + (codePoint & 0x3F));
		return 3;
	}
	out[0] = static_cast<char>(0xF0 + (codePoint >> 18));
	out[1] = static_cast<char>(0x80 + ((codePoint >> 12) & 0x3F));
	out[2] = static_cast<char>(0x80 + ((codePoint >> 6) & 0x3F));
	out[3] = static_cast<char>(0x80 + (codePoint & 0x3F));
	return 4;
}

inline bool decodeSequence(const unsigned char* bytes, int available, int& used, uint32& codePoint)
{
	const TLeadByte& lead = LeadBytes[bytes[0]];
	if (lead.Length == 0 || lead.Length > available) {
		return false;
	}
	uint32 result = bytes[0] & lead.PayloadMask;
	for (int i = 1; i < lead.Length; i++) {
		const unsigned char mask = ContinuationMasks[i == 1 ? lead.SecondKind : CK_Any][bytes[i]];
		if (mask == 0) {
			return false;
		}
		result = (result << 6) | (bytes[i] & mask);
	}
	used = lead.Length;
	codePoint = result;
	return true;
}

const unsigned char* bytesOf(const ZObj::CString& text)
{
	return reinterpret_cast<const unsigned char*>(text.Ptr());
}

} // namespace

bool DecodeUtf8Sequence(const unsigned char* bytes, int& length, uint32& codePoint)
{
	ZOBJ_ASSERT(bytes != nullptr && length >= 1);
	int used = 0;
	if (!decodeSequence(bytes, length, used, codePoint)) {
		return false;
	}
	length = used;
	return true;
}

int DecodeUtf8ToUnits(const unsigned char* bytes, int length, wchar_t* out, int& unitCount)
{
	int position = 0;
	int written = 0;
	while (position < length) {
		int used = 0;
		uint32 codePoint = 0;
		if (!decodeSequence(bytes + position, length - position, used, codePoint)) {
			break;
		}
		written += writeUnits(codePoint, out + written);
		position += used;
	}
	unitCount = written;
	return position;
}

int DecodeUtf8ToWide(const ZObj::CString& bytes, ZObj::CUnicodeString& wide)
{
	const int length = bytes.Length();
	ZObj::CUnicodeString result;
	int units = 0;
	int decoded = 0;
	if (length > 0) {
		// A sequence never yields more units than it has bytes.
		decoded = DecodeUtf8ToUnits(bytesOf(bytes), length, result.GetBuffer(length), units);
		result.ReleaseBuffer(units);
	}
	wide = result;
	return decoded;
}

int DecodeUtf8CharToWide(const unsigned char* bytes, int length, ZObj::CUnicodeString& wide)
{
	ZOBJ_ASSERT(bytes != nullptr && length > 0);
	int used = 0;
	uint32 codePoint = 0;
	if (!decodeSequence(bytes, length, used, codePoint)) {
		return 0;
	}
	wchar_t units[2];
	wide.Append(units, writeUnits(codePoint, units));
	return used;
}

int EncodeUnitsToUtf8(const wchar_t* units, int length, ZObj::CString& bytes)
{
	int i = 0;
	// A unit gives at most four bytes: a character above U+FFFF may stand in one unit instead of a pair.
	const int start = bytes.Length();
	ZOBJ_ASSERT(length >= 0 && length <= (0x7FFFFFFF - start) / MaxUtf8Bytes);
	char* out = bytes.GetBuffer(start + MaxUtf8Bytes * length) + start;
	int written = 0;
	while (i < length) {
		uint32 codePoint = 0;
		const int consumed = readCodePoint(units, length, i, codePoint);
		if (consumed == 0) {
			break;
		}
		written += encodeCodePoint(codePoint, out + written);
		i += consumed;
	}
	bytes.ReleaseBuffer(start + written);
	return i;
}

int EncodeWideToUtf8(const ZObj::CUnicodeString& wide, ZObj::CString& bytes)
{
	ZObj::CString result;
	const int encoded = EncodeUnitsToUtf8(wide.Ptr(), wide.Length(), result);
	bytes = result;
	return encoded;
}

void EncodeCodePointToUtf8(uint32 codePoint, ZObj::CString& bytes)
{
	ZOBJ_ASSERT(codePoint <= MaxCodePoint);
	char out[4];
	bytes.Append(out, encodeCodePoint(codePoint, out));
}

int DecodeUtf8ToCodePoints(const ZObj::CString& bytes, CCodePointArray& codePoints)
{
	codePoints.clear();
	const unsigned char* data = bytesOf(bytes);
	const int length = bytes.Length();
	int position = 0;
	while (position < length) {
		int used = 0;
		uint32 codePoint = 0;
		if (!decodeSequence(data + position, length - position, used, codePoint)) {
			break;
		}
		codePoints.push_back(codePoint);
		position += used;
	}
	codePoints.push_back(0);
	return position;
}

int EncodeCodePointsToUtf8(const CCodePointArray& codePoints, ZObj::CString& bytes)
{
	ZObj::CString result;
	int count = 0;
	for (uint32 codePoint : codePoints) {
		if (codePoint == 0) {
			break;
		}
		EncodeCodePointToUtf8(codePoint, result);
		count++;
	}
	bytes = result;
	return count;
}

int WideToCodePoints(const ZObj::CUnicodeString& wide, CCodePointArray& codePoints)
{
	codePoints.clear();
	const wchar_t* units = wide.Ptr();
	const int length = wide.Length();
	int i = 0;
	while (i < length) {
		uint32 codePoint = 0;
		const int consumed = readCodePoint(units, length, i, codePoint);
		if (consumed == 0) {
			break;
		}
		codePoints.push_back(codePoint);
		i += consumed;
	}
	codePoints.push_back(0);
	return i;
}

int CodePointsToWide(const CCodePointArray& codePoints, ZObj::CUnicodeString& wide)
{
	int count = 0;
	for (uint32 codePoint : codePoints) {
		if (codePoint == 0) {
			break;
		}
		ZOBJ_ASSERT(codePoint <= MaxCodePoint);
		count++;
	}
	ZObj::CUnicodeString result;
	if (count > 0) {
		wchar_t* out = result.GetBuffer(2 * count);
		int written = 0;
		for (int i = 0; i < count; i++) {
			written += writeUnits(codePoints[i], out + written);
		}
		result.ReleaseBuffer(written);
	}
	wide = result;
	return count;
}

namespace {

inline uint32 swapBytes(uint32 value)
{
	return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

} // namespace

int SwapWideStringByteOrder(ZObj::CUnicodeString& wide)
{
	const int length = wide.Length();
	if (length == 0) {
		return 0;
	}
	wchar_t* units = wide.GetBuffer(length);
	int newLength = length;
	for (int i = 0; i < length; i++) {
		units[i] = static_cast<wchar_t>(swapBytes(static_cast<uint32>(units[i])));
		if (units[i] == 0 && newLength == length) {
			newLength = i;
		}
	}
	wide.ReleaseBuffer(newLength);
	return newLength;
}

void SwapCodePointArrayByteOrder(CCodePointArray& codePoints)
{
	for (uint32& codePoint : codePoints) {
		codePoint = swapBytes(codePoint);
	}
}
