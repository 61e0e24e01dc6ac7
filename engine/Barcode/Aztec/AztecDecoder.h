#pragma once
// Decoding of a sampled Aztec symbol: the mode message around the bull's-eye, then the data layers and their
// text through the result interpreter.
//
// Geometry (modules): a compact symbol has a 9-module bull's-eye, a 28-bit mode message and 4L + 11 modules
// per side; a full symbol a 13-module bull's-eye, a 40-bit mode message, 4L + 15 + 2g modules per side and
// reference grid lines every 16 modules from the centre, g being the grid lines on each side of the centre
// line that the layers reach.

#include "AztecRecResult.h"
#include "AztecRecResultInterpreter.h"

#include <Barcode/Matrix/MatrixLetters.h>

#include <vector>

namespace Barcodes_PAVO4 {

// Matrix side of a symbol; 0 for a layer count out of range (1 to 4 compact, 1 to 32 full).
int GetAztecMatrixSize(int layers, bool full);

// The mode message as sampled around the bull's-eye: 28 bits of a compact symbol, 40 of a full one.
class CAztecModeMessageBits {
public:
	explicit CAztecModeMessageBits(bool isFull) : IsFull(isFull), bits(0), count(0) {}

	// Appends the next module read from the ring, true for dark; bits beyond 64 are counted, not kept.
	void AppendBit(bool bit)
	{
		if (bit && count < 64) {
			bits |= 1ULL << count;
		}
		count++;
	}
	unsigned GetCount() const { return count; }
	// The layer and data-word fields (8 bits compact, 16 full), the first bit appended most significant.
	unsigned GetDataBits() const { return GetField(0, IsFull ? 16 : 8); }
	// The check words that follow (20 bits compact, 24 full).
	unsigned GetCheckBits() const { return IsFull ? GetField(16, 24) : GetField(8, 20); }

	const bool IsFull;

private:
	unsigned GetField(unsigned first, unsigned length) const
	{
		unsigned value = 0;
		for (unsigned k = first; k < first + length; k++) {
			value = (value << 1) | static_cast<unsigned>((bits >> k) & 1);
		}
		return value;
	}

	unsigned long long bits;
	unsigned count;
};

// Corrects the mode message over GF(16); on true gives the layer count L and the data code-word count D, on
// false (a message of the wrong length or beyond correction) writes neither.
bool DecodeAztecModeMessage(const CAztecModeMessageBits& bits, int& layers, int& dataWords);
// The same over the bits in sampling order (28 or 40 entries, 1 for a dark module).
bool DecodeAztecModeMessage(const std::vector<int>& bits, bool full, int& layers, int& dataWords);

// A sampled symbol: side x side modules, entry x + side * y, 1 for dark.
class CAztecSymbol {
public:
	CAztecSymbol(const std::vector<unsigned char>& dark, int side, bool full);

	int Side() const { return side; }
	bool IsFull() const { return full; }
	bool IsDark(int x, int y) const { return dark[x + side * y] != 0; }
	// The mode message ring, clockwise from the top-left corner.
	std::vector<int> ReadModeMessageBits() const;

private:
	std::vector<unsigned char> dark;
	int side;
	bool full;
};

// Decodes a sampled symbol (side x side flags, entry x + side * y, 1 dark) in any quarter turn, mirrored or
// not; compact or full as `full` says.
bool DecodeAztecModules(const std::vector<unsigned char>& dark, int side, bool full, unsigned codePage,
						bool bytesAsText, CMatrixLetters& letters);

} // namespace Barcodes_PAVO4
