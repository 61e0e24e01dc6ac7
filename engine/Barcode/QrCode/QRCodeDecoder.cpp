#include "QRCodeDecoder.h"

#include "MicroQRCode.h"

#include <Barcode/Matrix/EciCodePages.h>
#include <Barcode/ReedSolomon/ReedSolomonDecoder.h>
#include <LangInfo/inc/CodePages.h>

namespace Barcodes_PAVO4 {

namespace {

// Bits of the character count indicator by version index and mode; 0 for modes without a count and for
// version indexes outside 0 .. 43.
class CCountIndicatorLengths {
public:
	static int Get(int v, int mode)
	{
		if (v < 0 || v >= QRVersionIndexCount) {
			return 0;
		}
		const int row = v < 4 ? v : (v <= 12 ? 4 : (v <= 29 ? 5 : 6));
		switch (mode) {
		case QM_Numeric:
			return rows[row][0];
		case QM_Alphanumeric:
			return rows[row][1];
		case QM_Byte:
			return rows[row][2];
		case QM_Kanji:
			return rows[row][3];
		default:
			return 0;
		}
	}

private:
	// By version index range: numeric, alphanumeric, byte, kanji.
	static constexpr int rows[7][4] = {
		{3, 0, 0, 0},	  // M1
		{4, 3, 0, 0},	  // M2
		{5, 4, 4, 3},	  // M3
		{6, 5, 5, 4},	  // M4
		{10, 9, 8, 8},	  // versions 1 to 9
		{12, 11, 16, 10}, // versions 10 to 26
		{14, 13, 16, 12}, // versions 27 to 40
	};
};

const char AlphanumericSet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
const int AlphanumericCount = 45;
const char GroupSeparator = 0x1D;

// Shift JIS kanji: 13-bit values map to two ranges of double-byte codes.
const int KanjiFirstRangeEnd = 0x1EBC;
const int KanjiSecondRangeStart = 0x1F00;
const int KanjiSecondRangeEnd = 0x2A7F;
const int KanjiFirstOffset = 0x8140;
const int KanjiSecondOffset = 0xC140;

} // namespace

CQRCodeDecoder::CQRCodeDecoder(CQRCode& symbol_, unsigned codePage_)
	: symbol(symbol_), codePage(codePage_), level(-1), mask(-1), correctedCount(0), fnc1(false)
{}

bool CQRCodeDecoder::Decode(CMatrixLetters& out)
{
	bool decoded = DecodeOnce();
	if (!decoded) {
		// A mirrored symbol reads with rows and columns exchanged.
		symbol.ToggleTransposition();
		decoded = DecodeOnce();
	}
	if (decoded) {
		out = letters;
	}
	return decoded;
}

bool CQRCodeDecoder::DecodeOnce()
{
	data.clear();
	if (!ReadFormat()) {
		return false;
	}
	std::vector<unsigned char> dataBits, checkBits;
	if (!symbol.ReadCodewords(mask, level, dataBits, checkBits) || dataBits.empty()) {
		return false;
	}
	return CorrectBlocks(dataBits, checkBits) && DecodeSegments();
}

bool CQRCodeDecoder::ReadFormat()
{
	std::vector<int> bits;
	int v = -1;
	symbol.ReadFormatBits(bits, false);
	if (symbol.IsMicro()) {
		return DecodeFormatInformation(bits.data(), static_cast<int>(bits.size()), v, mask, level, true) &&
			   v == symbol.GetVersionIndex();
	}
	if (DecodeFormatInformation(bits.data(), static_cast<int>(bits.size()), v, mask, level, false)) {
		return true;
	}
	symbol.ReadFormatBits(bits, true);
	return DecodeFormatInformation(bits.data(), static_cast<int>(bits.size()), v, mask, level, false);
}

bool CQRCodeDecoder::CorrectBlocks(const std::vector<unsigned char>& dataBits,
								   const std::vector<unsigned char>& checkBits)
{
	const CQRErrorCorrectionTable& table = CQRErrorCorrectionTable::Instance();
	const int v = symbol.GetVersionIndex();
	const int blocks = table.GetBlocksCount(v, level);
	const int firstGroup = table.GetFirstGroupBlocksCount(v, level);
	const int shortData = table.GetBlockGroup(v, level, 0).DataCodewords;
	correctedCount = 0;
	std::vector<int> words;
	for (int b = 0; b < blocks; b++) {
		// Separate the block: data words taken in turn from each block, the extra words of the longer blocks
		// last; check words in turn from each block.
		const TQRCodeBlockGroup& group = table.GetBlockGroup(v, level, b);
		const int c = group.Codewords, k = group.DataCodewords;
		words.assign(c, 0);
		for (int j = 0; j < k; j++) {
			const size_t index = j < shortData ? static_cast<size_t>(j) * blocks + b
											   : static_cast<size_t>(shortData) * blocks + (b - firstGroup);
			if (index >= dataBits.size()) {
				return false;
			}
			words[j] = dataBits[index];
		}
		for (int j = 0; j < c - k; j++) {
			const size_t index = static_cast<size_t>(j) * blocks + b;
			if (index >= checkBits.size()) {
				return false;
			}
			words[k + j] = checkBits[index];
		}
		// Correct it. Only 2r syndromes steer the correction, as the symbology reserves the other check
		// words for detecting misdecodes (M1 only detects); the whole block must be a code word afterwards.
		if (group.Correctable > 0) {
			const int corrected = CorrectCodewords<CQRCodeField>(words.data(), c, group.Correctable, true);
			if (corrected < 0) {
				return false;
			}
			correctedCount += corrected;
		}
		if (!IsCodeword<CQRCodeField>(words.data(), c, c - k, true, 2 * group.Correctable)) {
			return false;
		}
		for (int j = 0; j < k; j++) {
			data.push_back(static_cast<unsigned char>(words[j]));
		}
	}
	return true;
}

bool CQRCodeDecoder::ReadBits(int& p, int count, int& value) const
{
	const int total = static_cast<int>(data.size()) * 8;
	if (count < 0 || p + count > total) {
		return false;
	}
	value = 0;
	for (int i = 0; i < count; i++, p++) {
		value = (value << 1) | ((data[p / 8] >> (7 - p % 8)) & 1);
	}
	return true;
}

bool CQRCodeDecoder::ReadCount(int& p, int mode, int& count) const
{
	return ReadBits(p, CCountIndicatorLengths::Get(symbol.GetVersionIndex(), mode), count);
}

int CQRCodeDecoder::ReadMode(int& p)
{
	const int v = symbol.GetVersionIndex();
	const bool micro = symbol.IsMicro();
	const int total = static_cast<int>(data.size()) * 8;
	// A run of zero bits up to the terminator's length, or the end of the stream, ends the data.
	const int terminator = micro ? 2 * v + 3 : 4;
	const int available = total - p < terminator ? total - p : terminator;
	bool allZero = true;
	for (int i = 0; i < available; i++) {
		if ((data[(p + i) / 8] >> (7 - (p + i) % 8)) & 1) {
			allZero = false;
			break;
		}
	}
	if (allZero) {
		p += available;
		return QM_Terminator;
	}
	if (micro && v == 0) {
		return QM_Numeric; // M1 has no mode indicator
	}
	const int length = micro ? v : 4;
	int e = 0;
	if (!ReadBits(p, length, e)) {
		return QM_Invalid;
	}
	if (!micro) {
		return e > 9 ? QM_Invalid : e;
	}
	const int microModes[4] = {QM_Numeric, QM_Alphanumeric, QM_Byte, QM_Kanji};
	return e <= 3 ? microModes[e] : QM_Invalid;
}

bool CQRCodeDecoder::DecodeSegments()
{
	letters.clear();
	fnc1 = false;
	structuredAppend = TQRStructuredAppend();
	int p = 0;
	for (;;) {
		const int mode = ReadMode(p);
		bool ok = false;
		switch (mode) {
		case QM_Terminator:
			return true;
		case QM_Numeric:
			ok = DecodeNumeric(p);
			break;
		case QM_Alphanumeric:
			ok = DecodeAlphanumeric(p);
			break;
		case QM_Byte:
			ok = DecodeByte(p);
			break;
		case QM_Kanji:
			ok = DecodeKanji(p);
			break;
		case QM_Eci:
			ok = DecodeEci(p);
			break;
		case QM_StructuredAppend:
			ok = DecodeStructuredAppend(p);
			break;
		case QM_Fnc1First:
			fnc1 = true;
			ok = true;
			break;
		case QM_Fnc1Second:
			fnc1 = true;
			ok = DecodeApplicationIndicator(p);
			break;
		default:
			return false;
		}
		if (!ok) {
			return false;
		}
	}
}

bool CQRCodeDecoder::DecodeNumeric(int& p)
{
	int remaining = 0;
	if (!ReadCount(p, QM_Numeric, remaining)) {
		return false;
	}
	std::string digits;
	while (remaining > 0) {
		const int group = remaining >= 3 ? 3 : remaining;
		int value = 0;
		if (!ReadBits(p, group == 3 ? 10 : (group == 2 ? 7 : 4), value)) {
			return false;
		}
		// A value with more digits than its group is not a valid encoding.
		const int limit = group == 3 ? 1000 : (group == 2 ? 100 : 10);
		if (value >= limit) {
			return false;
		}
		for (int d = group - 1; d >= 0; d--) {
			int divisor = 1;
			for (int i = 0; i < d; i++) {
				divisor *= 10;
			}
			digits += static_cast<char>('0' + value / divisor % 10);
		}
		remaining -= group;
	}
	AddAlphanumeric(digits);
	return true;
}

bool CQRCodeDecoder::DecodeAlphanumeric(int& p)
{
	int remaining = 0;
	if (!ReadCount(p, QM_Alphanumeric, remaining)) {
		return false;
	}
	std::string text;
	while (remaining > 0) {
		int value = 0;
		if (remaining >= 2) {
			if (!ReadBits(p, 11, value) || value >= AlphanumericCount * AlphanumericCount) {
				return false;
			}
			text += AlphanumericSet[value / AlphanumericCount];
			text += AlphanumericSet[value % AlphanumericCount];
			remaining -= 2;
		} else {
			if (!ReadBits(p, 6, value) || value >= AlphanumericCount) {
				return false;
			}
			text += AlphanumericSet[value];
			remaining--;
		}
	}
	AddAlphanumeric(text);
	return true;
}

void CQRCodeDecoder::AddAlphanumeric(const std::string& text)
{
	if (!fnc1) {
		letters.AddAscii(text.c_str());
		return;
	}
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '%') {
			if (i + 1 < text.size() && text[i + 1] == '%') {
				letters.AddLetter('%');
				i++;
			} else {
				letters.AddLetter(static_cast<unsigned char>(GroupSeparator));
			}
		} else {
			letters.AddLetter(static_cast<unsigned char>(text[i]));
		}
	}
}

