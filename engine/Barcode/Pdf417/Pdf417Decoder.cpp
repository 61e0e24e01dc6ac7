#include "Pdf417Decoder.h"

#include "Pdf417ReedSolomon.h"

#include <Barcode/Matrix/EciCodePages.h>
#include <ZObj/Exceptions.h>

#include <initializer_list>

namespace Barcodes_PAVO4 {

namespace {

// Decoding modes.
enum TMode {
	M_Text = 0,
	M_Byte = 1,	 // latched by 901: a final group of five code words is taken as single bytes
	M_Byte6 = 2, // latched by 924
	M_Numeric = 3,
	M_ByteShift = 4, // one code word of bytes inside text compaction
	M_MacroBlock = 5,
	M_AfterMacro = 6
};

// Text sub-modes, and the one-character shifts with the sub-mode they return to.
enum TSubMode {
	SM_Alpha = 0,
	SM_Lower = 1,
	SM_Mixed = 2,
	SM_Punctuation = 3,
	SM_PunctuationShiftFromAlpha = 1000,
	SM_AlphaShiftFromLower = 1001,
	SM_PunctuationShiftFromLower = 1002,
	SM_PunctuationShiftFromMixed = 1003
};

// Control code words.
const int CW_TextLatch = 900;
const int CW_ByteLatch = 901;
const int CW_NumericLatch = 902;
const int CW_ByteShift = 913;
const int CW_MacroTerminator = 922;
const int CW_MacroOptionalField = 923;
const int CW_ByteLatch6 = 924;
const int CW_EciUserDefined = 925;
const int CW_EciGeneral = 926;
const int CW_EciCharacterSet = 927;
const int CW_MacroControlBlock = 928;

// The largest macro optional field designator.
const int MaxFieldDesignator = 6;
// Code words per big-number group.
const int ByteGroupSize = 5;
const int NumericGroupSize = 15;

// Text compaction values that are no characters.
const int LL = -1, ML = -2, AL = -3, PL = -4, PS = -5, AS = -6;

const int AlphaTable[30] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
							'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', ' ', LL,	 ML,  PS};
const int LowerTable[30] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
							'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', ' ', AS,	 ML,  PS};
const int MixedTable[30] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '&', '\r', '\t', ',', ':',
							'#', '-', '.', '$', '/', '+', '%', '*', '=', '^', PL,  ' ',	 LL,   AL,	PS};
const int PunctuationTable[30] = {';',	'<', '>', '@', '[', '\\', ']', '_', '`', '~', '!', '\r', '\t', ',',	 ':',
								  '\n', '-', '.', '$', '/', '"',  '|', '*', '(', ')', '?', '{',	 '}',  '\'', AL};

// Mode changes by the latch code words, {from mode, code word, to mode}.
struct CTransition {
	int From;
	int CodeWord;
	int To;
};
const CTransition Transitions[] = {{M_Text, CW_TextLatch, M_Text},
								   {M_Text, CW_ByteLatch, M_Byte},
								   {M_Text, CW_NumericLatch, M_Numeric},
								   {M_Text, CW_ByteShift, M_ByteShift},
								   {M_Text, CW_ByteLatch6, M_Byte6},
								   {M_Byte, CW_TextLatch, M_Text},
								   {M_Byte, CW_ByteLatch, M_Byte},
								   {M_Byte, CW_NumericLatch, M_Numeric},
								   {M_Byte, CW_ByteLatch6, M_Byte6},
								   {M_Byte6, CW_TextLatch, M_Text},
								   {M_Byte6, CW_ByteLatch, M_Byte},
								   {M_Byte6, CW_NumericLatch, M_Numeric},
								   {M_Byte6, CW_ByteLatch6, M_Byte6},
								   {M_Numeric, CW_TextLatch, M_Text},
								   {M_Numeric, CW_ByteLatch, M_Byte},
								   {M_Numeric, CW_NumericLatch, M_Numeric},
								   {M_Numeric, CW_ByteLatch6, M_Byte6},
								   {M_Text, CW_MacroControlBlock, M_MacroBlock},
								   {M_Byte, CW_MacroControlBlock, M_MacroBlock},
								   {M_Byte6, CW_MacroControlBlock, M_MacroBlock},
								   {M_Numeric, CW_MacroControlBlock, M_MacroBlock},
								   {M_MacroBlock, CW_MacroTerminator, M_AfterMacro}};

