// Point-to-line distance with exact 64-bit products.

#include "../LinesGeometry.h"

#include <ZObj/Exceptions.h>

#include <cmath>

namespace Image {

double GetDistanceToLine(const ZObj::CPoint& p, const ZObj::CPoint& a, const ZObj::CPoint& b)
{
	if (a == b) {
		ZObj::GenerateInternalError(0, L"line through equal points", L"", "Image/Libraries/Toolset/src/LinesGeometry",
									__LINE__, 0);
	}
	const ZObj::int64 n =
		static_cast<ZObj::int64>(p.y - b.y) * (p.x - a.x) - static_cast<ZObj::int64>(p.x - b.x) * (p.y - a.y);
	const double dx = static_cast<double>(a.x) - b.x;
	const double dy = static_cast<double>(a.y) - b.y;
	return static_cast<double>(n) / std::sqrt(dx * dx + dy * dy);
}

} // namespace Image
