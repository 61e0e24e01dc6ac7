#include "MaxiCodeFinderPatterns.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Barcodes_PAVO4 {

namespace {

const double Pi = 3.14159265358979323846;
// The bull's-eye: a light centre inside three dark and two light rings.
const int FinderLevels = 6;
// The gap-closing retries need room for their gap widths.
const int MinRetrySize = 50;

// The orientation modules of an upright symbol on three circles around the bull's-eye: the radius in
// bull's-eye radii, and six segments of three bins (centre bin, 1 dark / 0 light).
const struct {
	double Radius;
	int Centres[6];
	int Dark[6];
} OrientationCircles[3] = {
	{1.34, {0, 20, 40, 60, 80, 100}, {1, 1, 0, 1, 1, 0}},
	{1.45, {2, 22, 42, 62, 82, 102}, {1, 0, 1, 1, 1, 0}},
	{1.56, {0, 20, 40, 60, 80, 100}, {0, 1, 1, 0, 1, 0}},
};
const double ScaleFactors[] = {0.9, 0.95, 1.0, 1.05, 1.1};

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
	if (detectOnce(image)) {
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
		if (detectOnce(closed)) {
			return true;
		}
	}
	return false;
}

bool CMaxiCodeFinderPatternDetector::detectOnce(const CRLEImageHolder& source)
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
		if (index <= 4 && !checkRing(index)) {
			return false;
		}
	}
	// The outer dark ring touches the modules around it; when it does not fit, the ring inside it grown
	// by one ring width stands for it.
	if (checkRing(5)) {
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

bool CMaxiCodeFinderPatternDetector::checkRing(int index) const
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

CMaxiCodeOrientationPatternsDetector::CMaxiCodeOrientationPatternsDetector(const CRLEImageHolder& image,
																		   const CRect& finder)
	: image(image), finder(finder), cx((finder.left + finder.right) / 2), cy((finder.top + finder.bottom) / 2),
	  hasResult(false), angle(-1), scale(-1)
{}

std::vector<double> CMaxiCodeOrientationPatternsDetector::CircleProfile(double radius) const
{
	std::vector<int> pixels(BinCount, 0);
	std::vector<int> black(BinCount, 0);
	const int width = image->Width;
	auto binOf = [this](int x, int y) {
		double a = std::atan2(static_cast<double>(y - cy), static_cast<double>(x - cx));
		if (a < 0) {
			a += 2 * Pi;
		}
		return std::min(static_cast<int>(std::floor(a / (2 * Pi) * BinCount)), BinCount - 1);
	};
	const TRunWord* word = image->Runs();
	int previous = -1;
	for (int y = 0; y < image->LineCount; y++) {
		const TRunWord* line = word;
		while (*word++ != RleLineEnd) {
		}
		const double dy = y - cy;
		const int d = dy * dy <= radius * radius ? roundHalfAway(std::sqrt(radius * radius - dy * dy)) : -1;
		if (d < 0 && previous < 0) {
			continue;
		}
		// The outline on this line: from this line's crossing to the previous line's, on either side.
		for (int side = -1; side <= 1; side += 2) {
			const int centre = std::max(cx, 0);
			int a = d >= 0 ? std::min(std::max(cx + side * d, 0), width - 1) : centre;
			int b = previous >= 0 ? std::min(std::max(cx + side * previous, 0), width - 1) : centre;
			if (a > b) {
				std::swap(a, b);
			}
			const TRunWord* run = line;
			for (int x = a; x <= b; x++) {
				const int bin = binOf(x, y);
				pixels[static_cast<size_t>(bin)]++;
				while (*run != RleLineEnd && RunEnd(*run) <= x) {
					run++;
				}
				if (*run != RleLineEnd && RunStart(*run) <= x) {
					black[static_cast<size_t>(bin)]++;
				}
			}
		}
		previous = d;
	}
	std::vector<double> profile(BinCount, -1.0);
	for (int i = 0; i < BinCount; i++) {
		if (pixels[static_cast<size_t>(i)] > 0) {
			profile[static_cast<size_t>(i)] =
				static_cast<double>(black[static_cast<size_t>(i)]) / pixels[static_cast<size_t>(i)];
		}
	}
	return profile;
}

bool CMaxiCodeOrientationPatternsDetector::Detect()
{
	const double radius = ((finder.right - finder.left) + (finder.bottom - finder.top)) / 4.0;
	double bestCost = INT_MAX;
	for (double k : ScaleFactors) {
		std::vector<double> profiles[3];
		for (int circle = 0; circle < 3; circle++) {
			profiles[circle] = CircleProfile(OrientationCircles[circle].Radius * k * radius);
		}
		// The turn whose template fits the three profiles best; bins without pixels add nothing.
		double shiftCost = INT_MAX;
		int shift = -1;
		for (int s = 0; s < BinCount; s++) {
			double cost = 0;
			for (int circle = 0; circle < 3; circle++) {
				for (int segment = 0; segment < 6; segment++) {
					const double expected = OrientationCircles[circle].Dark[segment];
					for (int b = -1; b <= 1; b++) {
						const int bin = (OrientationCircles[circle].Centres[segment] + b + s + 2 * BinCount) % BinCount;
						const double v = profiles[circle][static_cast<size_t>(bin)];
						if (v >= 0) {
							cost += (v - expected) * (v - expected);
						}
					}
				}
			}
			if (cost < shiftCost) {
				shiftCost = cost;
				shift = s;
			}
		}
		if (shift < 0) {
			finderError(L"no turn fits the orientation template");
		}
		if (shiftCost < bestCost) {
			bestCost = shiftCost;
			angle = shift * 360.0 / BinCount;
			scale = k;
		}
	}
	hasResult = true;
	return true;
}

double CMaxiCodeOrientationPatternsDetector::GetAngle() const
{
	if (!hasResult) {
		finderError(L"orientation read before it was detected");
	}
	return angle;
}

double CMaxiCodeOrientationPatternsDetector::GetScaleFactor() const
{
	if (!hasResult) {
		finderError(L"orientation read before it was detected");
	}
	return scale;
}

} // namespace Barcodes_PAVO4
