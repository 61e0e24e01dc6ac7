#include "AztecDecoder.h"

#include "AztecLayerWalker.h"
#include "AztecOrientation.h"

#include <Barcode/Matrix/EciCodePages.h>
#include <Barcode/ReedSolomon/ReedSolomonDecoder.h>

#include <ZObj/Exceptions.h>

#include <string>

namespace Barcodes_PAVO4 {

namespace {

const int MaxCompactLayers = 4;
const int MaxFullLayers = 32;
// Mode message: 4-bit words, data words and check words of a compact and of a full symbol.
const int CompactModeWords = 7, CompactModeDataWords = 2;
const int FullModeWords = 10, FullModeDataWords = 4;

int referenceLinesPerSide(int layers)
{
	return layers < 5 ? 0 : (layers < 12 ? 1 : (layers < 20 ? 2 : (layers < 27 ? 3 : 4)));
}

template <class TField> bool correctInField(std::vector<int>& codewords, int dataWords)
{
	const int n = static_cast<int>(codewords.size());
	const int checks = n - dataWords;
	if (checks > 0 && CorrectCodewords<TField>(codewords.data(), n, checks / 2, false) < 0) {
		return false;
	}
	// An odd number of check words leaves one for detection only.
	return IsCodeword<TField>(codewords.data(), n, checks, false, checks > 0 ? 2 * (checks / 2) : 0);
}

// Character modes and their code tables.
enum TMode { M_Upper = 0, M_Lower = 1, M_Mixed = 2, M_Punct = 3, M_Digit = 4 };

// Function codes.
const int PunctShift = 0;
const int Flg = 0;
const int BinaryShift = 31;

// Text of a code, or null for a function code.
const char* codeText(int mode, int code)
{
	static const char* const Mixed[32] = {nullptr, " ",	   "\x01", "\x02", "\x03",	"\x04",	 "\x05",  "\x06",
										  "\x07",  "\x08", "\x09", "\x0A", "\x0B",	"\x0C",	 "\x0D",  "\x1B",
										  "\x1C",  "\x1D", "\x1E", "\x1F", "@",		"\\",	 "^",	  "_",
										  "`",	   "|",	   "~",	   "\x7F", nullptr, nullptr, nullptr, nullptr};
	static const char* const Punct[32] = {nullptr, "\r", "\r\n", ". ", ", ", ": ", "!", "\"", "#", "$",	   "%",
										  "&",	   "'",	 "(",	 ")",  "*",	 "+",  ",", "-",  ".", "/",	   ":",
										  ";",	   "<",	 "=",	 ">",  "?",	 "[",  "]", "{",  "}", nullptr};
	static const char* const Digit[16] = {nullptr, " ", "0", "1", "2", "3", "4",	 "5",
										  "6",	   "7", "8", "9", ",", ".", nullptr, nullptr};
	static const char* const Letters[2][26] = {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
												"N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"},
											   {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
												"n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"}};
	switch (mode) {
	case M_Upper:
	case M_Lower:
		if (code == 1) {
			return " ";
		}
		return code >= 2 && code <= 27 ? Letters[mode][code - 2] : nullptr;
	case M_Mixed:
		return Mixed[code];
	case M_Punct:
		return Punct[code];
	default:
		return Digit[code];
	}
}

// The bit stream of the data words, stuffed bits dropped.
class CAztecBitStream {
public:
	CAztecBitStream(const std::vector<int>& words, int w)
	{
		for (int word : words) {
			const bool stuffed = word == 1 || word == (1 << w) - 2;
			for (int b = w - 1; b >= (stuffed ? 1 : 0); b--) {
				bits.push_back((word >> b) & 1);
			}
		}
	}

