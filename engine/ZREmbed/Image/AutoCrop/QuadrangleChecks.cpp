#include "DocumentEdges.h"

#include "FastMedianFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Image_PAVO4 {

namespace {

const double DegreesPerRadian = 180.0 / 3.14159265358979323846;

// One side from (xStart, yStart) to (xEnd, yEnd), shifted across by `shift`; crossings per unit of length.
double sideRatio(const unsigned char* grey, int width, int height, int xStart, int xEnd, int yStart, int yEnd,
				 bool horizontal, int threshold, int shift)
{
	const int from = horizontal ? xStart : yStart;
	const int to = horizontal ? xEnd : yEnd;
	const int base = horizontal ? yStart : xStart;
	const int rise = horizontal ? yEnd - yStart : xEnd - xStart;
	// A side walked over a single coordinate has slope 0.
	const long long step = to > from ? static_cast<long long>(rise) * 65536 / (to - from) : 0;
	int crossings = 0;
	long long acc = 0;
	for (int t = from; t <= to; t++, acc += step) {
		const long long across = base + shift + (acc >> 16);
		const int x = horizontal ? t : static_cast<int>(across);
		const int y = horizontal ? static_cast<int>(across) : t;
		// Points outside the image count as no crossing.
		if (horizontal ? (across < 1 || across > height - 2 || t < 0 || t >= width)
					   : (across < 1 || across > width - 2 || t < 0 || t >= height)) {
			continue;
		}
		const int dx = horizontal ? 0 : 1;
		const int dy = horizontal ? 1 : 0;
		const int p = grey[static_cast<size_t>(y - dy) * width + x - dx];
		const int q = grey[static_cast<size_t>(y + dy) * width + x + dx];
		if (std::abs(p - q) > ((threshold * (p + q)) >> 16)) {
			crossings++;
		}
	}
	const double dx = xEnd - xStart;
	const double dy = yEnd - yStart;
	return crossings / std::max(1.0, std::sqrt(dx * dx + dy * dy));
}

int atLeastOne(long long value)
{
	return value < 1 ? 1 : static_cast<int>(value);
}

double distance(int x1, int y1, int x2, int y2)
{
	const double dx = x2 - x1;
	const double dy = y2 - y1;
	return std::sqrt(dx * dx + dy * dy);
}

} // namespace

double MeasureSideContrast(const unsigned char* grey, int width, int height, int xStart, int xEnd, int yStart, int yEnd,
						   bool horizontal, int contrastPercent)
{
	return sideRatio(grey, width, height, xStart, xEnd, yStart, yEnd, horizontal, contrastPercent * 32768 / 100, 0);
}

bool CheckSideContrast(const unsigned char* grey, int width, int height, TDocumentQuadrangle& corners,
					   int contrastPercent, int band, int snapPercent, int acceptPercent)
{
	int* p = corners.Points;
	const int threshold = contrastPercent * 32768 / 100;
	double top = 0;
	double bottom = 0;
	double left = 0;
	double right = 0;
	for (int s = -band; s <= band; s++) {
		top = std::max(top, sideRatio(grey, width, height, p[0], p[2], p[1], p[3], true, threshold, s));
		bottom = std::max(bottom, sideRatio(grey, width, height, p[4], p[6], p[5], p[7], true, threshold, s));
		left = std::max(left, sideRatio(grey, width, height, p[0], p[4], p[1], p[5], false, threshold, s));
		right = std::max(right, sideRatio(grey, width, height, p[2], p[6], p[3], p[7], false, threshold, s));
	}

	// Weak sides move onto the border along their neighbouring side lines.
	const double snap = snapPercent / 100.0;
	long long x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3], x2 = p[4], y2 = p[5], x3 = p[6], y3 = p[7];
	if (top < snap) {
		x0 = x2 + (x0 - x2) * y2 / atLeastOne(y2 - y0);
		x1 = x3 + (x1 - x3) * y3 / atLeastOne(y3 - y1);
		y0 = y1 = 0;
	}
	if (bottom < snap) {
		x2 = x0 + (height - 1 - y0) * (x2 - x0) / atLeastOne(y2 - y0);
		x3 = x1 + (height - 1 - y1) * (x3 - x1) / atLeastOne(y3 - y1);
		y2 = y3 = height - 1;
	}
	if (left < snap) {
		y0 = y1 + (y0 - y1) * x1 / atLeastOne(x1 - x0);
		y2 = y3 + (y2 - y3) * x3 / atLeastOne(x3 - x2);
		x0 = x2 = 0;
	}
	if (right < snap) {
		y1 = y0 + (width - 1 - x0) * (y1 - y0) / atLeastOne(x1 - x0);
		y3 = y2 + (width - 1 - x2) * (y3 - y2) / atLeastOne(x3 - x2);
		x1 = x3 = width - 1;
	}
	const long long snapped[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
	for (int i = 0; i < 8; i++) {
		p[i] = static_cast<int>(std::clamp<long long>(snapped[i], -(1 << 24), 1 << 24));
	}

	const double accept = acceptPercent / 100.0;
	return top >= accept && bottom >= accept && left >= accept && right >= accept;
}