// Multiplies a little-endian number in `base` by 900 and adds `addend`.
template <class TDigits> void multiplyAdd(TDigits& digits, int base, int addend)
{
	int carry = addend;
	for (int i = 0; i < digits.Size(); i++) {
		const int value = digits[i] * 900 + carry;
		digits[i] = value % base;
		carry = value / base;
	}
	while (carry > 0) {
		digits.Add(carry % base);
		carry /= base;
	}
}

template <class TDigits> void reverse(TDigits& digits)
{
	for (int i = 0, j = digits.Size() - 1; i < j; i++, j--) {
		const int keep = digits[i];
		digits[i] = digits[j];
		digits[j] = keep;
	}
}

} // namespace

// The state of one decoding.
struct CBarcodePDF417Recognizer::CState {
	IPDF417LetterWriter& Letters;
	CPDF417LetterSpans& Spans;
	int Index;
	int Mode;
	int SubMode;
	int CodePage;
};

CBarcodePDF417Recognizer::CBarcodePDF417Recognizer(const CPDF417CodeWordMatrix& matrix, int codePage,
												   bool convertBytesWithCodePage)
	: ConvertBytesWithCodePage(convertBytesWithCodePage), CodePage(codePage), Model(&matrix)
{}

bool CBarcodePDF417Recognizer::Recognize(IPDF417LetterWriter& letters, CPDF417LetterSpans& spans)
{
	CodeWords.DeleteAll();
	spans.DeleteAll();
	return ReadCodeWords() && DecodeCodeWords(letters, spans, CodePage);
}

bool CBarcodePDF417Recognizer::ReadCodeWords()
{
	// Shape of the matrix.
	const int total = Model->RowCount * Model->DataColumns;
	if (Model->RowCount <= 0 || Model->DataColumns <= 0 || total > MaxCodeWords)
		return false;
	if (Model->CodeWords.Size() != total || Model->ErrorCorrectionLevel < 0 || Model->ErrorCorrectionLevel > 8)
		return false;
	const int t = 1 << Model->ErrorCorrectionLevel;
	if (2 * t > total)
		return false;

	// The first code word of the symbol is the highest coefficient of the received word.
	int received[MaxCodeWords] = {};
	for (int k = 0; k < total; k++) {
		const int value = Model->CodeWords[k];
		if (value != ErasedCodeWord && (value < 0 || value >= FieldPrime))
			return false;
		received[total - 1 - k] = value;
	}

	// Correct the errors and erasures.
	if (!CorrectResidueCodeWord(received, total, t))
		return false;

	// Keep the data code words in reading order.
	for (int i = total - 1; i >= 2 * t; i--)
		CodeWords.Add(received[i]);
	return true;
}

