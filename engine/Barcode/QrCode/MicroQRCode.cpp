#include "MicroQRCode.h"

#include <ZObj/Exceptions.h>

namespace Barcodes_PAVO4 {

CMicroQRCode::CMicroQRCode(int v, const std::vector<unsigned char>& dark) : CQRCode(v, dark)
{
	if (v >= MicroQRVersionCount) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"not a Micro QR version index", v);
	}
}

void CMicroQRCode::ReadFormatBits(std::vector<int>& bits, bool) const
{
	bits.assign(15, 0);
	for (int k = 0; k < 15; k++) {
		const int x = k <= 7 ? 8 : 15 - k;
		const int y = k <= 7 ? k + 1 : 8;
		bits[k] = IsDark(x, y) ? 1 : 0;
	}
}

TQRModuleType CMicroQRCode::GetModuleType(int x, int y) const
{
	if (x <= 7 && y <= 7) {
		return QMT_FinderPattern;
	}
	if (x == 0 || y == 0) {
		return QMT_TimingPattern;
	}
	if ((x == 8 && y <= 8) || (y == 8 && x <= 8)) {
		return QMT_FormatInformation;
	}
	return QMT_Data;
}

bool CMicroQRCode::IsMaskedModule(int mask, int x, int y) const
{
	const int i = y, j = x;
	switch (mask) {
	case 8:
		return i % 2 == 0;
	case 9:
		return (i / 2 + j / 3) % 2 == 0;
	case 10:
		return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
	case 11:
		return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid Micro QR mask", mask);
	}
}

} // namespace Barcodes_PAVO4