int CheckQuadrangleGeometry(const TDocumentQuadrangle& corners, int width, int height, int minSideRatioPercent,
							int minAreaPercent, int maxCentreOffsetPercent, int maxAngleDifference)
{
	const int* p = corners.Points;
	const long long x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3], x2 = p[4], y2 = p[5], x3 = p[6], y3 = p[7];
	const double top = distance(p[0], p[1], p[2], p[3]);
	const double bottom = distance(p[4], p[5], p[6], p[7]);
	const double left = distance(p[0], p[1], p[4], p[5]);
	const double right = distance(p[2], p[3], p[6], p[7]);
	const double wq = std::hypot(0.5 * double(x1 + x3 - x0 - x2), 0.5 * double(y1 + y3 - y0 - y2));
	const double hq = std::hypot(0.5 * double(x2 + x3 - x0 - x1), 0.5 * double(y2 + y3 - y0 - y1));
	// Quadrangles with a side or a middle line of zero length have no shape to judge.
	if (top == 0 || bottom == 0 || left == 0 || right == 0 || wq == 0 || hq == 0) {
		return QG_SidesUnequal | QG_AreaTooSmall | QG_OffCentre | QG_AnglesTooDifferent;
	}
	int verdict = 0;

	const double sideRatio =
		std::min(std::min(top, bottom) / std::max(top, bottom), std::min(left, right) / std::max(left, right));
	if (minSideRatioPercent / 100.0 > sideRatio) {
		verdict |= QG_SidesUnequal;
	}

	const double area =
		0.5 * double((x0 - x1) * (y0 + y1) + (x1 - x3) * (y1 + y3) + (x3 - x2) * (y3 + y2) + (x2 - x0) * (y2 + y0));
	if (minAreaPercent / 100.0 >= area / (double(width) * height)) {
		verdict |= QG_AreaTooSmall;
	}

	const double ox = std::fabs(0.25 * double(x0 + x1 + x2 + x3) - 0.5 * width);
	const double oy = std::fabs(0.25 * double(y0 + y1 + y2 + y3) - 0.5 * height);
	const double measure = std::max(ox, oy) / (std::max(width, height) * std::max(wq, hq) / std::min(wq, hq));
	if (measure >= maxCentreOffsetPercent / 100.0) {
		verdict |= QG_OffCentre;
	}

	const double d1 = distance(p[0], p[1], p[6], p[7]);
	const double d2 = distance(p[2], p[3], p[4], p[5]);
	auto angle = [](double a, double b, double opposite) {
		return std::acos(std::clamp((a * a + b * b - opposite * opposite) / (2 * a * b), -1.0, 1.0)) * DegreesPerRadian;
	};
	const double tl = angle(top, left, d2);
	const double tr = angle(top, right, d1);
	const double bl = angle(left, bottom, d1);
	const double br = angle(bottom, right, d2);
	const double largest =
		std::max(std::max(std::fabs(tl - tr), std::fabs(bl - br)), std::max(std::fabs(tl - bl), std::fabs(tr - br)));
	if (largest > maxAngleDifference) {
		verdict |= QG_AnglesTooDifferent;
	}
	return verdict;
}