bool CBarcodePDF417Recognizer::DecodeCodeWords(IPDF417LetterWriter& letters, CPDF417LetterSpans& spans, int codePage)
{
	// The symbol length descriptor counts every data code word, itself included.
	const int size = CodeWords.Size();
	if (size == 0 || CodeWords[0] != size)
		return false;

	CState state{letters, spans, 1, M_Text, SM_Alpha, codePage};
	while (state.Index < size) {
		const int value = CodeWords[state.Index];
		if (value >= FirstControlCodeWord) {
			if (!ApplyControlCodeWord(state))
				return false;
			continue;
		}
		switch (state.Mode) {
		case M_Text:
			DecodeTextCodeWord(state, value);
			state.Index++;
			break;
		case M_Byte:
		case M_Byte6:
		case M_Numeric: {
			int end = state.Index;
			while (end < size && CodeWords[end] < FirstControlCodeWord)
				end++;
			const bool decoded = state.Mode == M_Numeric ? DecodeNumericCompaction(state, state.Index, end)
														 : DecodeByteCompaction(state, state.Mode, state.Index, end);
			if (!decoded)
				return false;
			state.Index = end;
			break;
		}
		case M_ByteShift:
			if (!DecodeByteCompaction(state, M_ByteShift, state.Index, state.Index + 1))
				return false;
			state.Index++;
			// The shift ends any pending one-character text shift.
			state.Mode = M_Text;
			if (state.SubMode == SM_PunctuationShiftFromAlpha)
				state.SubMode = SM_Alpha;
			else if (state.SubMode == SM_AlphaShiftFromLower || state.SubMode == SM_PunctuationShiftFromLower)
				state.SubMode = SM_Lower;
			else if (state.SubMode == SM_PunctuationShiftFromMixed)
				state.SubMode = SM_Mixed;
			break;
		case M_MacroBlock:
			if (!DecodeMacroControlBlock(state, size) || !DecodeMacroOptionalFields(state, size))
				return false;
			state.Index = size;
			break;
		case M_AfterMacro:
			return false;
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of state.Mode", 0);
		}
	}
	return true;
}

bool CBarcodePDF417Recognizer::ApplyControlCodeWord(CState& state)
{
	const int size = CodeWords.Size();
	const int codeWord = CodeWords[state.Index];
	ZOBJ_ASSERT(codeWord >= FirstControlCodeWord);
	state.Index++;

	// Character-set switches apply in every mode and leave it.
	if (codeWord == CW_EciCharacterSet || codeWord == CW_EciGeneral || codeWord == CW_EciUserDefined) {
		const int arguments = codeWord == CW_EciGeneral ? 2 : 1;
		if (state.Index + arguments > size)
			return false;
		const unsigned first = static_cast<unsigned>(CodeWords[state.Index]);
		unsigned eci = first;
		if (codeWord == CW_EciGeneral)
			eci = 900 * first + static_cast<unsigned>(CodeWords[state.Index + 1]) + 900;
		else if (codeWord == CW_EciUserDefined)
			eci = first + 810900;
		state.Index += arguments;
		const int codePage = Pdf417EciToCodePage(static_cast<int>(eci));
		if (codePage != 0)
			state.CodePage = codePage;
		return true;
	}

	for (const CTransition& transition : Transitions) {
		if (transition.From == state.Mode && transition.CodeWord == codeWord) {
			state.Mode = transition.To;
			if (codeWord == CW_TextLatch)
				state.SubMode = SM_Alpha;
			return true;
		}
	}
	// Reader initialisation, the reserved values and every latch the mode does not allow.
	return false;
}