	size_t Remaining() const { return bits.size() - position; }
	bool Read(int count, int& value)
	{
		if (Remaining() < static_cast<size_t>(count)) {
			return false;
		}
		value = 0;
		for (int i = 0; i < count; i++) {
			value = (value << 1) | bits[position++];
		}
		return true;
	}
	// The stream ends here: nothing left, or only the padding ones of the last word.
	bool AtPadding(int w) const
	{
		if (Remaining() >= static_cast<size_t>(w)) {
			return false;
		}
		for (size_t i = position; i < bits.size(); i++) {
			if (bits[i] == 0) {
				return false;
			}
		}
		return true;
	}

private:
	std::vector<unsigned char> bits;
	size_t position = 0;
};

const char GroupSeparator = 0x1D;

} // namespace

int GetAztecMatrixSize(int layers, bool full)
{
	if (layers < 1 || layers > (full ? MaxFullLayers : MaxCompactLayers)) {
		return 0;
	}
	return full ? 4 * layers + 15 + 2 * referenceLinesPerSide(layers) : 4 * layers + 11;
}

bool DecodeAztecModeMessage(const std::vector<int>& bits, bool full, int& layers, int& dataWords)
{
	const int words = full ? FullModeWords : CompactModeWords;
	const int data = full ? FullModeDataWords : CompactModeDataWords;
	if (static_cast<int>(bits.size()) != 4 * words) {
		return false;
	}
	std::vector<int> codewords(words, 0);
	for (int i = 0; i < 4 * words; i++) {
		codewords[i / 4] = (codewords[i / 4] << 1) | (bits[i] != 0 ? 1 : 0);
	}
	if (!correctInField<CAztecModeField>(codewords, data)) {
		return false;
	}
	int value = 0;
	for (int i = 0; i < data; i++) {
		value = (value << 4) | codewords[i];
	}
	if (full) {
		layers = ((value >> 11) & 0x1F) + 1;
		dataWords = (value & 0x7FF) + 1;
	} else {
		layers = ((value >> 6) & 3) + 1;
		dataWords = (value & 0x3F) + 1;
	}
	return true;
}

CAztecSymbol::CAztecSymbol(const std::vector<unsigned char>& dark_, int side_, bool full_)
	: dark(dark_), side(side_), full(full_)
{
	if (side <= 0 || dark.size() != static_cast<size_t>(side) * side) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"Aztec module count differs from the side", side);
	}
}

std::vector<int> CAztecSymbol::ReadModeMessageBits() const
{
	const int centre = side / 2;
	const int perSide = full ? 10 : 7;
	const int ring = full ? 7 : 5;
	std::vector<int> bits(4 * perSide, 0);
	if (side < 2 * ring + 1) {
		return std::vector<int>();
	}
	for (int i = 0; i < perSide; i++) {
		// Full symbols skip the central reference line in the middle of each side.
		const int offset = full ? centre - 5 + i + i / 5 : centre - 3 + i;
		bits[i] = IsDark(offset, centre - ring);
		bits[i + perSide] = IsDark(centre + ring, offset);
		bits[3 * perSide - 1 - i] = IsDark(offset, centre + ring);
		bits[4 * perSide - 1 - i] = IsDark(centre - ring, offset);
	}
	return bits;
}

CAztecRecResultInterpreter::CAztecRecResultInterpreter(unsigned codePage_, bool bytesAsText_)
	: codePage(codePage_), bytesAsText(bytesAsText_), layers(-1), dataWordCount(-1), gs1(false)
{}

std::vector<int> CAztecRecResultInterpreter::ReadLayerCodewords(const CAztecSymbol& symbol, int layerCount,
																int& codewordSize)
{
	CSquareBarcodeAztecRecResult matrix;
	matrix.IsFull = symbol.IsFull();
	matrix.LayerCount = layerCount;
	matrix.SetMatrixSize(symbol.Side());
	for (int y = 0; y < symbol.Side(); y++) {
		for (int x = 0; x < symbol.Side(); x++) {
			int& cell = matrix.Matrix[static_cast<size_t>(y)][static_cast<size_t>(x)];
			if (cell != CSquareBarcodeAztecRecResult::FunctionModule) {
				cell = symbol.IsDark(x, y) ? 1 : -1;
			}
		}
	}
	return ReadLayerCodewords(matrix, layerCount, symbol.IsFull(), codewordSize);
}

