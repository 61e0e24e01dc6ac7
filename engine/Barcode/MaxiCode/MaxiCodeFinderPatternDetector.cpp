#include "MaxiCodeFinderPatternDetector.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Barcodes_PAVO4 {

namespace {

// The bull's-eye: a light centre inside three dark and two light rings.
const int FinderLevels = 6;
// The gap-closing retries need room for their gap widths.
const int MinRetrySize = 50;

[[noreturn]] void finderError(const wchar_t* what, int code = 0)
{
	ZOBJ_INTERNAL_ERROR_TEXT(what, code);
}

int roundHalfAway(double value)
{
	return static_cast<int>(std::lround(value));
}

CRect boundingRect(const std::vector<TPlateauStretch>& region)
{
	if (region.empty()) {
		return CRect(0, 0, 0, 0);
	}
	CRect rect(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
	for (const TPlateauStretch& s : region) {
		rect.left = std::min(rect.left, s.Left);
		rect.right = std::max(rect.right, s.Right);
		rect.top = std::min(rect.top, s.Y);
		rect.bottom = std::max(rect.bottom, s.Y + 1);
	}
	return rect;
}

// The rectangle clipped to what a map of heights may cover (right and bottom inside the image); false
// when nothing is left.
bool clipForMap(CRect& rect, const CRLEImageData& image)
{
	rect.left = std::max(rect.left, 0);
	rect.top = std::max(rect.top, 0);
	rect.right = std::min(rect.right, image.Width - 1);
	rect.bottom = std::min(rect.bottom, image.LineCount - 1);
	return rect.left < rect.right && rect.top < rect.bottom;
}

} // namespace

bool CMaxiCodeFinderPatternDetector::Detect()
{
	if (DetectOnce(image)) {
		return true;
	}
	// Print spread or blur may have bridged the light rings; close ever wider gaps across and along.
	const int size = std::min(image->Width, image->LineCount);
	if (size < MinRetrySize) {
		return false;
	}
	const int step = size / MinRetrySize;
	int previous = 0;
	for (int k = 1; k <= 3; k++) {
		const int gap = k * step / 3;
		if (gap == previous) {
			continue;
		}
		previous = gap;
		CRLEImageHolder closed = image;
		CRLEImageData::CloseShortGaps(closed, gap);
		closed = CRLEImageData::Transpose(*closed);
		CRLEImageData::CloseShortGaps(closed, gap);
		closed = CRLEImageData::Transpose(*closed);
		if (DetectOnce(closed)) {
			return true;
		}
	}
	return false;
}

bool CMaxiCodeFinderPatternDetector::DetectOnce(const CRLEImageHolder& source)
{
	rings.clear();
	CMapOfHeights map(source);
	// The centre: the highest peak near the middle of the candidate.
	const int width = source->Width;
	const int height = source->LineCount;
	CRect search(width / 2 - (width + 2) / 3, height / 2 - (height + 2) / 3, width / 2 + (width + 2) / 3,
				 height / 2 + (height + 2) / 3);
	if (!clipForMap(search, *source)) {
		return false;
	}
	map.Build(search);
	if (map.MaximumHeight() != FinderLevels) {
		return false;
	}
	rings.push_back(boundingRect(map.GetPlateauRegion(FinderLevels)));
	// The rings, from a map around the centre wide enough for all of them.
	const CRect centre = rings[0];
	const int w = centre.Width();
	const int h = centre.Height();
	CRect around(centre.left - 8 * w, centre.top - 8 * h, centre.right + 8 * w, centre.bottom + 8 * h);
	if (!clipForMap(around, *source)) {
		return false;
	}
	map.Build(around);
	if (map.MaximumHeight() != FinderLevels) {
		return false;
	}
	for (int level = FinderLevels - 1; level >= 1; level--) {
		rings.push_back(boundingRect(map.GetPlateauRegion(level)));
		const int index = static_cast<int>(rings.size()) - 1;
		if (index <= 4 && !CheckRing(index)) {
			return false;
		}
	}
	// The outer dark ring touches the modules around it; when it does not fit, the ring inside it grown
	// by one ring width stands for it.
	if (CheckRing(5)) {
		rect = rings[5];
		return true;
	}
	const int ux = roundHalfAway(((rings[1].Width() - rings[0].Width()) + (rings[3].Width() - rings[2].Width())) / 4.0);
	const int uy =
		roundHalfAway(((rings[1].Height() - rings[0].Height()) + (rings[3].Height() - rings[2].Height())) / 4.0);
	CRect grown(rings[4].left - ux, rings[4].top - uy, rings[4].right + ux, rings[4].bottom + uy);
	grown.right = std::max(grown.right, grown.left);
	grown.bottom = std::max(grown.bottom, grown.top);
	rect = CRect(std::max(grown.left, rings[5].left), std::max(grown.top, rings[5].top),
				 std::min(grown.right, rings[5].right), std::min(grown.bottom, rings[5].bottom));
	return rect.left < rect.right && rect.top < rect.bottom;
}

bool CMaxiCodeFinderPatternDetector::CheckRing(int index) const
{
	if (index < 0 || index >= static_cast<int>(rings.size())) {
		finderError(L"ring index outside the rings found", index);
	}
	if (index == 0) {
		return true;
	}
	const CRect& outer = rings[static_cast<size_t>(index)];
	const CRect& inner = rings[static_cast<size_t>(index) - 1];
	if (!inner.IsEmpty() && !(inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
							  inner.bottom <= outer.bottom)) {
		return false;
	}
	// The inner area spans 2 index - 1 ring widths; each ring lies one ring width outside the one inside it.
	const int n = 2 * index - 1;
	const int ux = roundHalfAway(static_cast<double>(inner.Width()) / n);
	const int uy = roundHalfAway(static_cast<double>(inner.Height()) / n);
	int tx = (ux + 1) / 2;
	int ty = (uy + 1) / 2;
	if (index == 1) {
		tx *= 2;
		ty *= 2;
	}
	return std::abs(outer.left + ux - inner.left) <= tx && std::abs(inner.right + ux - outer.right) <= tx &&
		   std::abs(outer.top + uy - inner.top) <= ty && std::abs(inner.bottom + uy - outer.bottom) <= ty;
}

} // namespace Barcodes_PAVO4
