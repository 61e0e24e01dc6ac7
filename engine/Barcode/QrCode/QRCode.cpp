#include "QRCode.h"

#include <ZObj/Exceptions.h>

#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

// Alignment pattern coordinates of QR versions 2 to 40 after the first (always 6): the last is N - 7 and the
// others are evenly spaced by an even step, the first gap taking the remainder.
int alignmentStep(int version, int count)
{
	if (version == 32) {
		return 26; // the one version whose step is not the rounded-up even quotient
	}
	const int n = 4 * version + 17;
	const int span = n - 13;
	const int gaps = count - 1;
	int step = (span + gaps - 1) / gaps;
	if (step % 2 != 0) {
		step++;
	}
	return step;
}

} // namespace

void CQRCodeAlignmentPatternsPositions::SetVersion(int v)
{
	if (v < 0 || v >= QRVersionIndexCount) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid QR version index", v);
	}
	positions.clear();
	if (v <= 4) {
		return;
	}
	const int version = v - 3;
	const int n = GetQRSymbolSize(v);
	const int count = version / 7 + 2;
	const int step = alignmentStep(version, count);
	positions.resize(count);
	positions[0] = 6;
	for (int i = count - 1; i >= 1; i--) {
		positions[i] = n - 7 - (count - 1 - i) * step;
	}
}

void CQRCodeAlignmentPatternsPositions::GetPatternCenter(int i, int j, int& x, int& y, bool& real) const
{
	const int last = GetPositionsCount() - 1;
	x = positions[i];
	y = positions[j];
	real = !((i == 0 && j == 0) || (i == last && j == 0) || (i == 0 && j == last));
}

CQRCode::CQRCode(int v, const std::vector<unsigned char>& dark)
	: version(v), transposed(false), modules(dark), size(GetQRSymbolSize(v))
{
	alignment.SetVersion(v);
	if (size <= 0 || dark.size() != static_cast<size_t>(size) * size) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"QR module count differs from the version", v);
	}
}

bool CQRCode::IsDark(int x, int y) const
{
	return modules[transposed ? y + size * x : x + size * y] != 0;
}

void CQRCode::ReadFormatBits(std::vector<int>& bits, bool copy) const
{
	const int n = size;
	bits.assign(15, 0);
	for (int k = 0; k < 15; k++) {
		int x, y;
		if (!copy) {
			if (k <= 5) {
				x = 8, y = k;
			} else if (k == 6) {
				x = 8, y = 7;
			} else if (k == 7) {
				x = 8, y = 8;
			} else if (k == 8) {
				x = 7, y = 8;
			} else {
				x = 14 - k, y = 8;
			}
		} else if (k <= 7) {
			x = n - 1 - k, y = 8;
		} else {
			x = 8, y = n - 15 + k;
		}
		bits[k] = IsDark(x, y) ? 1 : 0;
	}
}

bool CQRCode::IsAlignmentPatternModule(int x, int y) const
{
	// Pattern centres lie at least 16 modules apart, so at most one coordinate is within 2 of x (or y).
	const int count = alignment.GetPositionsCount();
	int i = -1, j = -1;
	for (int k = 0; k < count; k++) {
		if (std::abs(alignment.GetPosition(k) - x) <= 2) {
			i = k;
		}
		if (std::abs(alignment.GetPosition(k) - y) <= 2) {
			j = k;
		}
	}
	if (i < 0 || j < 0) {
		return false;
	}
	int cx, cy;
	bool real;
	alignment.GetPatternCenter(i, j, cx, cy, real);
	return real;
}

TQRModuleType CQRCode::GetModuleType(int x, int y) const
{
	const int n = size;
	if ((x <= 7 && y <= 7) || (y <= 7 && x >= n - 8) || (x <= 7 && y >= n - 8)) {
		return QMT_FinderPattern;
	}
	if (IsAlignmentPatternModule(x, y)) {
		return QMT_AlignmentPattern;
	}
	if (x == 6 || y == 6) {
		return QMT_TimingPattern;
	}
	if ((x == 8 && (y <= 8 || y >= n - 8)) || (y == 8 && (x <= 8 || x >= n - 8))) {
		return QMT_FormatInformation;
	}
	if (version > 9 && ((x >= n - 11 && x <= n - 9 && y <= 6) || (y >= n - 11 && y <= n - 9 && x <= 6))) {
		return QMT_VersionInformation;
	}
	return QMT_Data;
}

