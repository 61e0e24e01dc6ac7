#include "EciCodePages.h"

namespace Barcodes_PAVO4 {

namespace {

// ECI 3 to 11 are ISO 8859-1 to -9 (28591 to 28599); 20 to 24 Shift JIS and the Windows pages.
const int IsoPagesFirstEci = 3;
const int IsoPagesLastEci = 11;
const int WindowsPages[] = {932, 1250, 1251, 1252, 1256};
const int WindowsPagesFirstEci = 20;
const int Utf8Eci = 26;

} // namespace

int EciToCodePage(int eci)
{
	if (eci >= IsoPagesFirstEci && eci <= IsoPagesLastEci) {
		return 28591 + eci - IsoPagesFirstEci;
	}
	if (eci >= WindowsPagesFirstEci && eci < WindowsPagesFirstEci + 5) {
		return WindowsPages[eci - WindowsPagesFirstEci];
	}
	if (eci == Utf8Eci) {
		return 65001;
	}
	return 0;
}

int Pdf417EciToCodePage(int eci)
{
	switch (eci) {
	case 0:
	case 2:
		return 437;
	case 1:
		return 28591;
	case Utf8Eci:
		return 0;
	default:
		return EciToCodePage(eci);
	}
}

} // namespace Barcodes_PAVO4
