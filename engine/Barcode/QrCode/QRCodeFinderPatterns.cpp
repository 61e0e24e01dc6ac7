#include "QRCodeFinderPatterns.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace Barcodes_PAVO4 {

bool CQRCodeFinderPatterns::IsValid(bool isMicro) const
{
	if (patterns.size() != 3) {
		return false;
	}
	if (isMicro) {
		return patterns[0].IsValid();
	}
	return patterns[0].IsValid() && patterns[1].IsValid() && patterns[2].IsValid();
}

void CQRCodeFinderPatterns::Reset()
{
	for (CQRCodePattern& pattern : patterns) {
		pattern.left = pattern.top = pattern.right = pattern.bottom = 0;
	}
}

bool CQRCodeFinderPatterns::AssignRoles(const std::vector<CQRCodePattern>& candidates)
{
	if (patterns.size() != 3) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"QR finder set without three entries", 0);
	}
	if (candidates.size() != 3) {
		return false;
	}
	for (const CQRCodePattern& candidate : candidates) {
		if (candidate.kind != QPK_Finder) {
			return false;
		}
	}
	int iX = 0;
	int iY = 0;
	int iQ = 0;
	int64 bestX = -1;
	int64 bestY = -1;
	int64 bestQ = -1;
	for (int i = 0; i < 3; i++) {
		int64 sx = 0;
		int64 sy = 0;
		int64 q = 0;
		for (int j = 0; j < 3; j++) {
			if (j == i) {
				continue;
			}
			const int64 dx = candidates[i].left - candidates[j].left;
			const int64 dy = candidates[i].top - candidates[j].top;
			sx += std::llabs(dx);
			sy += std::llabs(dy);
			q += dx * dx + dy * dy;
		}
		if (sx >= bestX) {
			bestX = sx;
			iX = i;
		}
		if (sy >= bestY) {
			bestY = sy;
			iY = i;
		}
		if (bestQ < 0 || q <= bestQ) {
			bestQ = q;
			iQ = i;
		}
	}
	if (iQ == iY || iQ == iX || iX == iY) {
		return false;
	}
	patterns[0] = candidates[iQ];
	patterns[1] = candidates[iY];
	patterns[2] = candidates[iX];
	return true;
}

void CQRCodeFinderPatterns::Transpose()
{
	for (CQRCodePattern& pattern : patterns) {
		pattern.Transpose();
	}
	std::swap(patterns[1], patterns[2]);
}

void CQRCodeFinderPatterns::Mirror(int width, int height, bool horizontally)
{
	for (CQRCodePattern& pattern : patterns) {
		if (horizontally) {
			const int left = pattern.left;
			pattern.left = width - pattern.right;
			pattern.right = width - left;
		} else {
			const int top = pattern.top;
			pattern.top = height - pattern.bottom;
			pattern.bottom = height - top;
		}
	}
}

} // namespace Barcodes_PAVO4
