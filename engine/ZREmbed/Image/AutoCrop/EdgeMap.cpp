#include "DocumentEdges.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Image_PAVO4 {

// tan(22.5 degrees) in 16.16: the boundary between the straight and the diagonal directions.
const int TanEighthPi = 27146;
// Largest gradient magnitude kept in an edge code (six bits).
const int MaxEdgeMagnitude = 63;

namespace {

int edgeDirection(int gx, int gy)
{
	const long long ax = std::abs(gx);
	const long long ay = std::abs(gy);
	if (ay * TanEighthPi > ax * 65536) {
		return 2;
	}
	if (ax * TanEighthPi > ay * 65536) {
		return 0;
	}
	return gx * gy >= 0 ? 1 : 3;
}

// Edge codes of all gradients in [-255, 255]^2, indexed by (gy + 255) * 512 + gx + 255; built once, read-only.
// A plain static array: a container would take its buffer from the heap of whichever call is current on first
// use and give it back, long after that heap is gone, at exit.
const unsigned char* codeTable()
{
	static unsigned char table[512 * 512];
	static const bool built = [] {
		for (int gy = -255; gy <= 255; gy++) {
			for (int gx = -255; gx <= 255; gx++) {
				const int magnitude =
					std::min(static_cast<int>(std::sqrt(static_cast<double>(gx * gx + gy * gy))), MaxEdgeMagnitude);
				table[(gy + 255) * 512 + gx + 255] = static_cast<unsigned char>(4 * magnitude + edgeDirection(gx, gy));
			}
		}
		return true;
	}();
	(void)built;
	return table;
}

struct TLine {
	double X1, Y1, X2, Y2;
};

// Intersection of two lines given by two points each, rounded half away from zero; false when the lines are
// degenerate or parallel.
bool crossLines(const TLine& a, const TLine& b, int& x, int& y)
{
	const double adx = a.X2 - a.X1;
	const double ady = a.Y2 - a.Y1;
	const double bdx = b.X2 - b.X1;
	const double bdy = b.Y2 - b.Y1;
	const double det = adx * bdy - ady * bdx;
	if ((adx == 0 && ady == 0) || (bdx == 0 && bdy == 0) || std::fabs(det) < 1e-9) {
		return false;
	}
	const double t = ((b.X1 - a.X1) * bdy - (b.Y1 - a.Y1) * bdx) / det;
	const double px = a.X1 + t * adx;
	const double py = a.Y1 + t * ady;
	if (!(std::fabs(px) < 1e9 && std::fabs(py) < 1e9)) {
		return false;
	}
	x = static_cast<int>(std::lround(px));
	y = static_cast<int>(std::lround(py));
	return true;
}

struct TSideSearch {
	int TopOffset = 0, TopSlope = 0, BottomOffset = 0, BottomSlope = 0;
};

// Best line near the first and near the last row of an image seen through `at(across, along)`: `along` runs
// over `length` values, `across` over `depth` values.
template <typename Sample> TSideSearch searchSides(int length, int depth, Sample at)
{
	TSideSearch best;
	int bestTop = 0;
	int bestBottom = 0;
	const int slopes = 4 * length / 5;
	const int band = 2 * depth / 5;
	for (int i = -1; i < band; i++) {
		const int bottomOffset = depth - band + 1 + i;
		for (int z = -slopes; z < slopes; z++) {
			const int dz = z * 65536 / length;
			int top = 0;
			int bottom = 0;
			int acc = 0;
			for (int t = 0; t < length; t++, acc += dz) {
				const int rise = (acc >> 16) - z / 2;
				top += at(std::clamp(i + rise, 1, depth - 1), t);
				bottom += at(std::clamp(bottomOffset + rise, 1, depth - 1) - 1, t);
			}
			if (top > bestTop) {
				bestTop = top;
				best.TopOffset = i;
				best.TopSlope = z;
			}
			if (bottom > bestBottom) {
				bestBottom = bottom;
				best.BottomOffset = bottomOffset;
				best.BottomSlope = z;
			}
		}
	}
	return best;
}

} // namespace

int EdgeCode(int gx, int gy)
{
	return codeTable()[(gy + 255) * 512 + gx + 255];
}