bool CQRCodeDecoder::DecodeByte(int& p)
{
	int count = 0;
	if (!ReadCount(p, QM_Byte, count)) {
		return false;
	}
	std::string bytes;
	for (int i = 0; i < count; i++) {
		int value = 0;
		if (!ReadBits(p, 8, value)) {
			return false;
		}
		bytes += static_cast<char>(value);
	}
	letters.AddCodePageString(bytes, codePage);
	return true;
}

bool CQRCodeDecoder::DecodeKanji(int& p)
{
	int count = 0;
	if (!ReadCount(p, QM_Kanji, count)) {
		return false;
	}
	const ZObj::uint32 kanjiPage = GetCodePageByNameA("Japan_SJIS");
	std::string bytes;
	for (int i = 0; i < count; i++) {
		int w = 0;
		if (!ReadBits(p, 13, w)) {
			return false;
		}
		const int a = (w / 192) * 256 + w % 192;
		int code;
		if (a <= KanjiFirstRangeEnd) {
			code = a + KanjiFirstOffset;
		} else if (a >= KanjiSecondRangeStart && a <= KanjiSecondRangeEnd) {
			code = a + KanjiSecondOffset;
		} else {
			return false; // between the two Shift JIS ranges: no character
		}
		bytes += static_cast<char>(code >> 8);
		bytes += static_cast<char>(code & 0xFF);
	}
	letters.AddCodePageString(bytes, kanjiPage);
	return true;
}

