#include "MaxiCodeOrientationPatternsDetector.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Barcodes_PAVO4 {

namespace {

const double Pi = 3.14159265358979323846;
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

} // namespace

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
