#include "QRCodePattern.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>

namespace Barcodes_PAVO4 {

namespace {

int roundAway(double value)
{
	return static_cast<int>(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

void checkPattern(const CQRCodePattern& pattern)
{
	if (!pattern.IsValid() || (pattern.kind != QPK_Finder && pattern.kind != QPK_Alignment)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid QR pattern", pattern.kind);
	}
}

} // namespace

CPoint CQRCodePattern::GetModuleOrigin() const
{
	checkPattern(*this);
	if (kind == QPK_Finder) {
		return CPoint(left + roundAway((right - left) / 7.0 * 3), top + roundAway((bottom - top) / 7.0 * 3));
	}
	return CPoint(left + roundAway((right - left) / 3.0), top + roundAway((bottom - top) / 3.0));
}

void CQRCodePattern::GetModuleSize(double& width, double& height) const
{
	checkPattern(*this);
	const double modules = kind == QPK_Finder ? 7.0 : 3.0;
	width = (right - left) / modules;
	height = (bottom - top) / modules;
}

void CQRCodePattern::Transpose()
{
	std::swap(left, top);
	std::swap(right, bottom);
}

} // namespace Barcodes_PAVO4
