#include "AztecDecoder.h"

#include "AztecOrientation.h"

#include <Barcode/ReedSolomon/ReedSolomonDecoder.h>

#include <ZObj/Exceptions.h>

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

} // namespace

int GetAztecMatrixSize(int layers, bool full)
{
	if (layers < 1 || layers > (full ? MaxFullLayers : MaxCompactLayers)) {
		return 0;
	}
	return full ? 4 * layers + 15 + 2 * referenceLinesPerSide(layers) : 4 * layers + 11;
}

bool DecodeAztecModeMessage(const CAztecModeMessageBits& bits, int& layers, int& dataWords)
{
	const int words = bits.IsFull ? FullModeWords : CompactModeWords;
	const int data = bits.IsFull ? FullModeDataWords : CompactModeDataWords;
	if (bits.GetCount() != static_cast<unsigned>(4 * words)) {
		return false;
	}
	// The 4-bit words in message order: the data words, then the check words.
	std::vector<int> codewords(static_cast<size_t>(words), 0);
	const unsigned dataValue = bits.GetDataBits(), checkValue = bits.GetCheckBits();
	for (int i = 0; i < data; i++) {
		codewords[static_cast<size_t>(i)] = static_cast<int>((dataValue >> (4 * (data - 1 - i))) & 15);
	}
	for (int i = data; i < words; i++) {
		codewords[static_cast<size_t>(i)] = static_cast<int>((checkValue >> (4 * (words - 1 - i))) & 15);
	}
	if (!correctInField<CAztecModeField>(codewords, data)) {
		return false;
	}
	int value = 0;
	for (int i = 0; i < data; i++) {
		value = (value << 4) | codewords[static_cast<size_t>(i)];
	}
	if (bits.IsFull) {
		layers = ((value >> 11) & 0x1F) + 1;
		dataWords = (value & 0x7FF) + 1;
	} else {
		layers = ((value >> 6) & 3) + 1;
		dataWords = (value & 0x3F) + 1;
	}
	return true;
}

bool DecodeAztecModeMessage(const std::vector<int>& sampled, bool full, int& layers, int& dataWords)
{
	CAztecModeMessageBits bits(full);
	for (int bit : sampled) {
		bits.AppendBit(bit != 0);
	}
	return DecodeAztecModeMessage(bits, layers, dataWords);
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