std::vector<int> CAztecRecResultInterpreter::ReadLayerCodewords(const CSquareBarcodeAztecRecResult& matrix,
																int layerCount, bool full, int& codewordSize)
{
	const int side = GetAztecMatrixSize(layerCount, full);
	if (side == 0 || matrix.RowCount() != side) {
		codewordSize = 0;
		return std::vector<int>();
	}
	// The walk starts at the last module of the message: the first word read is the last one.
	CAztecLayerWalker walker(layerCount, full, matrix);
	codewordSize = walker.GetCodewordSize();
	std::vector<int> codewords(static_cast<size_t>(walker.GetCodewordCount()), 0);
	for (auto word = codewords.rbegin(); word != codewords.rend(); ++word) {
		*word = walker.ReadNextCodeword();
	}
	return codewords;
}

bool CAztecRecResultInterpreter::CorrectCodewords(std::vector<int>& codewords, int w, int dataWords)
{
	const int n = static_cast<int>(codewords.size());
	if (dataWords < 1 || dataWords > n) {
		return false;
	}
	bool ok;
	switch (w) {
	case 6:
		ok = correctInField<CGaloisField64>(codewords, dataWords);
		break;
	case 8:
		ok = correctInField<CDataMatrixField>(codewords, dataWords);
		break;
	case 10:
		ok = correctInField<CGaloisField1024>(codewords, dataWords);
		break;
	case 12:
		ok = correctInField<CGaloisField4096>(codewords, dataWords);
		break;
	default:
		return false;
	}
	if (!ok) {
		return false;
	}
	codewords.resize(static_cast<size_t>(dataWords));
	// Bit stuffing keeps every data word away from all zeros and all ones; such a word means the symbol
	// was misread, which matters most where no check word guards the data.
	for (int word : codewords) {
		if (word == 0 || word == (1 << w) - 1) {
			return false;
		}
	}
	return true;
}

bool CAztecRecResultInterpreter::Interpret(const CAztecSymbol& symbol, CMatrixLetters& out)
{
	// Mode message, then the layers it names.
	if (!DecodeAztecModeMessage(symbol.ReadModeMessageBits(), symbol.IsFull(), layers, dataWordCount)) {
		return false;
	}
	if (GetAztecMatrixSize(layers, symbol.IsFull()) != symbol.Side()) {
		return false;
	}
	int w = 0;
	std::vector<int> codewords = ReadLayerCodewords(symbol, layers, w);
	if (!CorrectCodewords(codewords, w, dataWordCount)) {
		return false;
	}
	CMatrixLetters letters;
	if (!DecodeText(codewords, w, letters)) {
		return false;
	}
	out = letters;
	return true;
}

bool CAztecRecResultInterpreter::Interpret(const CSquareBarcodeAztecRecResult& matrix, int layerCount, int dataWords,
										   CMatrixLetters& out)
{
	layers = layerCount;
	dataWordCount = dataWords;
	int w = 0;
	std::vector<int> codewords = ReadLayerCodewords(matrix, layers, matrix.IsFull, w);
	if (codewords.empty() || !CorrectCodewords(codewords, w, dataWordCount)) {
		return false;
	}
	CMatrixLetters letters;
	if (!DecodeText(codewords, w, letters)) {
		return false;
	}
	out = letters;
	return true;
}