bool CQRCodeDecoder::DecodeEci(int& p)
{
	int b1 = 0, rest = 0, eci = 0;
	if (!ReadBits(p, 8, b1)) {
		return false;
	}
	if (b1 < 128) {
		eci = b1;
	} else if (b1 < 192) {
		if (!ReadBits(p, 8, rest)) {
			return false;
		}
		eci = (b1 - 128) * 256 + rest;
	} else if (b1 < 224) {
		if (!ReadBits(p, 16, rest)) {
			return false;
		}
		eci = (b1 - 192) * 65536 + rest;
	} else {
		return false;
	}
	codePage = static_cast<unsigned>(EciToCodePage(eci));
	return IsSupportedCodePage(codePage);
}

bool CQRCodeDecoder::DecodeStructuredAppend(int& p)
{
	int position = 0, parity = 0;
	if (!ReadBits(p, 8, position) || !ReadBits(p, 8, parity)) {
		return false;
	}
	structuredAppend.Index = position >> 4;
	structuredAppend.Count = (position & 15) + 1;
	structuredAppend.Parity = parity;
	return true;
}

bool CQRCodeDecoder::DecodeApplicationIndicator(int& p)
{
	// Two digits 00 to 99, or a letter as its ASCII value plus 100.
	int value = 0;
	if (!ReadBits(p, 8, value)) {
		return false;
	}
	if (value < 100) {
		letters.AddLetter('0' + value / 10);
		letters.AddLetter('0' + value % 10);
	} else if ((value >= 165 && value <= 190) || (value >= 197 && value <= 222)) {
		letters.AddLetter(value - 100);
	} else {
		return false;
	}
	return true;
}

bool DecodeQRCodeModules(const std::vector<unsigned char>& dark, int size, unsigned codePage, CMatrixLetters& letters)
{
	const int v = GetQRVersionIndexBySize(size);
	if (v < 0 || GetQRSymbolSize(v) != size || dark.size() != static_cast<size_t>(size) * size) {
		return false;
	}
	if (v < MicroQRVersionCount) {
		CMicroQRCode symbol(v, dark);
		return CQRCodeDecoder(symbol, codePage).Decode(letters);
	}
	CQRCode symbol(v, dark);
	return CQRCodeDecoder(symbol, codePage).Decode(letters);
}

} // namespace Barcodes_PAVO4
