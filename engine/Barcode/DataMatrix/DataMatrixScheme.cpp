#include "DataMatrixScheme.h"

#include <Barcode/Matrix/EciCodePages.h>

namespace Barcodes_PAVO4 {

namespace {

// ASCII code words.
const int PadWord = 129;
const int DigitPairsFirst = 130;
const int DigitPairsLast = 229;
const int LatchC40 = 230;
const int LatchBase256 = 231;
const int Fnc1Word = 232;
const int StructuredAppendWord = 233;
const int ReaderProgrammingWord = 234;
const int UpperShiftWord = 235;
const int Macro05Word = 236;
const int Macro06Word = 237;
const int LatchX12 = 238;
const int LatchText = 239;
const int LatchEdifact = 240;
const int EciWord = 241;
const int UnlatchWord = 254;

const char GroupSeparator = 0x1D;
const char RecordSeparator = 0x1E;
const char EndOfTransmission = 0x04;

// The punctuation of the C40 and Text shift 2 set; value 27 is FNC1 and 30 the upper shift.
const char Shift2Set[] = "!\"#$%&'()*+,-./:;<=>?@[\\]^_";
const int Shift2Fnc1 = 27;
const int Shift2UpperShift = 30;
// Structured append carries a sequence indicator and a two-word file identification.
const int StructuredAppendWords = 3;

} // namespace

CDataMatrixSchemeDecoder::CDataMatrixSchemeDecoder(unsigned codePage_) : codePage(codePage_), gs1(false) {}

void CDataMatrixSchemeDecoder::Flush()
{
	letters.AddCodePageString(bytes, codePage);
	bytes.clear();
}

void CDataMatrixSchemeDecoder::AddFnc1(bool first)
{
	// FNC1 in the first position marks GS1 data; elsewhere it separates fields.
	if (first) {
		gs1 = true;
	} else {
		bytes += GroupSeparator;
	}
}

bool CDataMatrixSchemeDecoder::Decode(const std::vector<int>& words, int n)
{
	letters.clear();
	bytes.clear();
	gs1 = false;
	if (n < 1 || n > static_cast<int>(words.size())) {
		return false;
	}
	bool anyData = false;
	for (int i = 0; i < n; i++) {
		anyData = anyData || words[i] != 0;
	}
	if (!anyData) {
		return false;
	}
	std::string trailer;
	size_t p = 0;
	const size_t end = static_cast<size_t>(n);
	bool ok = true;
	while (ok && p < end) {
		const int c = words[p++];
		if (c == PadWord) {
			break;
		}
		if (c >= 1 && c <= 128) {
			bytes += static_cast<char>(c - 1);
		} else if (c >= DigitPairsFirst && c <= DigitPairsLast) {
			bytes += static_cast<char>('0' + (c - DigitPairsFirst) / 10);
			bytes += static_cast<char>('0' + (c - DigitPairsFirst) % 10);
		} else if (c == LatchC40 || c == LatchText) {
			ok = DecodeC40Text(words, n, p, c == LatchText);
		} else if (c == LatchX12) {
			ok = DecodeX12(words, n, p);
		} else if (c == LatchEdifact) {
			ok = DecodeEdifact(words, n, p);
		} else if (c == LatchBase256) {
			ok = DecodeBase256(words, n, p);
		} else if (c == UpperShiftWord) {
			ok = p < end && words[p] >= 1 && words[p] <= 128;
			if (ok) {
				bytes += static_cast<char>(words[p++] + 127);
			}
		} else if (c == EciWord) {
			ok = DecodeEci(words, p);
		} else if (c == Fnc1Word) {
			AddFnc1(p == 1);
		} else if (c == StructuredAppendWord) {
			p += StructuredAppendWords;
		} else if (c == Macro05Word || c == Macro06Word) {
			bytes += "[)>";
			bytes += RecordSeparator;
			bytes += c == Macro05Word ? "05" : "06";
			bytes += GroupSeparator;
			trailer = std::string(1, RecordSeparator) + EndOfTransmission;
		} else if (c == ReaderProgrammingWord || c == UnlatchWord) {
			// Reader programming carries no data; a stray unlatch changes nothing in ASCII.
		} else {
			ok = false; // 0 and 242 to 255 are not data words
		}
	}
	if (!ok) {
		letters.clear();
		bytes.clear();
		return false;
	}
	bytes += trailer;
	Flush();
	return true;
}

bool CDataMatrixSchemeDecoder::DecodeC40Text(const std::vector<int>& words, int n, size_t& p, bool text)
{
	int shift = 0;
	bool upperShift = false;
	const size_t end = static_cast<size_t>(n);
	while (p < end) {
		if (words[p] == UnlatchWord) {
			p++;
			return true;
		}
		if (end - p < 2) {
			return true; // a last single word is ASCII
		}
		const int v = words[p] * 256 + words[p + 1] - 1;
		p += 2;
		const int values[3] = {v / 1600, (v / 40) % 40, v % 40};
		if (values[0] > 39) {
			return false;
		}
		for (int value : values) {
			int ch = -1;
			switch (shift) {
			case 0:
				if (value <= 2) {
					shift = value + 1;
					continue;
				}
				if (value == 3) {
					ch = ' ';
				} else if (value <= 13) {
					ch = '0' + value - 4;
				} else {
					ch = (text ? 'a' : 'A') + value - 14;
				}
				break;
			case 1:
				if (value > 31) {
					return false;
				}
				ch = value;
				break;
			case 2:
				if (value < 27) {
					ch = static_cast<unsigned char>(Shift2Set[value]);
				} else if (value == Shift2Fnc1) {
					AddFnc1(false);
					shift = 0;
					continue;
				} else if (value == Shift2UpperShift) {
					upperShift = true;
					shift = 0;
					continue;
				} else {
					return false;
				}
				break;
			default:
				if (value == 0) {
					ch = '`';
				} else if (value <= 26) {
					ch = (text ? 'A' : 'a') + value - 1;
				} else if (value <= 31) {
					ch = '{' + value - 27;
				} else {
					return false;
				}
				break;
			}
			if (value > 39 || ch < 0) {
				return false;
			}
			bytes += static_cast<char>(upperShift ? ch + 128 : ch);
			upperShift = false;
			shift = 0;
		}
	}
	return true;
}

bool CDataMatrixSchemeDecoder::DecodeX12(const std::vector<int>& words, int n, size_t& p)
{
	const size_t end = static_cast<size_t>(n);
	while (p < end) {
		if (words[p] == UnlatchWord) {
			p++;
			return true;
		}
		if (end - p < 2) {
			return true;
		}
		const int v = words[p] * 256 + words[p + 1] - 1;
		p += 2;
		const int values[3] = {v / 1600, (v / 40) % 40, v % 40};
		for (int value : values) {
			if (value > 39) {
				return false;
			}
			const char special[4] = {'\r', '*', '>', ' '};
			bytes += value < 4 ? special[value] : static_cast<char>(value < 14 ? value + 44 : value + 51);
		}
	}
	return true;
}

bool CDataMatrixSchemeDecoder::DecodeEdifact(const std::vector<int>& words, int n, size_t& p)
{
	const size_t end = static_cast<size_t>(n);
	while (end - p >= 3) {
		const int packed = (words[p] << 16) | (words[p + 1] << 8) | words[p + 2];
		for (int i = 0; i < 4; i++) {
			const int v = (packed >> (18 - 6 * i)) & 0x3F;
			if (v == 31) {
				// Unlatch: the rest of its code word is padding.
				p += (6 * (i + 1) + 7) / 8;
				return true;
			}
			bytes += static_cast<char>(v < 32 ? v + 64 : v);
		}
		p += 3;
	}
	return true; // one or two words left are ASCII
}

bool CDataMatrixSchemeDecoder::DecodeBase256(const std::vector<int>& words, int n, size_t& p)
{
	const size_t end = static_cast<size_t>(n);
	// Every word of the segment is randomised with its 1-based position.
	auto unrandomise = [&](size_t position) {
		const int r = (149 * static_cast<int>(position + 1)) % 255 + 1;
		return ((words[position] - r) % 256 + 256) % 256;
	};
	if (p >= end) {
		return false;
	}
	const int d1 = unrandomise(p++);
	size_t length;
	if (d1 == 0) {
		length = end - p;
	} else if (d1 < 250) {
		length = static_cast<size_t>(d1);
	} else {
		if (p >= end) {
			return false;
		}
		length = static_cast<size_t>((d1 - 249) * 250 + unrandomise(p++));
	}
	if (length > end - p) {
		return false;
	}
	for (size_t i = 0; i < length; i++, p++) {
		bytes += static_cast<char>(unrandomise(p));
	}
	return true;
}

bool CDataMatrixSchemeDecoder::DecodeEci(const std::vector<int>& words, size_t& p)
{
	auto word = [&](size_t i) { return i < words.size() ? words[i] : -1; };
	const int c1 = word(p);
	int eci;
	if (c1 >= 1 && c1 <= 127) {
		eci = c1 - 1;
		p += 1;
	} else if (c1 >= 128 && c1 <= 191 && word(p + 1) >= 1) {
		eci = (c1 - 128) * 254 + (word(p + 1) - 1) + 127;
		p += 2;
	} else if (c1 >= 192 && c1 <= 207 && word(p + 1) >= 1 && word(p + 2) >= 1) {
		eci = (c1 - 192) * 64516 + (word(p + 1) - 1) * 254 + (word(p + 2) - 1) + 16383;
		p += 3;
	} else {
		return false;
	}
	const int page = EciToCodePage(eci);
	if (page == 0 || !IsSupportedCodePage(static_cast<unsigned>(page))) {
		return false;
	}
	// The bytes before the designator keep their code page.
	Flush();
	codePage = static_cast<unsigned>(page);
	return true;
}

} // namespace Barcodes_PAVO4
