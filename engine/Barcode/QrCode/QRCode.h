#pragma once
// The model of one sampled QR Code or Micro QR symbol: its square matrix of modules and its geometry
// (function areas, format information, data masks and the placement path of the code words).
//
// Module coordinates are (x, y): x the column from the left edge, y the row from the top. While the symbol
// is transposed, (x, y) reads the module stored for (y, x): that is how a mirrored symbol is read.

#include "QRCodeVersion.h"

#include <vector>

namespace Barcodes_PAVO4 {

enum TQRModuleType {
	QMT_FinderPattern = 0,
	QMT_AlignmentPattern = 1,
	QMT_TimingPattern = 2,
	QMT_FormatInformation = 3,
	QMT_VersionInformation = 4,
	QMT_Data = 5
};

// The alignment pattern centre coordinates of one version, in increasing order; none for QR version 1 and
// Micro QR.
class CQRCodeAlignmentPatternsPositions {
public:
	void SetVersion(int v);
	int GetPositionsCount() const { return static_cast<int>(positions.size()); }
	int GetPosition(int i) const { return positions[i]; }
	// (c_i, c_j) as (x, y); real is false for the three pairs that fall on the finder patterns.
	void GetPatternCenter(int i, int j, int& x, int& y, bool& real) const;

private:
	std::vector<int> positions;
};

class CQRCode {
public:
	// `dark` holds N x N flags, entry x + N * y for module (x, y); a size other than N x N is an internal error.
	CQRCode(int v, const std::vector<unsigned char>& dark);
	virtual ~CQRCode() {}

	int GetVersionIndex() const { return version; }
	int GetSize() const { return size; }
	bool IsTransposed() const { return transposed; }
	void ToggleTransposition() { transposed = !transposed; }
	bool IsDark(int x, int y) const;

	// The 15 format bits of copy 0 or 1 (Micro QR has one copy); entry k is bit k, 1 for a dark module.
	virtual void ReadFormatBits(std::vector<int>& bits, bool copy) const;
	virtual TQRModuleType GetModuleType(int x, int y) const;
	virtual bool IsMicro() const { return false; }
	virtual bool IsMaskedModule(int mask, int x, int y) const;
	virtual int GetTimingLine() const { return 6; }

	bool IsAlignmentPatternModule(int x, int y) const;
	// The 18-bit word of the top-right (copy 0) or bottom-left (copy 1) version block.
	int ReadVersionWord(bool copy) const;
	// Advances along the placement path to the next data module; false when the path leaves the symbol.
	bool MoveToNextDataModule(int& x, int& y, bool& goLeft, bool& upward) const;
	// Reads the data and check bits under the mask along the placement path, most significant bit first.
	bool ReadCodewords(int mask, int level, std::vector<unsigned char>& dataBits,
					   std::vector<unsigned char>& checkBits) const;

protected:
	// The module type of (x, y) from a table built on first use: the placement path asks for every module.
	TQRModuleType CachedModuleType(int x, int y) const;

	int version;
	CQRCodeAlignmentPatternsPositions alignment;
	bool transposed;
	std::vector<unsigned char> modules;
	int size;
	mutable std::vector<unsigned char> moduleTypes;
};

} // namespace Barcodes_PAVO4
