#include "AztecOrientation.h"

#include <ZObj/Exceptions.h>

#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

// Codes of the corners: three dark, light-dark-dark, dark-light-light, three light; the mirror image shows
// 6 and 1 in place of 3 and 4, and 2 and 5 never occur.
const int ThreeDark = 7, LightDarkDark = 3, DarkLightLight = 4, ThreeLight = 0;
const int MirroredThree = 6, MirroredFour = 1;

typedef std::vector<unsigned char> TModules;

TModules mirrorHorizontally(const TModules& m, int side)
{
	TModules r(m.size());
	for (int y = 0; y < side; y++) {
		for (int x = 0; x < side; x++) {
			r[(side - 1 - x) + side * y] = m[x + side * y];
		}
	}
	return r;
}

TModules transpose(const TModules& m, int side)
{
	TModules r(m.size());
	for (int y = 0; y < side; y++) {
		for (int x = 0; x < side; x++) {
			r[y + side * x] = m[x + side * y];
		}
	}
	return r;
}

TModules rotate180(const TModules& m)
{
	return TModules(m.rbegin(), m.rend());
}

int firstIndex(const int codes[4], int code)
{
	for (int i = 0; i < 4; i++) {
		if (codes[i] == code) {
			return i;
		}
	}
	return -1;
}

bool has(const int codes[4], int code)
{
	return firstIndex(codes, code) >= 0;
}

} // namespace

void ReadAztecCornerCodes(const std::vector<unsigned char>& modules, int side, bool full, int codes[4])
{
	const int c = side / 2, r = full ? 7 : 5;
	// Each corner clockwise: the cell beside the bull's-eye's edge, the corner cell, the cell on the other
	// side.
	const int cells[4][3][2] = {
		{{c - r, c - r + 1}, {c - r, c - r}, {c - r + 1, c - r}},
		{{c + r - 1, c - r}, {c + r, c - r}, {c + r, c - r + 1}},
		{{c + r, c + r - 1}, {c + r, c + r}, {c + r - 1, c + r}},
		{{c - r + 1, c + r}, {c - r, c + r}, {c - r, c + r - 1}},
	};
	for (int corner = 0; corner < 4; corner++) {
		codes[corner] = 0;
		for (int k = 0; k < 3; k++) {
			const int x = cells[corner][k][0], y = cells[corner][k][1];
			const bool inside = x >= 0 && y >= 0 && x < side && y < side;
			if (inside && modules[x + side * y] != 0) {
				codes[corner] |= 4 >> k;
			}
		}
	}
}

bool NormalizeAztecOrientation(std::vector<unsigned char>& modules, int side, bool full, int& orientation,
							   bool& mirrored)
{
	if (side <= 0 || modules.size() != static_cast<size_t>(side) * side) {
		return false;
	}
	int codes[4];
	ReadAztecCornerCodes(modules, side, full, codes);
	for (int code : codes) {
		if (code == 2 || code == 5) {
			return false;
		}
	}
	// A mirrored symbol shows both mirrored codes.
	mirrored = false;
	if (has(codes, MirroredThree)) {
		if (!has(codes, MirroredFour)) {
			return false;
		}
		modules = mirrorHorizontally(modules, side);
		mirrored = true;
		ReadAztecCornerCodes(modules, side, full, codes);
	}
	const int i7 = firstIndex(codes, ThreeDark), i3 = firstIndex(codes, LightDarkDark);
	const int i4 = firstIndex(codes, DarkLightLight);
	if (!has(codes, ThreeLight) || i7 < 0 || i3 < 0 || i4 < 0) {
		return false;
	}
	if (std::abs(i7 - i4) != 2 || (i3 - i7 != 1 && i3 - i7 != -3)) {
		return false;
	}
	// Turn the three-dark corner to the top left.
	switch (codes[0]) {
	case ThreeDark:
		orientation = AO_Upright;
		break;
	case DarkLightLight:
		orientation = AO_HalfTurn;
		modules = rotate180(modules);
		break;
	case ThreeLight:
		orientation = AO_QuarterCounterClockwise;
		modules = transpose(mirrorHorizontally(modules, side), side);
		break;
	case LightDarkDark:
		orientation = AO_QuarterClockwise;
		modules = mirrorHorizontally(transpose(modules, side), side);
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected Aztec corner code", codes[0]);
	}
	return true;
}

} // namespace Barcodes_PAVO4