void CBarcodePDF417Recognizer::DecodeTextCodeWord(CState& state, int codeWord)
{
	ZOBJ_ASSERT(codeWord >= 0 && codeWord < FirstControlCodeWord);
	const int firstLetter = state.Letters.LetterCount();
	const int values[2] = {codeWord / 30, codeWord % 30};
	for (const int value : values) {
		int entry;
		int returnTo = -1;
		switch (state.SubMode) {
		case SM_Alpha:
			entry = AlphaTable[value];
			break;
		case SM_Lower:
			entry = LowerTable[value];
			break;
		case SM_Mixed:
			entry = MixedTable[value];
			break;
		case SM_Punctuation:
			entry = PunctuationTable[value];
			break;
		case SM_PunctuationShiftFromAlpha:
			entry = PunctuationTable[value];
			returnTo = SM_Alpha;
			break;
		case SM_AlphaShiftFromLower:
			entry = AlphaTable[value];
			returnTo = SM_Lower;
			break;
		case SM_PunctuationShiftFromLower:
			entry = PunctuationTable[value];
			returnTo = SM_Lower;
			break;
		case SM_PunctuationShiftFromMixed:
			entry = PunctuationTable[value];
			returnTo = SM_Mixed;
			break;
		default:
			ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of state.SubMode", 0);
		}

		if (returnTo >= 0) {
			// A shifted value: a character or nothing, then back to the sub-mode before the shift.
			if (entry >= 0)
				state.Letters.AddCodePageChar(static_cast<unsigned char>(entry), state.CodePage);
			state.SubMode = returnTo;
			continue;
		}
		switch (entry) {
		case LL:
			state.SubMode = SM_Lower;
			break;
		case ML:
			state.SubMode = SM_Mixed;
			break;
		case AL:
			state.SubMode = SM_Alpha;
			break;
		case PL:
			state.SubMode = SM_Punctuation;
			break;
		case PS:
			state.SubMode = state.SubMode == SM_Alpha	? SM_PunctuationShiftFromAlpha
							: state.SubMode == SM_Lower ? SM_PunctuationShiftFromLower
														: SM_PunctuationShiftFromMixed;
			break;
		case AS:
			state.SubMode = SM_AlphaShiftFromLower;
			break;
		default:
			state.Letters.AddCodePageChar(static_cast<unsigned char>(entry), state.CodePage);
			break;
		}
	}
	addSpan(state, state.Index, state.Index + 1, firstLetter);
}

bool CBarcodePDF417Recognizer::DecodeByteCompaction(CState& state, int mode, int begin, int end)
{
	ZOBJ_ASSERT(mode == M_Byte || mode == M_Byte6 || mode == M_ByteShift);
	ZOBJ_ASSERT(mode != M_ByteShift || end - begin == 1);
	ZOBJ_ASSERT(begin >= 0 && begin <= end && end <= CodeWords.Size());

	// Groups of five code words carry six bytes; after the 901 latch a final group of five is single
	// bytes, since the encoder could not have known how to pad it.
	int i = begin;
	while (mode == M_Byte ? i + ByteGroupSize < end : i + ByteGroupSize <= end) {
		ZObj::CFastArray<int, 8> digits;
		if (!Base900ToBase256(CodeWords.GetPtr() + i, ByteGroupSize, digits))
			return false;
		unsigned char bytes[6] = {};
		for (int k = 0; k < digits.Size(); k++)
			bytes[6 - digits.Size() + k] = static_cast<unsigned char>(digits[k]);
		const int firstLetter = state.Letters.LetterCount();
		if (ConvertBytesWithCodePage)
			state.Letters.AddCodePageString(bytes, 6, state.CodePage);
		else
			state.Letters.AddHexBytes(bytes, 6);
		addSpan(state, i, i + ByteGroupSize, firstLetter);
		i += ByteGroupSize;
	}

	// The rest are single bytes.
	if (i < end) {
		unsigned char bytes[ByteGroupSize];
		for (int k = i; k < end; k++) {
			if (CodeWords[k] > 255)
				return false;
			bytes[k - i] = static_cast<unsigned char>(CodeWords[k]);
		}
		const int firstLetter = state.Letters.LetterCount();
		if (ConvertBytesWithCodePage)
			state.Letters.AddCodePageString(bytes, end - i, state.CodePage);
		else
			state.Letters.AddHexBytes(bytes, end - i);
		addSpan(state, i, end, firstLetter);
	}
	return true;
}

bool CBarcodePDF417Recognizer::DecodeNumericCompaction(CState& state, int begin, int end)
{
	for (int group = begin; group < end; group += NumericGroupSize) {
		const int groupEnd = group + NumericGroupSize < end ? group + NumericGroupSize : end;
		ZObj::CFastArray<int, 48> digits;
		Base900ToBase10(CodeWords.GetPtr() + group, groupEnd - group, digits);
		// The encoder puts a digit 1 in front of every group so that leading zeros survive.
		if (digits.IsEmpty() || digits[0] != 1)
			return false;
		const int firstLetter = state.Letters.LetterCount();
		for (int k = 1; k < digits.Size(); k++)
			state.Letters.AddCodePageChar(static_cast<unsigned char>('0' + digits[k]), state.CodePage);
		addSpan(state, group, groupEnd, firstLetter);
	}
	return true;
}