bool CQRCode::IsMaskedModule(int mask, int x, int y) const
{
	const int i = y, j = x;
	switch (mask) {
	case 0:
		return (i + j) % 2 == 0;
	case 1:
		return i % 2 == 0;
	case 2:
		return j % 3 == 0;
	case 3:
		return (i + j) % 3 == 0;
	case 4:
		return (i / 2 + j / 3) % 2 == 0;
	case 5:
		return (i * j) % 2 + (i * j) % 3 == 0;
	case 6:
		return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
	case 7:
		return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid QR mask", mask);
	}
}

int CQRCode::ReadVersionWord(bool copy) const
{
	const int n = size;
	int word = 0;
	for (int i = 0; i < 18; i++) {
		const bool dark = copy ? IsDark(i / 3, n - 11 + i % 3) : IsDark(n - 11 + i % 3, i / 3);
		if (dark) {
			word |= 1 << i;
		}
	}
	return word;
}

bool CQRCode::MoveToNextDataModule(int& x, int& y, bool& goLeft, bool& upward) const
{
	if (x < 0 || x >= size || y < 0 || y >= size) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"placement path outside the symbol", x);
	}
	do {
		if (goLeft) {
			x--;
			goLeft = false;
		} else {
			const bool turn = upward ? y <= 0 : y >= size - 1;
			if (turn) {
				const int oldX = x;
				x--;
				if (oldX == GetTimingLine() + 1) {
					x--;
				}
				upward = !upward;
			} else {
				x++;
				y += upward ? -1 : 1;
			}
			goLeft = true;
		}
		if (x < 0) {
			return false;
		}
	} while (CachedModuleType(x, y) != QMT_Data);
	return true;
}

TQRModuleType CQRCode::CachedModuleType(int x, int y) const
{
	if (moduleTypes.empty()) {
		moduleTypes.resize(static_cast<size_t>(size) * size);
		for (int my = 0; my < size; my++) {
			for (int mx = 0; mx < size; mx++) {
				moduleTypes[mx + size * my] = static_cast<unsigned char>(GetModuleType(mx, my));
			}
		}
	}
	return static_cast<TQRModuleType>(moduleTypes[x + size * y]);
}

bool CQRCode::ReadCodewords(int mask, int level, std::vector<unsigned char>& dataBits,
							std::vector<unsigned char>& checkBits) const
{
	// Size the arrays from the block table.
	const CQRErrorCorrectionTable& table = CQRErrorCorrectionTable::Instance();
	if (!table.Exists(version, level)) {
		return false;
	}
	const int d = table.GetDataBits(version, level);
	const int c = table.GetCheckBits(version, level);
	dataBits.assign(table.GetDataBytes(version, level), 0);
	checkBits.assign(table.GetCheckBytes(version, level), 0);
	if (d + c >= size * size) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"QR bit count exceeds the symbol", d + c);
	}
	// Walk the path: data bits of all blocks first, then check bits.
	int x = size - 1, y = size - 1;
	bool goLeft = true, upward = true;
	for (int i = 0; i < d + c; i++) {
		if (x < 0 || x >= size || y < 0 || y >= size) {
			return false;
		}
		if (IsDark(x, y) != IsMaskedModule(mask, x, y)) {
			const int bit = i < d ? i : i - d;
			std::vector<unsigned char>& target = i < d ? dataBits : checkBits;
			target[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
		}
		if (i + 1 < d + c && !MoveToNextDataModule(x, y, goLeft, upward)) {
			return false;
		}
	}
	return true;
}

} // namespace Barcodes_PAVO4
