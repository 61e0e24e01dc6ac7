#include "QRCodeVersion.h"

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

namespace {

// Error-correction characteristics of QR versions 1 to 40: per level L, M, Q, H the check words per block,
// then the blocks and data words per block of the first group and of the second group.
struct TVersionRow {
	int Level[4][5];
};

const TVersionRow QRVersionRows[40] = {
	{{{7, 1, 19, 0, 0}, {10, 1, 16, 0, 0}, {13, 1, 13, 0, 0}, {17, 1, 9, 0, 0}}},
	{{{10, 1, 34, 0, 0}, {16, 1, 28, 0, 0}, {22, 1, 22, 0, 0}, {28, 1, 16, 0, 0}}},
	{{{15, 1, 55, 0, 0}, {26, 1, 44, 0, 0}, {18, 2, 17, 0, 0}, {22, 2, 13, 0, 0}}},
	{{{20, 1, 80, 0, 0}, {18, 2, 32, 0, 0}, {26, 2, 24, 0, 0}, {16, 4, 9, 0, 0}}},
	{{{26, 1, 108, 0, 0}, {24, 2, 43, 0, 0}, {18, 2, 15, 2, 16}, {22, 2, 11, 2, 12}}},
	{{{18, 2, 68, 0, 0}, {16, 4, 27, 0, 0}, {24, 4, 19, 0, 0}, {28, 4, 15, 0, 0}}},
	{{{20, 2, 78, 0, 0}, {18, 4, 31, 0, 0}, {18, 2, 14, 4, 15}, {26, 4, 13, 1, 14}}},
	{{{24, 2, 97, 0, 0}, {22, 2, 38, 2, 39}, {22, 4, 18, 2, 19}, {26, 4, 14, 2, 15}}},
	{{{30, 2, 116, 0, 0}, {22, 3, 36, 2, 37}, {20, 4, 16, 4, 17}, {24, 4, 12, 4, 13}}},
	{{{18, 2, 68, 2, 69}, {26, 4, 43, 1, 44}, {24, 6, 19, 2, 20}, {28, 6, 15, 2, 16}}},
	{{{20, 4, 81, 0, 0}, {30, 1, 50, 4, 51}, {28, 4, 22, 4, 23}, {24, 3, 12, 8, 13}}},
	{{{24, 2, 92, 2, 93}, {22, 6, 36, 2, 37}, {26, 4, 20, 6, 21}, {28, 7, 14, 4, 15}}},
	{{{26, 4, 107, 0, 0}, {22, 8, 37, 1, 38}, {24, 8, 20, 4, 21}, {22, 12, 11, 4, 12}}},
	{{{30, 3, 115, 1, 116}, {24, 4, 40, 5, 41}, {20, 11, 16, 5, 17}, {24, 11, 12, 5, 13}}},
	{{{22, 5, 87, 1, 88}, {24, 5, 41, 5, 42}, {30, 5, 24, 7, 25}, {24, 11, 12, 7, 13}}},
	{{{24, 5, 98, 1, 99}, {28, 7, 45, 3, 46}, {24, 15, 19, 2, 20}, {30, 3, 15, 13, 16}}},
	{{{28, 1, 107, 5, 108}, {28, 10, 46, 1, 47}, {28, 1, 22, 15, 23}, {28, 2, 14, 17, 15}}},
	{{{30, 5, 120, 1, 121}, {26, 9, 43, 4, 44}, {28, 17, 22, 1, 23}, {28, 2, 14, 19, 15}}},
	{{{28, 3, 113, 4, 114}, {26, 3, 44, 11, 45}, {26, 17, 21, 4, 22}, {26, 9, 13, 16, 14}}},
	{{{28, 3, 107, 5, 108}, {26, 3, 41, 13, 42}, {30, 15, 24, 5, 25}, {28, 15, 15, 10, 16}}},
	{{{28, 4, 116, 4, 117}, {26, 17, 42, 0, 0}, {28, 17, 22, 6, 23}, {30, 19, 16, 6, 17}}},
	{{{28, 2, 111, 7, 112}, {28, 17, 46, 0, 0}, {30, 7, 24, 16, 25}, {24, 34, 13, 0, 0}}},
	{{{30, 4, 121, 5, 122}, {28, 4, 47, 14, 48}, {30, 11, 24, 14, 25}, {30, 16, 15, 14, 16}}},
	{{{30, 6, 117, 4, 118}, {28, 6, 45, 14, 46}, {30, 11, 24, 16, 25}, {30, 30, 16, 2, 17}}},
	{{{26, 8, 106, 4, 107}, {28, 8, 47, 13, 48}, {30, 7, 24, 22, 25}, {30, 22, 15, 13, 16}}},
	{{{28, 10, 114, 2, 115}, {28, 19, 46, 4, 47}, {28, 28, 22, 6, 23}, {30, 33, 16, 4, 17}}},
	{{{30, 8, 122, 4, 123}, {28, 22, 45, 3, 46}, {30, 8, 23, 26, 24}, {30, 12, 15, 28, 16}}},
	{{{30, 3, 117, 10, 118}, {28, 3, 45, 23, 46}, {30, 4, 24, 31, 25}, {30, 11, 15, 31, 16}}},
	{{{30, 7, 116, 7, 117}, {28, 21, 45, 7, 46}, {30, 1, 23, 37, 24}, {30, 19, 15, 26, 16}}},
	{{{30, 5, 115, 10, 116}, {28, 19, 47, 10, 48}, {30, 15, 24, 25, 25}, {30, 23, 15, 25, 16}}},
	{{{30, 13, 115, 3, 116}, {28, 2, 46, 29, 47}, {30, 42, 24, 1, 25}, {30, 23, 15, 28, 16}}},
	{{{30, 17, 115, 0, 0}, {28, 10, 46, 23, 47}, {30, 10, 24, 35, 25}, {30, 19, 15, 35, 16}}},
	{{{30, 17, 115, 1, 116}, {28, 14, 46, 21, 47}, {30, 29, 24, 19, 25}, {30, 11, 15, 46, 16}}},
	{{{30, 13, 115, 6, 116}, {28, 14, 46, 23, 47}, {30, 44, 24, 7, 25}, {30, 59, 16, 1, 17}}},
	{{{30, 12, 121, 7, 122}, {28, 12, 47, 26, 48}, {30, 39, 24, 14, 25}, {30, 22, 15, 41, 16}}},
	{{{30, 6, 121, 14, 122}, {28, 6, 47, 34, 48}, {30, 46, 24, 10, 25}, {30, 2, 15, 64, 16}}},
	{{{30, 17, 122, 4, 123}, {28, 29, 46, 14, 47}, {30, 49, 24, 10, 25}, {30, 24, 15, 46, 16}}},
	{{{30, 4, 122, 18, 123}, {28, 13, 46, 32, 47}, {30, 48, 24, 14, 25}, {30, 42, 15, 32, 16}}},
	{{{30, 20, 117, 4, 118}, {28, 40, 47, 7, 48}, {30, 43, 24, 22, 25}, {30, 10, 15, 67, 16}}},
	{{{30, 19, 118, 6, 119}, {28, 18, 47, 31, 48}, {30, 34, 24, 34, 25}, {30, 20, 15, 61, 16}}},
};

// Micro QR: version index, level, data bits, code words c, data code words k, correctable r.
const int MicroQRRows[8][6] = {
	{0, 0, 20, 5, 3, 0},  {1, 0, 40, 10, 5, 1},	  {1, 1, 32, 10, 4, 2},	  {2, 0, 84, 17, 11, 2},
	{2, 1, 68, 17, 9, 4}, {3, 0, 128, 24, 16, 3}, {3, 1, 112, 24, 14, 5}, {3, 2, 80, 24, 10, 7},
};

// QR blocks where the standard keeps check words for misdecode protection: (version, level, r).
const int QRReducedCapacity[][3] = {{1, 0, 2}, {1, 1, 4}, {1, 2, 6}, {1, 3, 8}, {2, 0, 4}, {3, 0, 7}};

// Level indicators of the QR format information for L, M, Q, H.
const int QRLevelIndicator[4] = {1, 0, 3, 2};
// Micro QR symbol numbers: version index and level.
const int MicroQRSymbolVersion[8] = {0, 1, 1, 2, 2, 3, 3, 3};
const int MicroQRSymbolLevel[8] = {0, 0, 1, 0, 1, 0, 1, 2};

const int FormatGenerator = 0x537; // x^10 + x^8 + x^5 + x^4 + x^2 + x + 1
const int QRFormatMask = 0x5412;
const int MicroQRFormatMask = 0x4445;
const int VersionGenerator = 0x1F25; // x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1
const int MaxWordDistance = 3;

int bchWord(int data, int checkBits, int generator)
{
	int remainder = data << checkBits;
	for (int bit = 30; bit >= checkBits; bit--) {
		if ((remainder >> bit) & 1) {
			remainder ^= generator << (bit - checkBits);
		}
	}
	return (data << checkBits) | remainder;
}

int bitCount(int value)
{
	int count = 0;
	for (; value != 0; value &= value - 1) {
		count++;
	}
	return count;
}

const TQRCodeBlocksInfo EmptyRow = {-1, 0, 0, 0, {{0, 0, 0, 0}, {0, 0, 0, 0}}};

} // namespace