bool CBarcodePDF417Recognizer::DecodeMacroControlBlock(CState& state, int end)
{
	// The block is announced by \928, tied to the code word before it.
	const int firstLetter = state.Letters.LetterCount();
	for (const char c : {'\\', '9', '2', '8'})
		state.Letters.AddCodePageChar(static_cast<unsigned char>(c), state.CodePage);
	addSpan(state, state.Index - 1, state.Index, firstLetter);

	// Segment index: two numeric code words; a group without its marker digit simply adds nothing.
	if (state.Index + 2 > end || CodeWords[state.Index] >= FirstControlCodeWord ||
		CodeWords[state.Index + 1] >= FirstControlCodeWord)
		return false;
	DecodeNumericCompaction(state, state.Index, state.Index + 2);
	state.Index += 2;

	// File identifier: one \nnn per code word.
	while (state.Index < end && CodeWords[state.Index] < FirstControlCodeWord) {
		const int value = CodeWords[state.Index];
		ZOBJ_ASSERT(value >= 0 && value < 1000);
		const int idLetter = state.Letters.LetterCount();
		const char text[4] = {'\\', static_cast<char>('0' + value / 100), static_cast<char>('0' + value / 10 % 10),
							  static_cast<char>('0' + value % 10)};
		for (const char c : text)
			state.Letters.AddCodePageChar(static_cast<unsigned char>(c), state.CodePage);
		addSpan(state, state.Index, state.Index + 1, idLetter);
		state.Index++;
	}
	return true;
}

bool CBarcodePDF417Recognizer::DecodeMacroOptionalFields(CState& state, int end)
{
	while (state.Index < end) {
		const int codeWord = CodeWords[state.Index];
		if (codeWord == CW_MacroOptionalField) {
			// Designator, then at least one data code word, up to 922, 923 or the end. Its content is not
			// part of the text.
			const int designator = state.Index + 1;
			if (designator >= end || CodeWords[designator] > MaxFieldDesignator)
				return false;
			if (designator + 1 >= end || CodeWords[designator + 1] >= FirstControlCodeWord)
				return false;
			int next = designator + 1;
			while (next < end && CodeWords[next] < FirstControlCodeWord)
				next++;
			if (next < end && CodeWords[next] != CW_MacroTerminator && CodeWords[next] != CW_MacroOptionalField)
				return false;
			state.Index = next;
		} else if (codeWord == CW_MacroTerminator) {
			const int firstLetter = state.Letters.LetterCount();
			for (const char c : {'\\', '9', '2', '2'})
				state.Letters.AddCodePageChar(static_cast<unsigned char>(c), state.CodePage);
			addSpan(state, state.Index, state.Index + 1, firstLetter);
			return state.Index + 1 == end;
		} else {
			return false;
		}
	}
	return true;
}

void CBarcodePDF417Recognizer::addSpan(CState& state, int firstCodeWord, int endCodeWord, int firstLetter)
{
	state.Spans.Add(CPDF417LetterSpan(firstCodeWord, endCodeWord, firstLetter, state.Letters.LetterCount()));
}

bool CBarcodePDF417Recognizer::Base900ToBase256(const int* codeWords, int count, ZObj::CFastArray<int, 8>& digits)
{
	digits.DeleteAll();
	for (int i = 0; i < count; i++)
		multiplyAdd(digits, 256, codeWords[i]);
	reverse(digits);
	// Five code words that stand for six bytes stay below 256^6.
	return digits.Size() <= 6;
}

void CBarcodePDF417Recognizer::Base900ToBase10(const int* codeWords, int count, ZObj::CFastArray<int, 48>& digits)
{
	digits.DeleteAll();
	for (int i = 0; i < count; i++)
		multiplyAdd(digits, 10, codeWords[i]);
	reverse(digits);
}

} // namespace Barcodes_PAVO4
