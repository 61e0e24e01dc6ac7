#include "AztecRecResultInterpreter.h"

#include "AztecDecoder.h"
#include "AztecLayerWalker.h"

#include <Barcode/Matrix/EciCodePages.h>
#include <Barcode/ReedSolomon/ReedSolomonDecoder.h>

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

namespace {

// Decoding states: the five latched modes, the single-code shifts and the Binary Shifts, each shift
// remembering the mode it returns to.
enum TAztecState {
	AS_Upper = 0,
	AS_Lower = 1,
	AS_Mixed = 2,
	AS_Punct = 3,
	AS_Digit = 4,
	AS_PunctShiftFromUpper = 1000,
	AS_PunctShiftFromLower = 1001,
	AS_UpperShiftFromLower = 1002,
	AS_PunctShiftFromMixed = 1003,
	AS_PunctShiftFromDigit = 1004,
	AS_UpperShiftFromDigit = 1005,
	AS_BinaryShiftFromUpper = 1006,
	AS_BinaryShiftFromLower = 1007,
	AS_BinaryShiftFromMixed = 1008
};

// The code read in a Punct state that starts FLG(n).
const int FlgCode = 0;

const TAztecCodeEntry UpperCodes[32] = {
	{0, nullptr, AS_PunctShiftFromUpper},
	{1, " ", AS_Upper},
	{2, "A", AS_Upper},
	{3, "B", AS_Upper},
	{4, "C", AS_Upper},
	{5, "D", AS_Upper},
	{6, "E", AS_Upper},
	{7, "F", AS_Upper},
	{8, "G", AS_Upper},
	{9, "H", AS_Upper},
	{10, "I", AS_Upper},
	{11, "J", AS_Upper},
	{12, "K", AS_Upper},
	{13, "L", AS_Upper},
	{14, "M", AS_Upper},
	{15, "N", AS_Upper},
	{16, "O", AS_Upper},
	{17, "P", AS_Upper},
	{18, "Q", AS_Upper},
	{19, "R", AS_Upper},
	{20, "S", AS_Upper},
	{21, "T", AS_Upper},
	{22, "U", AS_Upper},
	{23, "V", AS_Upper},
	{24, "W", AS_Upper},
	{25, "X", AS_Upper},
	{26, "Y", AS_Upper},
	{27, "Z", AS_Upper},
	{28, nullptr, AS_Lower},
	{29, nullptr, AS_Mixed},
	{30, nullptr, AS_Digit},
	{31, nullptr, AS_BinaryShiftFromUpper},
};

const TAztecCodeEntry LowerCodes[32] = {
	{0, nullptr, AS_PunctShiftFromLower},
	{1, " ", AS_Lower},
	{2, "a", AS_Lower},
	{3, "b", AS_Lower},
	{4, "c", AS_Lower},
	{5, "d", AS_Lower},
	{6, "e", AS_Lower},
	{7, "f", AS_Lower},
	{8, "g", AS_Lower},
	{9, "h", AS_Lower},
	{10, "i", AS_Lower},
	{11, "j", AS_Lower},
	{12, "k", AS_Lower},
	{13, "l", AS_Lower},
	{14, "m", AS_Lower},
	{15, "n", AS_Lower},
	{16, "o", AS_Lower},
	{17, "p", AS_Lower},
	{18, "q", AS_Lower},
	{19, "r", AS_Lower},
	{20, "s", AS_Lower},
	{21, "t", AS_Lower},
	{22, "u", AS_Lower},
	{23, "v", AS_Lower},
	{24, "w", AS_Lower},
	{25, "x", AS_Lower},
	{26, "y", AS_Lower},
	{27, "z", AS_Lower},
	{28, nullptr, AS_UpperShiftFromLower},
	{29, nullptr, AS_Mixed},
	{30, nullptr, AS_Digit},
	{31, nullptr, AS_BinaryShiftFromLower},
};

const TAztecCodeEntry MixedCodes[32] = {
	{0, nullptr, AS_PunctShiftFromMixed},
	{1, " ", AS_Mixed},
	{2, "\x01", AS_Mixed},
	{3, "\x02", AS_Mixed},
	{4, "\x03", AS_Mixed},
	{5, "\x04", AS_Mixed},
	{6, "\x05", AS_Mixed},
	{7, "\x06", AS_Mixed},
	{8, "\x07", AS_Mixed},
	{9, "\x08", AS_Mixed},
	{10, "\x09", AS_Mixed},
	{11, "\x0A", AS_Mixed},
	{12, "\x0B", AS_Mixed},
	{13, "\x0C", AS_Mixed},
	{14, "\x0D", AS_Mixed},
	{15, "\x1B", AS_Mixed},
	{16, "\x1C", AS_Mixed},
	{17, "\x1D", AS_Mixed},
	{18, "\x1E", AS_Mixed},
	{19, "\x1F", AS_Mixed},
	{20, "@", AS_Mixed},
	{21, "\\", AS_Mixed},
	{22, "^", AS_Mixed},
	{23, "_", AS_Mixed},
	{24, "`", AS_Mixed},
	{25, "|", AS_Mixed},
	{26, "~", AS_Mixed},
	{27, "\x7F", AS_Mixed},
	{28, nullptr, AS_Lower},
	{29, nullptr, AS_Upper},
	{30, nullptr, AS_Punct},
	{31, nullptr, AS_BinaryShiftFromMixed},
};

const TAztecCodeEntry PunctCodes[32] = {
	{0, nullptr, AS_Punct}, // FLG(n)
	{1, "\r", AS_Punct},	 {2, "\r\n", AS_Punct}, {3, ". ", AS_Punct}, {4, ", ", AS_Punct}, {5, ": ", AS_Punct},
	{6, "!", AS_Punct},		 {7, "\"", AS_Punct},	{8, "#", AS_Punct},	 {9, "$", AS_Punct},  {10, "%", AS_Punct},
	{11, "&", AS_Punct},	 {12, "'", AS_Punct},	{13, "(", AS_Punct}, {14, ")", AS_Punct}, {15, "*", AS_Punct},
	{16, "+", AS_Punct},	 {17, ",", AS_Punct},	{18, "-", AS_Punct}, {19, ".", AS_Punct}, {20, "/", AS_Punct},
	{21, ":", AS_Punct},	 {22, ";", AS_Punct},	{23, "<", AS_Punct}, {24, "=", AS_Punct}, {25, ">", AS_Punct},
	{26, "?", AS_Punct},	 {27, "[", AS_Punct},	{28, "]", AS_Punct}, {29, "{", AS_Punct}, {30, "}", AS_Punct},
	{31, nullptr, AS_Upper},
};

const TAztecCodeEntry DigitCodes[16] = {
	{0, nullptr, AS_PunctShiftFromDigit},
	{1, " ", AS_Digit},
	{2, "0", AS_Digit},
	{3, "1", AS_Digit},
	{4, "2", AS_Digit},
	{5, "3", AS_Digit},
	{6, "4", AS_Digit},
	{7, "5", AS_Digit},
	{8, "6", AS_Digit},
	{9, "7", AS_Digit},
	{10, "8", AS_Digit},
	{11, "9", AS_Digit},
	{12, ",", AS_Digit},
	{13, ".", AS_Digit},
	{14, nullptr, AS_Upper},
	{15, nullptr, AS_UpperShiftFromDigit},
};

const TAztecCodeEntry* const LatchedTables[5] = {UpperCodes, LowerCodes, MixedCodes, PunctCodes, DigitCodes};

bool readsPunctTable(int state)
{
	return state == AS_Punct || state == AS_PunctShiftFromUpper || state == AS_PunctShiftFromLower ||
		   state == AS_PunctShiftFromMixed || state == AS_PunctShiftFromDigit;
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

const char GroupSeparator = 0x1D;

} // namespace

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
	// The data ends here: nothing left, or only the padding ones of the last word.
	bool IsPadding(int w) const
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

struct CAztecRecResultInterpreter::CTextState {
	CAztecBitStream Stream;
	int State;
	unsigned CodePage;
	// Characters and bytes waiting to be converted with `CodePage`.
	std::string Pending;