int GetQRSymbolSize(int v)
{
	if (v < 0 || v >= QRVersionIndexCount) {
		return -1;
	}
	return v < MicroQRVersionCount ? 2 * v + 11 : 4 * v + 5;
}

int GetQRVersionIndexBySize(int size)
{
	if (size >= 11 && size <= 17) {
		return (size - 11) / 2;
	}
	if (size >= 21 && size <= 177) {
		return (size - 21 + 2) / 4 + 4; // halves round away from zero
	}
	return -1;
}

const CQRErrorCorrectionTable& CQRErrorCorrectionTable::Instance()
{
	static const CQRErrorCorrectionTable table;
	return table;
}

CQRErrorCorrectionTable::CQRErrorCorrectionTable()
{
	for (auto& version : rows) {
		for (auto& row : version) {
			row = EmptyRow;
		}
	}
	for (const auto& micro : MicroQRRows) {
		TQRCodeBlocksInfo& row = rows[micro[0]][micro[1]];
		row.VersionIndex = micro[0];
		row.Level = micro[1];
		row.DataBits = micro[2];
		row.CheckBits = 8 * (micro[3] - micro[4]);
		row.Groups[0] = TQRCodeBlockGroup{1, micro[3], micro[4], micro[5]};
		row.Groups[1] = TQRCodeBlockGroup{0, 0, 0, 0};
	}
	for (int version = 1; version <= 40; version++) {
		for (int level = 0; level < 4; level++) {
			const int* l = QRVersionRows[version - 1].Level[level];
			const int v = version + 3;
			TQRCodeBlocksInfo& row = rows[v][level];
			int correctable = l[0] / 2;
			for (const auto& reduced : QRReducedCapacity) {
				if (reduced[0] == version && reduced[1] == level) {
					correctable = reduced[2];
				}
			}
			row.VersionIndex = v;
			row.Level = level;
			row.DataBits = 8 * (l[1] * l[2] + l[3] * l[4]);
			row.CheckBits = 8 * l[0] * (l[1] + l[3]);
			row.Groups[0] = TQRCodeBlockGroup{l[1], l[0] + l[2], l[2], correctable};
			row.Groups[1] =
				l[3] > 0 ? TQRCodeBlockGroup{l[3], l[0] + l[4], l[4], correctable} : TQRCodeBlockGroup{0, 0, 0, 0};
		}
	}
}