bool CAztecRecResultInterpreter::DecodeText(const std::vector<int>& dataWords, int w, CMatrixLetters& letters)
{
	CAztecBitStream stream(dataWords, w);
	unsigned currentPage = codePage;
	int mode = M_Upper;
	int shiftReturn = -1; // the latched mode while a shift is in effect
	std::string bytes;
	gs1 = false;
	letters.clear();
	auto flush = [&]() {
		letters.AddCodePageString(bytes, currentPage);
		bytes.clear();
	};
	for (;;) {
		if (stream.AtPadding(w)) {
			flush();
			return true;
		}
		int code = 0;
		if (!stream.Read(mode == M_Digit ? 4 : 5, code)) {
			return false;
		}
		const int latched = shiftReturn >= 0 ? shiftReturn : mode;
		const bool shifted = shiftReturn >= 0;
		if (mode == M_Punct && code == Flg) {
			// FLG(n): FNC1 for n = 0, else an ECI number of n digits.
			int n = 0;
			if (!stream.Read(3, n) || n == 7) {
				return false;
			}
			if (n == 0) {
				if (letters.empty() && bytes.empty()) {
					gs1 = true; // FNC1 before any data marks GS1 data
				} else {
					bytes += GroupSeparator;
				}
			} else {
				int eci = 0;
				for (int i = 0; i < n; i++) {
					int digit = 0;
					if (!stream.Read(4, digit) || digit < 2 || digit > 11) {
						return false;
					}
					eci = eci * 10 + digit - 2;
				}
				const int page = EciToCodePage(eci);
				if (page == 0 || !IsSupportedCodePage(static_cast<unsigned>(page))) {
					return false;
				}
				flush();
				currentPage = static_cast<unsigned>(page);
			}
			mode = latched;
			shiftReturn = -1;
			continue;
		}
		const char* text = codeText(mode, code);
		if (text != nullptr) {
			bytes += text;
			mode = latched;
			shiftReturn = -1;
			continue;
		}
		if (shifted) {
			// A function code under a shift only ends the shift.
			mode = latched;
			shiftReturn = -1;
			continue;
		}
		// Function codes of a latched mode.
		if (code == BinaryShift && mode != M_Digit && mode != M_Punct) {
			int length = 0;
			if (!stream.Read(5, length)) {
				return false;
			}
			if (length == 0) {
				if (!stream.Read(11, length)) {
					return false;
				}
				length += 31;
			}
			for (int i = 0; i < length; i++) {
				int byte = 0;
				if (!stream.Read(8, byte)) {
					return false;
				}
				if (bytesAsText) {
					bytes += static_cast<char>(byte);
				} else {
					const char hex[] = "0123456789ABCDEF";
					flush();
					letters.push_back(TMatrixLetter{static_cast<ZObj::uint32>(hex[byte >> 4]), MLK_Hexadecimal});
					letters.push_back(TMatrixLetter{static_cast<ZObj::uint32>(hex[byte & 15]), MLK_Hexadecimal});
				}
			}
			continue;
		}
		if (code == PunctShift && mode != M_Punct) {
			shiftReturn = mode;
			mode = M_Punct;
			continue;
		}
		switch (mode) {
		case M_Upper:
			mode = code == 28 ? M_Lower : (code == 29 ? M_Mixed : M_Digit);
			break;
		case M_Lower:
			if (code == 28) {
				shiftReturn = M_Lower;
				mode = M_Upper;
			} else {
				mode = code == 29 ? M_Mixed : M_Digit;
			}
			break;
		case M_Mixed:
			mode = code == 28 ? M_Lower : (code == 29 ? M_Upper : M_Punct);
			break;
		case M_Punct:
			mode = M_Upper; // 31: Upper latch
			break;
		default:
			if (code == 15) {
				shiftReturn = M_Digit;
			}
			mode = M_Upper; // 14: Upper latch, 15: Upper shift
			break;
		}
	}
}

bool DecodeAztecModules(const std::vector<unsigned char>& dark, int side, bool full, unsigned codePage,
						bool bytesAsText, CMatrixLetters& letters)
{
	if (side < (full ? 19 : 15) || dark.size() != static_cast<size_t>(side) * side) {
		return false;
	}
	std::vector<unsigned char> upright = dark;
	int orientation = 0;
	bool mirrored = false;
	if (!NormalizeAztecOrientation(upright, side, full, orientation, mirrored)) {
		return false;
	}
	CAztecRecResultInterpreter interpreter(codePage, bytesAsText);
	return interpreter.Interpret(CAztecSymbol(upright, side, full), letters);
}

} // namespace Barcodes_PAVO4
