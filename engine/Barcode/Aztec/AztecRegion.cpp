#include "AztecRegion.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>

namespace Barcodes_PAVO4 {

CAztecRegion::CAztecRegion(const std::vector<TPlateauStretch>& stretches_) : stretches(stretches_)
{
	std::sort(stretches.begin(), stretches.end(), [](const TPlateauStretch& a, const TPlateauStretch& b) {
		return a.Y != b.Y ? a.Y < b.Y : a.Left < b.Left;
	});
}

CRect CAztecRegion::GetBoundingRect() const
{
	if (stretches.empty()) {
		return CRect(0, 0, 0, 0);
	}
	CRect rect(stretches.front().Left, stretches.front().Y, stretches.front().Right, stretches.back().Y + 1);
	for (const TPlateauStretch& s : stretches) {
		rect.left = std::min(rect.left, s.Left);
		rect.right = std::max(rect.right, s.Right);
	}
	return rect;
}

CAztecRegion CAztecRegion::Transposed() const
{
	const CRect box = GetBoundingRect();
	const int width = box.right - box.left, height = box.bottom - box.top;
	std::vector<unsigned char> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
	for (const TPlateauStretch& s : stretches) {
		for (int x = s.Left; x < s.Right; x++) {
			pixels[static_cast<size_t>(x - box.left) * height + (s.Y - box.top)] = 1;
		}
	}
	std::vector<TPlateauStretch> result;
	for (int x = 0; x < width; x++) {
		const unsigned char* column = &pixels[static_cast<size_t>(x) * height];
		for (int y = 0; y < height;) {
			if (column[y] == 0) {
				y++;
				continue;
			}
			const int start = y;
			while (y < height && column[y] != 0) {
				y++;
			}
			result.push_back(TPlateauStretch{box.left + x, box.top + start, box.top + y});
		}
	}
	CAztecRegion region;
	region.stretches = result;
	return region;
}

} // namespace Barcodes_PAVO4