	void Flush(CMatrixLetters& letters)
	{
		letters.AddCodePageString(Pending, CodePage);
		Pending.clear();
	}
};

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
	if (!DecodeStoredText(codewords, w, letters)) {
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
	if (!DecodeStoredText(codewords, w, letters)) {
		return false;
	}
	out = letters;
	return true;
}

bool CAztecRecResultInterpreter::DecodeStoredText(const std::vector<int>& dataWords, int w, CMatrixLetters& letters)
{
	CTextState text{CAztecBitStream(dataWords, w), AS_Upper, codePage, std::string()};
	gs1 = false;
	letters.clear();
	for (;;) {
		if (text.Stream.IsPadding(w)) {
			text.Flush(letters);
			return true;
		}
		const bool inBinaryShift = text.State >= AS_BinaryShiftFromUpper && text.State <= AS_BinaryShiftFromMixed;
		if (!(inBinaryShift ? DecodeBinaryShift(text, letters) : DecodeCharacter(text, letters))) {
			return false;
		}
	}
}

bool CAztecRecResultInterpreter::DecodeCharacter(CTextState& text, CMatrixLetters& letters)
{
	int code = 0;
	if (!text.Stream.Read(text.State == AS_Digit ? 4 : 5, code)) {
		return false;
	}
	if (readsPunctTable(text.State) && code == FlgCode) {
		LookupCode(code, text.State); // a shift ends, the Punct latch stays
		return DecodeFlg(text, letters);
	}
	const TAztecCodeEntry& entry = LookupCode(code, text.State);
	if (entry.Text != nullptr) {
		text.Pending += entry.Text;
	}
	return true;
}

bool CAztecRecResultInterpreter::DecodeBinaryShift(CTextState& text, CMatrixLetters& letters)
{
	int length = 0;
	if (!text.Stream.Read(5, length)) {
		return false;
	}
	if (length == 0) {
		if (!text.Stream.Read(11, length)) {
			return false;
		}
		length += 31;
	}
	for (int i = 0; i < length; i++) {
		int byte = 0;
		if (!text.Stream.Read(8, byte)) {
			return false;
		}
		if (bytesAsText) {
			text.Pending += static_cast<char>(byte);
		} else {
			const char hex[] = "0123456789ABCDEF";
			text.Flush(letters);
			letters.push_back(TMatrixLetter{static_cast<ZObj::uint32>(hex[byte >> 4]), MLK_Hexadecimal});
			letters.push_back(TMatrixLetter{static_cast<ZObj::uint32>(hex[byte & 15]), MLK_Hexadecimal});
		}
	}
	text.State -= AS_BinaryShiftFromUpper; // back to Upper, Lower or Mixed
	return true;
}

bool CAztecRecResultInterpreter::DecodeFlg(CTextState& text, CMatrixLetters& letters)
{
	int n = 0;
	if (!text.Stream.Read(3, n) || n == 7) {
		return false;
	}
	if (n == 0) {
		// FNC1: before any data it marks GS1 data, later it separates GS1 fields.
		if (letters.empty() && text.Pending.empty()) {
			gs1 = true;
		} else {
			text.Pending += GroupSeparator;
		}
		return true;
	}
	int eci = 0;
	for (int i = 0; i < n; i++) {
		int code = 0;
		if (!text.Stream.Read(4, code)) {
			return false;
		}
		const char* digit = DigitCodes[code].Text;
		if (digit == nullptr || digit[0] < '0' || digit[0] > '9') {
			return false;
		}
		eci = eci * 10 + (digit[0] - '0');
	}
	unsigned page = 0;
	if (!GetEciCodePage(eci, page)) {
		return false;
	}
	text.Flush(letters);
	text.CodePage = page;
	return true;
}

const TAztecCodeEntry& CAztecRecResultInterpreter::LookupCode(int code, int& state)
{
	if (code < 0 || code >= (state == AS_Digit ? 16 : 32)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"Aztec code outside its table", code);
	}
	if (state >= AS_Upper && state <= AS_Digit) {
		const TAztecCodeEntry& entry = LatchedTables[state][code];
		state = entry.NextState;
		return entry;
	}
	switch (state) {
	case AS_PunctShiftFromUpper:
		state = AS_Upper;
		return PunctCodes[code];
	case AS_PunctShiftFromLower:
		state = AS_Lower;
		return PunctCodes[code];
	case AS_UpperShiftFromLower:
		state = AS_Lower;
		return UpperCodes[code];
	case AS_PunctShiftFromMixed:
		state = AS_Mixed;
		return PunctCodes[code];
	case AS_PunctShiftFromDigit:
		state = AS_Digit;
		return PunctCodes[code];
	case AS_UpperShiftFromDigit:
		state = AS_Digit;
		return UpperCodes[code];
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"Aztec decoding state without a code table", state);
	}
}

bool CAztecRecResultInterpreter::GetEciCodePage(int eci, unsigned& page)
{
	const int found = EciToCodePage(eci);
	if (found == 0 || !IsSupportedCodePage(static_cast<unsigned>(found))) {
		return false;
	}
	page = static_cast<unsigned>(found);
	return true;
}

} // namespace Barcodes_PAVO4
