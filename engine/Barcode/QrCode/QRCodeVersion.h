#pragma once
// What the QR code knows about the versions of QR Code and Micro QR symbols: one numbering of all
// versions and their sizes, the table of error-correction blocks, and the decoders of the format and
// version information.
//
// Symbol version index v: 0 to 3 are Micro QR M1 to M4 (2v + 11 modules per side), 4 to 43 QR versions
// 1 to 40 (4v + 5 modules per side). Error-correction levels are 0 L, 1 M, 2 Q, 3 H.

namespace Barcodes_PAVO4 {

const int QRVersionIndexCount = 44;
const int MicroQRVersionCount = 4;

enum TQRErrorCorrectionLevel { QECL_L = 0, QECL_M = 1, QECL_Q = 2, QECL_H = 3 };

// Modules per side of a version index, -1 outside 0 .. 43.
int GetQRSymbolSize(int v);
// The version index of a measured side length, -1 when none fits.
int GetQRVersionIndexBySize(int size);

// One group of alike blocks: the number of blocks, code words per block c, data code words per block k and
// correctable errors per block r.
struct TQRCodeBlockGroup {
	int Blocks;
	int Codewords;
	int DataCodewords;
	int Correctable;
};

// One row of the block table; the version index is -1 for combinations the symbology leaves out.
struct TQRCodeBlocksInfo {
	int VersionIndex;
	int Level;
	int DataBits;
	int CheckBits;
	TQRCodeBlockGroup Groups[2];
};

// The error-correction block table, by (version index, level). The table is constant.
class CQRErrorCorrectionTable {
public:
	static const CQRErrorCorrectionTable& Instance();

	// The row of (v, level); its version index is -1 for an unused combination or arguments out of range.
	const TQRCodeBlocksInfo& GetInfo(int v, int level) const;
	bool Exists(int v, int level) const { return GetInfo(v, level).VersionIndex >= 0; }
	int GetDataBits(int v, int level) const { return GetInfo(v, level).DataBits; }
	int GetCheckBits(int v, int level) const { return GetInfo(v, level).CheckBits; }
	int GetDataBytes(int v, int level) const { return (GetDataBits(v, level) + 7) / 8; }
	int GetCheckBytes(int v, int level) const { return (GetCheckBits(v, level) + 7) / 8; }
	int GetBlocksCount(int v, int level) const;
	int GetFirstGroupBlocksCount(int v, int level) const { return GetInfo(v, level).Groups[0].Blocks; }
	const TQRCodeBlockGroup& GetBlockGroup(int v, int level, int block) const;

	CQRErrorCorrectionTable();

private:
	TQRCodeBlocksInfo rows[QRVersionIndexCount][4];
};

// Decodes 15 format bits (entry k is bit k). QR: gives the level and the mask 0 .. 7, v = -1. Micro QR: gives
// v, the level and the mask 8 .. 11. The nearest valid word within 3 bits is taken; false when none.
bool DecodeFormatInformation(const int* bits, int count, int& v, int& mask, int& level, bool micro);

// Decodes an 18-bit version word (bit 17 most significant); returns the version index 10 .. 43 of the first
// valid word within 3 bits and the number of differing bits, or -1.
int DecodeVersionInformation(int word, int& distance);

// The valid words, for tests and encoders: the 15-bit format word of a QR level and mask, of a Micro QR
// symbol number and mask reference, and the 18-bit version word of a QR version (7 .. 40).
int QRFormatWord(int level, int mask);
int MicroQRFormatWord(int symbolNumber, int maskReference);
int QRVersionWord(int version);

} // namespace Barcodes_PAVO4
