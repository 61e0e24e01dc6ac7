#pragma once
// Turns a sampled QR Code or Micro QR symbol into letters: reads the format information and the code words,
// de-interleaves and corrects the Reed-Solomon blocks and parses the segments (numeric, alphanumeric, byte,
// kanji, ECI, structured append and both FNC1 modes). A symbol that does not read is tried once more as
// mirrored.

#include "QRCode.h"

#include <Barcode/Matrix/MatrixLetters.h>

#include <string>
#include <vector>

namespace Barcodes_PAVO4 {

// Mode values of the QR mode indicators.
enum TQRMode {
	QM_Terminator = 0,
	QM_Numeric = 1,
	QM_Alphanumeric = 2,
	QM_StructuredAppend = 3,
	QM_Byte = 4,
	QM_Fnc1First = 5,
	QM_Invalid = 6,
	QM_Eci = 7,
	QM_Kanji = 8,
	QM_Fnc1Second = 9
};

// The structured append header of a symbol, when it has one.
struct TQRStructuredAppend {
	int Index = -1; // position of the symbol in its sequence, 0-based
	int Count = 0;	// number of symbols in the sequence
	int Parity = 0;
};

class CQRCodeDecoder {
public:
	// `codePage` converts byte segments until an ECI names another.
	CQRCodeDecoder(CQRCode& symbol, unsigned codePage);

	// On true `letters` holds exactly the decoded letters; on false it is unchanged.
	bool Decode(CMatrixLetters& letters);

	// The level, mask and corrected symbols of the last successful decoding.
	int GetLevel() const { return level; }
	int GetMask() const { return mask; }
	int GetCorrectedCount() const { return correctedCount; }
	const TQRStructuredAppend& GetStructuredAppend() const { return structuredAppend; }

private:
	bool DecodeOnce();
	bool ReadFormat();
	bool CorrectBlocks(const std::vector<unsigned char>& dataBits, const std::vector<unsigned char>& checkBits);
	bool DecodeSegments();
	int ReadMode(int& p);
	bool ReadBits(int& p, int count, int& value) const;
	bool ReadCount(int& p, int mode, int& count) const;
	bool DecodeNumeric(int& p);
	bool DecodeAlphanumeric(int& p);
	bool DecodeByte(int& p);
	bool DecodeKanji(int& p);
	bool DecodeEci(int& p);
	bool DecodeStructuredAppend(int& p);
	bool DecodeApplicationIndicator(int& p);
	// Appends alphanumeric text; in FNC1 mode "%" stands for GS and "%%" for "%".
	void AddAlphanumeric(const std::string& text);

	CQRCode& symbol;
	std::vector<unsigned char> data;
	CMatrixLetters letters;
	unsigned codePage;
	int level;
	int mask;
	int correctedCount;
	bool fnc1;
	TQRStructuredAppend structuredAppend;
};

// Decodes a sampled symbol (size x size flags, entry x + size * y, 1 dark): Micro QR for sizes 11 to 17, QR
// for 21 to 177. False for any other size or a symbol that does not decode.
bool DecodeQRCodeModules(const std::vector<unsigned char>& dark, int size, unsigned codePage, CMatrixLetters& letters);

} // namespace Barcodes_PAVO4