const TQRCodeBlocksInfo& CQRErrorCorrectionTable::GetInfo(int v, int level) const
{
	if (v < 0 || v >= QRVersionIndexCount || level < 0 || level > 3) {
		return EmptyRow;
	}
	return rows[v][level];
}

int CQRErrorCorrectionTable::GetBlocksCount(int v, int level) const
{
	const TQRCodeBlocksInfo& info = GetInfo(v, level);
	return info.Groups[0].Blocks + info.Groups[1].Blocks;
}

const TQRCodeBlockGroup& CQRErrorCorrectionTable::GetBlockGroup(int v, int level, int block) const
{
	const TQRCodeBlocksInfo& info = GetInfo(v, level);
	return block < info.Groups[0].Blocks ? info.Groups[0] : info.Groups[1];
}

int QRFormatWord(int level, int mask)
{
	return bchWord((QRLevelIndicator[level & 3] << 3) | (mask & 7), 10, FormatGenerator) ^ QRFormatMask;
}

int MicroQRFormatWord(int symbolNumber, int maskReference)
{
	return bchWord(((symbolNumber & 7) << 2) | (maskReference & 3), 10, FormatGenerator) ^ MicroQRFormatMask;
}

int QRVersionWord(int version)
{
	return bchWord(version & 63, 12, VersionGenerator);
}

bool DecodeFormatInformation(const int* bits, int count, int& v, int& mask, int& level, bool micro)
{
	if (count != 15) {
		return false;
	}
	int word = 0;
	for (int k = 0; k < 15; k++) {
		if (bits[k] != 0) {
			word |= 1 << k;
		}
	}
	// Candidates in table order: level (symbol number) first, then the mask.
	for (int first = 0; first < (micro ? 8 : 4); first++) {
		for (int m = 0; m < (micro ? 4 : 8); m++) {
			const int valid = micro ? MicroQRFormatWord(first, m) : QRFormatWord(first, m);
			if (bitCount(valid ^ word) <= MaxWordDistance) {
				if (micro) {
					v = MicroQRSymbolVersion[first];
					level = MicroQRSymbolLevel[first];
					mask = 8 + m;
				} else {
					v = -1;
					level = first;
					mask = m;
				}
				return true;
			}
		}
	}
	return false;
}

int DecodeVersionInformation(int word, int& distance)
{
	for (int version = 7; version <= 40; version++) {
		const int d = bitCount(QRVersionWord(version) ^ word);
		if (d <= MaxWordDistance) {
			distance = d;
			return version + 3;
		}
	}
	return -1;
}

} // namespace Barcodes_PAVO4
