#include "LangInfo/inc/CodePages.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstring>

using ZObj::uint16;
using ZObj::uint32;

namespace {

struct TBestFit {
	uint16 First;
	uint16 Count;
	unsigned char Byte;
};

#include "CodePageTables.inc"

[[noreturn]] void raise(const char* source, int line)
{
	ZObj::GenerateInternalError(0, L"", L"", source, line, 0);
}

// Internal errors of the name and property queries carry the source "CodePages", those of the conversions
// "Unicode".
#define CODEPAGES_CHECK(condition)                                                                                     \
	do {                                                                                                               \
		if (!(condition))                                                                                              \
			raise("CodePages", __LINE__);                                                                              \
	} while (0)
#define UNICODE_CHECK(condition)                                                                                       \
	do {                                                                                                               \
		if (!(condition))                                                                                              \
			raise("Unicode", __LINE__);                                                                                \
	} while (0)

const uint32 KindWindows = 1u << CPK_Windows;
const uint32 KindDos = 1u << CPK_Dos;
const uint32 KindIso = 1u << CPK_Iso;
const char DefaultChar = '?';
const wchar_t DefaultWideChar = L'?';
const int SjisTrailCount = 188;
// The Unicode tables of this component leave this many characters of U+0000..U+FFFF unassigned.
const int CodePageComponentConstant = 5008;

struct TCodePageRow {
	uint32 Number;
	const char* Name;
	uint32 Kinds;
	int MaxBytes;
	int HalfIndex; // row of SingleByteUpperHalves; -1 for code page 932
	const TBestFit* BestFit;
	int BestFitCount;
};

#define BEST_FIT(table) table, static_cast<int>(sizeof(table) / sizeof(table[0]))

const int CodePageCount = 15;
const TCodePageRow Rows[CodePageCount] = {
	{437, "US_MSDOS", KindDos, 1, 0, BEST_FIT(BestFit437)},
	{932, "Japan_SJIS", KindWindows | KindDos, 2, -1, BEST_FIT(BestFit932)},
	{1250, "EasternEuropean", KindWindows, 1, 1, BEST_FIT(BestFit1250)},
	{1251, "Cyrillic", KindWindows, 1, 2, BEST_FIT(BestFit1251)},
	{1252, "Latin", KindWindows, 1, 3, BEST_FIT(BestFit1252)},
	{1256, "Arabic", KindWindows, 1, 4, BEST_FIT(BestFit1256)},
	{28591, "Latin_ISO", KindIso, 1, 5, BEST_FIT(BestFit28591)},
	{28592, "EasternEuropean_ISO", KindIso, 1, 6, BEST_FIT(BestFit28592)},
	{28593, "Turkish_ISO", KindIso, 1, 7, BEST_FIT(BestFit28593)},
	{28594, "Baltic_ISO", KindIso, 1, 8, BEST_FIT(BestFit28594)},
	{28595, "Cyrillic_ISO", KindIso, 1, 9, BEST_FIT(BestFit28595)},
	{28596, "Arabic_ISO", KindIso, 1, 10, BEST_FIT(BestFit28596)},
	{28597, "Greek_ISO", KindIso, 1, 11, BEST_FIT(BestFit28597)},
	{28598, "Hebrew_ISO", KindIso, 1, 12, BEST_FIT(BestFit28598)},
	{28599, "Latin5_ISO", KindIso, 1, 13, BEST_FIT(BestFit28599)},
};
const int SingleByteCodePageCount = CodePageCount - 1;

// Rows live in an open hash table of this many buckets, each a run of rows in ascending number order.
const uint32 BucketCount = 53;

struct TBucketOrder {
	int Rows[CodePageCount];
};

constexpr TBucketOrder buildBucketOrder()
{
	TBucketOrder order{};
	const uint32 numbers[CodePageCount] = {437,	  932,	 1250,	1251,  1252,  1256,	 28591, 28592,
										   28593, 28594, 28595, 28596, 28597, 28598, 28599};
	int count = 0;
	for (uint32 bucket = 0; bucket < BucketCount; bucket++) {
		for (int row = 0; row < CodePageCount; row++) {
			if (numbers[row] % BucketCount == bucket) {
				order.Rows[count++] = row;
			}
		}
	}
	return order;
}

constexpr TBucketOrder BucketOrder = buildBucketOrder();

const TCodePageRow* findRow(uint32 number)
{
	const uint32 bucket = number % BucketCount;
	for (int row : BucketOrder.Rows) {
		if (Rows[row].Number % BucketCount == bucket && Rows[row].Number == number) {
			return &Rows[row];
		}
	}
	return nullptr;
}

const TCodePageRow& checkedRow(uint32 number)
{
	const TCodePageRow* row = findRow(number);
	CODEPAGES_CHECK(row != nullptr);
	return *row;
}

const TCodePageRow& checkedConversionRow(uint32 number)
{
	const TCodePageRow* row = findRow(number);
	UNICODE_CHECK(row != nullptr);
	return *row;
}

// Name index ----------------------------------------------------------------------------------------------

struct TNameIndex {
	int Rows[CodePageCount];
};

constexpr int compareNames(const char* a, const char* b)
{
	while (*a != 0 && *a == *b) {
		a++;
		b++;
	}
	return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

constexpr const char* RowNames[CodePageCount] = {"US_MSDOS",	"Japan_SJIS", "EasternEuropean", "Cyrillic",
												 "Latin",		"Arabic",	  "Latin_ISO",		 "EasternEuropean_ISO",
												 "Turkish_ISO", "Baltic_ISO", "Cyrillic_ISO",	 "Arabic_ISO",
												 "Greek_ISO",	"Hebrew_ISO", "Latin5_ISO"};

constexpr TNameIndex buildNameIndex()
{
	TNameIndex index{};
	for (int i = 0; i < CodePageCount; i++) {
		index.Rows[i] = i;
	}
	for (int i = 1; i < CodePageCount; i++) {
		const int row = index.Rows[i];
		int j = i;
		while (j > 0 && compareNames(RowNames[row], RowNames[index.Rows[j - 1]]) < 0) {
			index.Rows[j] = index.Rows[j - 1];
			j--;
		}
		index.Rows[j] = row;
	}
	return index;
}

constexpr TNameIndex NameIndex = buildNameIndex();

const TCodePageRow* findRowByName(const char* name)
{
	int low = 0;
	int high = CodePageCount;
	while (low < high) {
		const int middle = low + (high - low) / 2;
		if (std::strcmp(name, Rows[NameIndex.Rows[middle]].Name) < 0) {
			high = middle;
		} else {
			low = middle + 1;
		}
	}
	if (low < CodePageCount && std::strcmp(name, Rows[NameIndex.Rows[low]].Name) == 0) {
		return &Rows[NameIndex.Rows[low]];
	}
	if (low > 0 && std::strcmp(name, Rows[NameIndex.Rows[low - 1]].Name) == 0) {
		return &Rows[NameIndex.Rows[low - 1]];
	}
	return nullptr;
}

// Decoding -----------------------------------------------------------------------------------------------

const int NotLead = -1;
// Slots of lead bytes of code page 932: table rows of SjisPairs, or PUA leads from this value up.
const int PrivateUseLeadSlot = 100;

struct TLeadSlots {
	int Slot[256];
};

constexpr TLeadSlots buildLeadSlots()
{
	TLeadSlots slots{};
	for (int& slot : slots.Slot) {
		slot = NotLead;
	}
	int tableRow = 0;
	for (unsigned char lead : SjisLeadBytes) {
		if (lead >= 0xF0 && lead <= 0xF9) {
			slots.Slot[lead] = PrivateUseLeadSlot + (lead - 0xF0);
		} else {
			slots.Slot[lead] = tableRow++;
		}
	}
	return slots;
}

constexpr TLeadSlots LeadSlots = buildLeadSlots();

inline bool isSjisTrail(unsigned char byte)
{
	return byte >= 0x40 && byte <= 0xFC && byte != 0x7F;
}

// The character of a pair; 0 when the pair has none.
inline wchar_t sjisPair(int slot, unsigned char trail)
{
	if (slot >= PrivateUseLeadSlot) {
		const int trailIndex = trail < 0x7F ? trail - 0x40 : trail - 0x41;
		return static_cast<wchar_t>(0xE000 + (slot - PrivateUseLeadSlot) * SjisTrailCount + trailIndex);
	}
	return static_cast<wchar_t>(SjisPairs[slot][trail - 0x40]);
}

enum TDecodeStep { DS_Char, DS_Incomplete };

// Decodes the character at `bytes`. A sequence the code page does not assign gives the default character:
// an unassigned single byte or pair is replaced as a whole, while a lead byte followed by a byte that
// cannot be a trail byte is replaced alone so that the next byte is read afresh.
inline TDecodeStep decodeStep(const TCodePageRow& row, const unsigned char* bytes, int remaining, wchar_t& ch,
							  int& used)
{
	const unsigned char byte = bytes[0];
	used = 1;
	if (row.HalfIndex >= 0) {
		ch = byte < 0x80 ? static_cast<wchar_t>(byte)
						 : static_cast<wchar_t>(SingleByteUpperHalves[row.HalfIndex][byte - 0x80]);
		if (ch == 0 && byte != 0) {
			ch = DefaultWideChar;
		}
		return DS_Char;
	}
	const int slot = LeadSlots.Slot[byte];
	if (slot == NotLead) {
		ch = static_cast<wchar_t>(SjisSingleBytes[byte]);
		if (ch == 0 && byte != 0) {
			ch = DefaultWideChar;
		}
		return DS_Char;
	}
	if (remaining < 2) {
		return DS_Incomplete;
	}
	if (!isSjisTrail(bytes[1])) {
		ch = DefaultWideChar;
		return DS_Char;
	}
	used = 2;
	ch = sjisPair(slot, bytes[1]);
	if (ch == 0) {
		ch = DefaultWideChar;
	}
	return DS_Char;
}

int decodeInto(const TCodePageRow& row, const unsigned char* bytes, int length, wchar_t* out)
{
	int written = 0;
	int position = 0;
	while (position < length) {
		int used = 0;
		if (decodeStep(row, bytes + position, length - position, out[written], used) == DS_Incomplete) {
			break;
		}
		written++;
		position += used;
	}
	return written;
}

// Exact encoding: the inverse of the decoding tables ------------------------------------------------------

struct TEncodeEntry {
	uint16 Char;
	char Bytes[3]; // zero-terminated
};

bool operator<(const TEncodeEntry& a, const TEncodeEntry& b)
{
	return a.Char < b.Char;
}

const int SjisEncodeCapacity = 9401;

struct TEncoders {
	TEncodeEntry Single[SingleByteCodePageCount][128];
	TEncodeEntry Sjis[SjisEncodeCapacity];
	int SjisCount;
};

TEncodeEntry singleEntry(uint16 ch, int byte)
{
	return TEncodeEntry{ch, {static_cast<char>(byte), 0, 0}};
}

TEncoders* buildEncoders()
{
	static TEncoders encoders;
	for (int page = 0; page < SingleByteCodePageCount; page++) {
		for (int b = 0x80; b < 0x100; b++) {
			encoders.Single[page][b - 0x80] = singleEntry(SingleByteUpperHalves[page][b - 0x80], b);
		}
		std::sort(encoders.Single[page], encoders.Single[page] + 128);
	}
	int count = 0;
	for (int b = 0x80; b < 0x100; b++) {
		if (SjisSingleBytes[b] != 0) {
			encoders.Sjis[count++] = singleEntry(SjisSingleBytes[b], b);
		}
	}
	for (int lead = 0x81; lead < 0x100; lead++) {
		const int slot = LeadSlots.Slot[lead];
		if (slot == NotLead) {
			continue;
		}
		for (int trail = 0x40; trail <= 0xFC; trail++) {
			const wchar_t ch =
				isSjisTrail(static_cast<unsigned char>(trail)) ? sjisPair(slot, static_cast<unsigned char>(trail)) : 0;
			if (ch != 0 && count < SjisEncodeCapacity) {
				encoders.Sjis[count++] =
					TEncodeEntry{static_cast<uint16>(ch), {static_cast<char>(lead), static_cast<char>(trail), 0}};
			}
		}
	}
	std::sort(encoders.Sjis, encoders.Sjis + count);
	encoders.SjisCount = count;
	return &encoders;
}

const TEncoders& encoders()
{
	// Built on first use; the initialisation of a local static is thread-safe.
	static const TEncoders* built = buildEncoders();
	return *built;
}

struct TSingleByteStrings {
	char Strings[256][2];
};

constexpr TSingleByteStrings buildSingleByteStrings()
{
	TSingleByteStrings strings{};
	for (int b = 0; b < 256; b++) {
		strings.Strings[b][0] = static_cast<char>(b);
	}
	return strings;
}

constexpr TSingleByteStrings SingleByteStrings = buildSingleByteStrings();

const TEncodeEntry* findEntry(const TEncodeEntry* entries, int count, wchar_t ch)
{
	const TEncodeEntry key{static_cast<uint16>(ch), {0, 0, 0}};
	const TEncodeEntry* found = std::lower_bound(entries, entries + count, key);
	return found != entries + count && found->Char == key.Char ? found : nullptr;
}

const char* exactBytes(const TCodePageRow& row, wchar_t ch)
{
	const uint32 code = static_cast<uint32>(ch);
	if (code == 0 || code > 0xFFFF) {
		return nullptr;
	}
	if (code < 0x80) {
		return SingleByteStrings.Strings[code];
	}
	const TEncoders& all = encoders();
	const TEncodeEntry* entry =
		row.HalfIndex >= 0 ? findEntry(all.Single[row.HalfIndex], 128, ch) : findEntry(all.Sjis, all.SjisCount, ch);
	return entry != nullptr ? entry->Bytes : nullptr;
}

const char* bestFitBytes(const TCodePageRow& row, wchar_t ch)
{
	const char* exact = exactBytes(row, ch);
	if (exact != nullptr) {
		return exact;
	}
	const uint32 code = static_cast<uint32>(ch);
	if (code <= 0xFFFF) {
		const TBestFit* end = row.BestFit + row.BestFitCount;
		const TBestFit* run = std::upper_bound(row.BestFit, end, code,
											   [](uint32 value, const TBestFit& entry) { return value < entry.First; });
		if (run != row.BestFit) {
			--run;
			if (code < static_cast<uint32>(run->First) + run->Count) {
				return SingleByteStrings.Strings[run->Byte + (code - run->First)];
			}
		}
	}
	return SingleByteStrings.Strings[static_cast<unsigned char>(DefaultChar)];
}

// Appends whole byte strings; returns false when some character was replaced.
template <class TLookup>
bool encodeString(const ZObj::CUnicodeString& wide, ZObj::CString& text, const TCodePageRow& row, TLookup lookup)
{
	const int length = wide.Length();
	ZObj::CString result;
	bool exact = true;
	if (length > 0) {
		char* out = result.GetBuffer(length * row.MaxBytes);
		int written = 0;
		for (int i = 0; i < length; i++) {
			const char* bytes = lookup(row, wide.Ptr()[i]);
			if (bytes == nullptr) {
				out[written++] = DefaultChar;
				exact = false;
				continue;
			}
			for (; *bytes != 0; bytes++) {
				out[written++] = *bytes;
			}
		}
		result.ReleaseBuffer(written);
	}
	text = result;
	return exact;
}

// Converters registered with the foundation, so its strings can use these code pages by number.
void foundationDecode(uint32 number, const char* bytes, int length, ZObj::CUnicodeString& result)
{
	result = CodePageToWide(bytes, length, number);
}

template <uint32 Number> void foundationDecodeOf(const char* bytes, int length, ZObj::CUnicodeString& result)
{
	foundationDecode(Number, bytes, length, result);
}

template <uint32 Number> void foundationEncodeOf(const wchar_t* text, int length, ZObj::CString& result)
{
	WideToCodePageString(ZObj::CUnicodeString(text, length), result, Number);
}

#define CONVERTER(number)                                                                                              \
	{                                                                                                                  \
		number,                                                                                                        \
		{                                                                                                              \
			&foundationDecodeOf<number>, &foundationEncodeOf<number>                                                   \
		}                                                                                                              \
	}

struct TRegisteredConverter {
	uint32 Number;
	ZObj::CCodePageConverter Converter;
};

const TRegisteredConverter FoundationConverters[CodePageCount] = {
	CONVERTER(437),	  CONVERTER(932),	CONVERTER(1250),  CONVERTER(1251),	CONVERTER(1252),
	CONVERTER(1256),  CONVERTER(28591), CONVERTER(28592), CONVERTER(28593), CONVERTER(28594),
	CONVERTER(28595), CONVERTER(28596), CONVERTER(28597), CONVERTER(28598), CONVERTER(28599)};

// Registers the converters while the library is loaded.
struct TConverterRegistration {
	TConverterRegistration()
	{
		for (const TRegisteredConverter& entry : FoundationConverters) {
			ZObj::RegisterCodePageConverter(static_cast<int>(entry.Number), &entry.Converter);
		}
	}
	~TConverterRegistration()
	{
		for (const TRegisteredConverter& entry : FoundationConverters) {
			ZObj::UnregisterCodePageConverter(static_cast<int>(entry.Number));
		}
	}
};

const TConverterRegistration ConverterRegistration;

} // namespace

void CCodePageList::FillAll()
{
	clear();
	for (int row : BucketOrder.Rows) {
		push_back(Rows[row].Number);
	}
}

bool IsKnownCodePage(uint32 number)
{
	return findRow(number) != nullptr;
}

bool IsKnownCodePageNameA(const char* name)
{
	return name != nullptr && findRowByName(name) != nullptr;
}

bool IsKnownCodePageName(const wchar_t* name)
{
	CODEPAGES_CHECK(name != nullptr);
	return findRowByName(NameToNarrow(name, "CodePages").Ptr()) != nullptr;
}

uint32 GetCodePageByNameA(const char* name)
{
	CODEPAGES_CHECK(name != nullptr);
	const TCodePageRow* row = findRowByName(name);
	CODEPAGES_CHECK(row != nullptr);
	return row->Number;
}

uint32 GetCodePageByName(const wchar_t* name)
{
	CODEPAGES_CHECK(name != nullptr);
	return GetCodePageByNameA(NameToNarrow(name, "CodePages").Ptr());
}

const char* GetCodePageNameA(uint32 number)
{
	return checkedRow(number).Name;
}

ZObj::CUnicodeString GetCodePageName(uint32 number)
{
	const char* name = checkedRow(number).Name;
	return CodePageToWide(name, static_cast<int>(std::strlen(name)), NamesCodePage);
}

int GetCodePageMaxCharSize(uint32 number)
{
	return checkedRow(number).MaxBytes;
}

bool IsMultiByteCodePage(uint32 number)
{
	return checkedRow(number).MaxBytes > 1;
}

bool IsCodePageOfKind(uint32 number, int bit)
{
	const TCodePageRow& row = checkedRow(number);
	return bit >= 0 && bit < 32 && ((row.Kinds >> bit) & 1) != 0;
}

char GetCodePageDefaultChar(uint32 number)
{
	checkedRow(number);
	return DefaultChar;
}

uint32 GetNamesCodePage()
{
	return NamesCodePage;
}

int GetCodePageComponentConstant()
{
	return CodePageComponentConstant;
}

int GetCharByteLength(const char* text, uint32 number)
{
	UNICODE_CHECK(text != nullptr);
	const TCodePageRow& row = checkedConversionRow(number);
	const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
	if (bytes[0] == 0) {
		return 0;
	}
	if (row.HalfIndex >= 0 || LeadSlots.Slot[bytes[0]] == NotLead) {
		return 1;
	}
	return bytes[1] == 0 ? 1 : 2;
}

wchar_t DecodeByte(unsigned char byte, uint32 number)
{
	// The table entry itself: 0 for a byte without a character, not the replacement of the string decoders.
	const TCodePageRow& row = checkedConversionRow(number);
	if (row.HalfIndex >= 0) {
		return byte < 0x80 ? static_cast<wchar_t>(byte)
						   : static_cast<wchar_t>(SingleByteUpperHalves[row.HalfIndex][byte - 0x80]);
	}
	return LeadSlots.Slot[byte] != NotLead ? 0 : static_cast<wchar_t>(SjisSingleBytes[byte]);
}

ZObj::CUnicodeString CodePageToWide(const char* bytes, int length, uint32 number)
{
	UNICODE_CHECK(bytes != nullptr && length >= 0);
	const TCodePageRow& row = checkedConversionRow(number);
	ZObj::CUnicodeString result;
	if (length > 0) {
		const int written =
			decodeInto(row, reinterpret_cast<const unsigned char*>(bytes), length, result.GetBuffer(length));
		result.ReleaseBuffer(written);
	}
	return result;
}

int CodePageToWideBuffer(const char* bytes, wchar_t* wide, int length, uint32 number)
{
	UNICODE_CHECK(bytes != nullptr && wide != nullptr && length >= 0);
	return decodeInto(checkedConversionRow(number), reinterpret_cast<const unsigned char*>(bytes), length, wide);
}

ZObj::CUnicodeString DecodeCodePageString(const ZObj::CString& text, uint32 number)
{
	return CodePageToWide(text.Ptr(), text.Length(), number);
}

const char* GetCharBytes(wchar_t ch, uint32 number)
{
	return exactBytes(checkedConversionRow(number), ch);
}

const char* GetCharBytesBestFit(wchar_t ch, uint32 number)
{
	return bestFitBytes(checkedConversionRow(number), ch);
}

bool WideToCodePage(const wchar_t* wide, char* bytes, int length, uint32 number)
{
	UNICODE_CHECK(wide != nullptr && bytes != nullptr && length >= 0);
	const TCodePageRow& row = checkedConversionRow(number);
	bool exact = true;
	for (int i = 0; i < length; i++) {
		const char* encoded = exactBytes(row, wide[i]);
		if (encoded != nullptr && encoded[1] == 0) {
			bytes[i] = encoded[0];
		} else {
			bytes[i] = DefaultChar;
			exact = false;
		}
	}
	return exact;
}

void WideToCodePageBestFitBuffer(const wchar_t* wide, char* bytes, int length, uint32 number)
{
	UNICODE_CHECK(wide != nullptr && bytes != nullptr && length >= 0);
	const TCodePageRow& row = checkedConversionRow(number);
	for (int i = 0; i < length; i++) {
		const char* encoded = bestFitBytes(row, wide[i]);
		bytes[i] = encoded[1] == 0 ? encoded[0] : DefaultChar;
	}
}

bool WideToCodePageString(const ZObj::CUnicodeString& wide, ZObj::CString& text, uint32 number)
{
	return encodeString(wide, text, checkedConversionRow(number), exactBytes);
}

ZObj::CString WideToCodePageBestFit(const ZObj::CUnicodeString& wide, uint32 number)
{
	ZObj::CString result;
	encodeString(wide, result, checkedConversionRow(number), bestFitBytes);
	return result;
}

ZObj::CString ConvertCodePage(const ZObj::CString& text, uint32 source, uint32 target)
{
	if (source == target || text.IsEmpty()) {
		return text;
	}
	return WideToCodePageBestFit(DecodeCodePageString(text, source), target);
}

bool EncodeString(const ZObj::CUnicodeString& wide, ZObj::CString& text, uint32 number)
{
	if (number == Utf8CodePage) {
		EncodeWideToUtf8(wide, text);
		return true;
	}
	return WideToCodePageString(wide, text, number);
}

ZObj::CUnicodeString DecodeBytes(const ZObj::CString& text, uint32 number)
{
	if (number == Utf8CodePage) {
		ZObj::CUnicodeString wide;
		DecodeUtf8ToWide(text, wide);
		return wide;
	}
	return DecodeCodePageString(text, number);
}

int WideToUtf8(const ZObj::CUnicodeString& wide, ZObj::CString& bytes)
{
	return EncodeWideToUtf8(wide, bytes);
}

int Utf8ToWide(const ZObj::CString& bytes, ZObj::CUnicodeString& wide)
{
	return DecodeUtf8ToWide(bytes, wide);
}

int Utf8CharToWide(const unsigned char* bytes, int length, ZObj::CUnicodeString& wide)
{
	return DecodeUtf8CharToWide(bytes, length, wide);
}

int Utf8ToCodePoints(const ZObj::CString& bytes, CCodePointArray& codePoints)
{
	return DecodeUtf8ToCodePoints(bytes, codePoints);
}

int CodePointsToUtf8(const CCodePointArray& codePoints, ZObj::CString& bytes)
{
	return EncodeCodePointsToUtf8(codePoints, bytes);
}

int WideStringToCodePoints(const ZObj::CUnicodeString& wide, CCodePointArray& codePoints)
{
	return WideToCodePoints(wide, codePoints);
}

int CodePointsToWideString(const CCodePointArray& codePoints, ZObj::CUnicodeString& wide)
{
	return CodePointsToWide(codePoints, wide);
}

int SwapWideStringBytes(ZObj::CUnicodeString& wide)
{
	return SwapWideStringByteOrder(wide);
}

void SwapCodePointBytes(CCodePointArray& codePoints)
{
	SwapCodePointArrayByteOrder(codePoints);
}

ZObj::CString NameToNarrow(const wchar_t* name, const char* source)
{
	if (name == nullptr) {
		raise(source, __LINE__);
	}
	int length = 0;
	while (name[length] != 0) {
		length++;
	}
	ZObj::CString narrow;
	if (length > 0) {
		const bool converted = WideToCodePage(name, narrow.GetBuffer(length), length, NamesCodePage);
		narrow.ReleaseBuffer(length);
		if (!converted) {
			raise(source, __LINE__);
		}
	}
	return narrow;
}