void BoxFilter(unsigned char* image, int width, int height, int window)
{
	if (window >= width) {
		window = width - 1;
	}
	if (window >= height) {
		window = height - 1;
	}
	const int r = std::max(1, window / 2);
	const int n = 2 * r + 1;
	std::vector<unsigned char> line(static_cast<size_t>(std::max(width, height)) + 2 * r + 1);
	auto pass = [&](int count, int length, long long along, long long across) {
		for (int k = 0; k < count; k++) {
			unsigned char* first = image + k * across;
			for (int i = 0; i < r; i++) {
				line[i] = first[0];
				line[r + length + i] = first[(length - 1) * along];
			}
			for (int i = 0; i < length; i++) {
				line[r + i] = first[i * along];
			}
			int sum = 0;
			for (int i = 0; i < n; i++) {
				sum += line[i];
			}
			for (int i = 0; i < length; i++) {
				first[i * along] = static_cast<unsigned char>(sum / n);
				if (i + 1 < length) {
					sum += line[i + n] - line[i];
				}
			}
		}
	};
	pass(height, width, 1, width);
	pass(width, height, width, 1);
}

void AdjustCorners(TDocumentQuadrangle& corners, const unsigned char* pixels, int bitsPerPixel, int width, int height,
				   int byteWidth, int channel, int halfSize, int radius, int scoreThreshold)
{
	const int f = halfSize;
	const int g = radius;
	const int n = 2 * (f / 4) + 1;
	// The median window must fit the patch.
	if (n < 2 * g + 1 || n <= 4 * g) {
		return;
	}
	const int bytesPerPixel = bitsPerPixel / 8;
	std::vector<unsigned char> patch(static_cast<size_t>(n) * n);
	std::vector<unsigned char> colour(static_cast<size_t>(3) * n * n);
	int* p = corners.Points;
	for (int corner = 0; corner < 4; corner++) {
		int& x = p[2 * corner];
		int& y = p[2 * corner + 1];
		if (x < 1 || x > width - 2 || y < 1 || y > height - 2) {
			continue;
		}
		const int left = std::max(0, x - f);
		const int right = std::min(width, x + f + 1);
		const int top = std::max(0, y - f);
		const int bottom = std::min(height, y + f + 1);
		// A clipped rectangle narrower than the patch cannot be area-averaged down to it.
		if (right - left < n || bottom - top < n) {
			continue;
		}
		const unsigned char* origin = pixels + static_cast<long long>(top) * byteWidth + left * bytesPerPixel;
		if (bytesPerPixel == 1) {
			DownscaleGray(origin, right - left, bottom - top, byteWidth, patch.data(), n, n, n);
		} else {
			DownscaleColor(origin, bytesPerPixel, right - left, bottom - top, byteWidth, colour.data(), patch.data(), n,
						   n, 3 * n);
			if (channel < 3) {
				for (int i = 0; i < n * n; i++) {
					patch[i] = colour[3 * i + channel];
				}
			}
		}
		std::vector<unsigned char> a = patch;
		std::vector<unsigned char> b = patch;
		std::vector<unsigned char> c = patch;
		BoxFilter(a.data(), n, n, 2 * g + 1);
		BoxFilter(b.data(), n, n, 4 * g + 1);
		ApplyMedianFilter(c.data(), n, n, g);

		const int dx = (corner == 1 || corner == 3) ? -g : g;
		const int dy = corner >= 2 ? -g : g;
		int best = 0;
		int bestRow = 0;
		int bestColumn = 0;
		for (int j = 2 * g; j <= n - 2 * g - 1; j++) {
			for (int i = 2 * g; i <= n - 2 * g - 1; i++) {
				const int score =
					std::abs(a[(j + dy) * n + i + dx] - b[j * n + i]) * std::abs(c[j * n + i] - patch[j * n + i]);
				if (score > best) {
					best = score;
					bestRow = j;
					bestColumn = i;
				}
			}
		}
		if (best > scoreThreshold) {
			y = std::min(height - 1, top + 4 * bestRow + 2);
			x = std::min(width - 1, left + 4 * bestColumn + 2);
		}
	}
}

} // namespace Image_PAVO4