void BuildEdgeMap(unsigned char* image, int width, int height, int magnitudeThreshold, int supportThreshold)
{
	const int w = width;
	const int h = height;
	const unsigned char* codes = codeTable();
	std::vector<unsigned char> a(static_cast<size_t>(w) * h);
	std::vector<unsigned char> b(static_cast<size_t>(w) * h);
	auto at = [w](auto& buffer, int x, int y) -> auto&
	{
		return buffer[static_cast<size_t>(y) * w + x];
	};

	// Smoothing across the gradient's direction with (1, 2, 1) / 4.
	for (int y = 0; y < h; y++) {
		const unsigned char* in = image + static_cast<size_t>(y) * w;
		unsigned char* out = &at(a, 0, y);
		out[0] = in[0];
		out[w - 1] = in[w - 1];
		for (int x = 1; x < w - 1; x++) {
			out[x] = static_cast<unsigned char>((in[x - 1] + 2 * in[x] + in[x + 1]) >> 2);
		}
	}
	for (int y = 0; y < h; y++) {
		const unsigned char* in = image + static_cast<size_t>(y) * w;
		unsigned char* out = &at(b, 0, y);
		if (y == 0 || y == h - 1) {
			std::copy(in, in + w, out);
			continue;
		}
		for (int x = 0; x < w; x++) {
			out[x] = static_cast<unsigned char>((in[x - w] + 2 * in[x] + in[x + w]) >> 2);
		}
	}

	// Gradients, quantised into edge codes in place.
	for (int y = 0; y < h; y++) {
		const int up = std::max(y - 1, 0);
		const int down = std::min(y + 1, h - 1);
		for (int x = 0; x < w; x++) {
			const int left = std::max(x - 1, 0);
			const int right = std::min(x + 1, w - 1);
			const int gx = at(b, right, y) - at(b, left, y);
			const int gy = at(a, x, down) - at(a, x, up);
			image[static_cast<size_t>(y) * w + x] = codes[(gy + 255) * 512 + gx + 255];
		}
	}

	// Non-maximum suppression along the gradient into A.
	static const int NeighbourDx[4][2] = {{-1, 1}, {-1, 1}, {0, 0}, {1, -1}};
	static const int NeighbourDy[4][2] = {{0, 0}, {-1, 1}, {-1, 1}, {-1, 1}};
	std::fill(a.begin(), a.end(), 0);
	for (int y = 1; y < h - 1; y++) {
		for (int x = 1; x < w - 1; x++) {
			const int c = image[static_cast<size_t>(y) * w + x];
			if (c < 4 * magnitudeThreshold) {
				continue;
			}
			const int d = c & 3;
			const int p = image[static_cast<size_t>(y + NeighbourDy[d][0]) * w + x + NeighbourDx[d][0]];
			const int q = image[static_cast<size_t>(y + NeighbourDy[d][1]) * w + x + NeighbourDx[d][1]];
			if (c >= p && c > q) {
				at(a, x, y) = static_cast<unsigned char>(c >> 2);
			}
		}
	}

	// Edge pixels need support from neighbouring maxima.
	std::fill(image, image + static_cast<size_t>(w) * h, 0);
	for (int y = 1; y < h - 1; y++) {
		for (int x = 1; x < w - 1; x++) {
			if (at(a, x, y) == 0) {
				continue;
			}
			const int support = at(a, x - 1, y - 1) + at(a, x, y - 1) + at(a, x + 1, y - 1) + at(a, x - 1, y) +
								at(a, x + 1, y) + at(a, x - 1, y + 1) + at(a, x, y + 1) + at(a, x + 1, y + 1);
			if (support >= supportThreshold) {
				image[static_cast<size_t>(y) * w + x] = 255;
			}
		}
	}
}

void FindDocumentSides(const unsigned char* edgeMap, int width, int height, TDocumentQuadrangle& corners)
{
	const int w = width;
	const int h = height;
	const TSideSearch rows =
		searchSides(w, h, [edgeMap, w](int row, int x) { return edgeMap[static_cast<size_t>(row) * w + x]; });
	const TSideSearch columns =
		searchSides(h, w, [edgeMap, w](int column, int y) { return edgeMap[static_cast<size_t>(y) * w + column]; });

	const int half = w / 2;
	const int yT0 = rows.TopOffset + (-half * rows.TopSlope) / w;
	const int yT1 = rows.TopOffset + rows.TopSlope * (w - 1 - half) / w;
	const int yB0 = rows.BottomOffset - 1 + (-half * rows.BottomSlope) / w;
	const int yB1 = rows.BottomOffset - 1 + rows.BottomSlope * (w - 1 - half) / w;
	const int halfH = h / 2;
	auto xL = [&](int y) { return columns.TopOffset + columns.TopSlope * (y - halfH) / h; };
	auto xR = [&](int y) { return columns.BottomOffset - 1 + columns.BottomSlope * (y - halfH) / h; };

	const TLine top = {0, double(yT0), double(w - 1), double(yT1)};
	const TLine bottom = {0, double(yB0), double(w - 1), double(yB1)};
	const TLine left = {double(xL(yT0)), double(yT0), double(xL(yB0)), double(yB0)};
	const TLine right = {double(xR(yT1)), double(yT1), double(xR(yB1)), double(yB1)};

	int* p = corners.Points;
	// Degenerate side choices leave the whole working image, which the contrast check then judges.
	if (!crossLines(top, left, p[DQ_TopLeftX], p[DQ_TopLeftY]) ||
		!crossLines(top, right, p[DQ_TopRightX], p[DQ_TopRightY]) ||
		!crossLines(bottom, left, p[DQ_BottomLeftX], p[DQ_BottomLeftY]) ||
		!crossLines(bottom, right, p[DQ_BottomRightX], p[DQ_BottomRightY])) {
		corners = {{0, 0, w - 1, 0, 0, h - 1, w - 1, h - 1}};
	}
}

} // namespace Image_PAVO4
