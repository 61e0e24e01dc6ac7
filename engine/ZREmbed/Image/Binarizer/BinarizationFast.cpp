#include "BinarizationFast.h"

#include <ZObj/Exceptions.h>

#include <cmath>
#include <cstring>

namespace PAVO4 {

namespace {

// Tiles whose contrast is below this share of their surroundings' keep no threshold of their own.
const double LowContrastShare = 0.7;
// Radius, in tiles, of the neighbourhood whose mean deviation a tile is compared with.
const int NeighbourhoodRadius = 8;
// Radius, in tiles, of the similarity-weighted threshold smoothing.
const int SmoothingRadius = 2;
// Block deviation that gives a tile contrast on its own, and the smaller one that needs asymmetry.
const int StrongBlockDeviation = 25;
const int WeakBlockDeviation = 7;

int floorSqrt(long long value)
{
	if (value <= 0) {
		return 0;
	}
	long long root = static_cast<long long>(std::sqrt(static_cast<double>(value)));
	while (root * root > value) {
		root--;
	}
	while ((root + 1) * (root + 1) <= value) {
		root++;
	}
	return static_cast<int>(root);
}

int roundHalfAway(double value)
{
	return static_cast<int>(value >= 0 ? value + 0.5 : value - 0.5);
}

long long rowBytesOf(const CZeltImage& image)
{
	return (static_cast<long long>(image.ImageWidth) * image.BitsPerPixel + 7) / 8;
}

} // namespace

void CheckBinarizerInput(const CZeltImage& image, const ZObj::CRect& rect)
{
	ZOBJ_ASSERT(image.ImageWidth > 0 && image.ImageHeight > 0 && image.ImageWidth <= RleMaxCoordinate);
	ZOBJ_ASSERT(image.BitsPerPixel == 1 || image.BitsPerPixel == 8 || image.BitsPerPixel == 24 ||
				image.BitsPerPixel == 32);
	ZOBJ_ASSERT(image.Image != nullptr && image.ImageByteWidth >= rowBytesOf(image));
	ZOBJ_ASSERT(rect.left >= 0 && rect.top >= 0 && rect.right <= image.ImageWidth && rect.bottom <= image.ImageHeight);
	ZOBJ_ASSERT(rect.left < rect.right && rect.top < rect.bottom);
}

void CopyBilevelRows(const CZeltImage& image, const ZObj::CRect& rect, CBinarizerOutput& sink)
{
	ZOBJ_ASSERT(rect.left % 8 == 0);
	const int width = rect.right - rect.left;
	for (int y = rect.top; y < rect.bottom; y++) {
		const unsigned char* row = static_cast<const unsigned char*>(image.Image) +
								   static_cast<long long>(image.ImageByteWidth) * y + rect.left / 8;
		TRleRun* runs = sink.BeginLine();
		int count = 0;
		int x = 0;
		while (x < width) {
			// Skip background (1 bits) a byte at a time where possible.
			if ((x & 7) == 0 && row[x >> 3] == 0xFF) {
				x += 8;
				continue;
			}
			if ((row[x >> 3] & (0x80 >> (x & 7))) != 0) {
				x++;
				continue;
			}
			const int start = x;
			while (x < width) {
				if ((x & 7) == 0 && row[x >> 3] == 0 && x + 8 <= width) {
					x += 8;
				} else if ((row[x >> 3] & (0x80 >> (x & 7))) == 0) {
					x++;
				} else {
					break;
				}
			}
			runs[count++] = TRleRun{static_cast<int16_t>(start), static_cast<int16_t>(x < width ? x : width)};
		}
		sink.EndLine(count);
	}
}

CFastBinarizer::CFastBinarizer()
	: pixels(nullptr), stride(0), inverted(false), width(0), height(0), tilesAcross(0), tilesDown(0)
{}

void CFastBinarizer::BinarizeFast(CRleImage& output, const CZeltImage& image, const ZObj::CRect& rectangle)
{
	ZObj::CRect rect = rectangle;
	rect.left = (rect.left > 0 ? rect.left : rect.left - 7) / 8 * 8;
	CheckBinarizerInput(image, rect);
	const int rectWidth = rect.right - rect.left;
	const int rectHeight = rect.bottom - rect.top;
	CBinarizerRunArray runs;
	runs.SetBufferSize(InitialRunWords(rectWidth, rectHeight));
	CRleBinarizerOutput sink(runs, rectWidth);
	if (image.BitsPerPixel == 1) {
		CopyBilevelRows(image, rect, sink);
	} else {
		prepareWorkImage(image, rect);
		initTiles();
		ZOBJ_ASSERT(width >= 1 && height >= 1);
		collectTileStatistics();
		evaluateTiles();
		propagateThresholds();
		smoothThresholds();
		if (inverted) {
			writeRuns<true>(sink);
		} else {
			writeRuns<false>(sink);
		}
	}
	AssembleBinarizedImage(output, runs, image.ImageWidth, image.ImageHeight, rect.left, rect.top, rectHeight);
}

void CFastBinarizer::prepareWorkImage(const CZeltImage& image, const ZObj::CRect& rect)
{
	width = rect.right - rect.left;
	height = rect.bottom - rect.top;
	const int step = image.BitsPerPixel / 8;
	if (step < 2) {
		// Grey rows are read in place; their complement is the ink value.
		pixels = static_cast<const unsigned char*>(image.Image) +
				 static_cast<long long>(image.ImageByteWidth) * rect.top + rect.left;
		stride = image.ImageByteWidth;
		inverted = true;
		return;
	}
	const long long bytes = static_cast<long long>(width) * height;
	if (bytes > 0x7FFFFFFF) {
		ZObj::ThrowMemoryException();
	}
	work.SetSize(static_cast<int>(bytes));
	unsigned char* base = reinterpret_cast<unsigned char*>(work.GetPtr());
	for (int y = 0; y < height; y++) {
		const unsigned char* in = static_cast<const unsigned char*>(image.Image) +
								  static_cast<long long>(image.ImageByteWidth) * (rect.top + y) +
								  static_cast<long long>(rect.left) * step;
		unsigned char* out = base + static_cast<long long>(y) * width;
		for (int x = 0; x < width; x++, in += step) {
			out[x] = static_cast<unsigned char>(255 - ((29 * in[0] + 150 * in[1] + 77 * in[2]) >> 8));
		}
	}
	pixels = base;
	stride = width;
	inverted = false;
}

void CFastBinarizer::initTiles()
{
	tilesAcross = width > 0 ? (width + TileSide - 1) / TileSide : 0;
	tilesDown = height > 0 ? (height + TileSide - 1) / TileSide : 0;
	tiles.SetSize(0);
	tiles.SetSize(tilesAcross * tilesDown);
}

void CFastBinarizer::collectTileStatistics()
{
	for (int i = 0; i < tilesDown; i++) {
		for (int j = 0; j < tilesAcross; j++) {
			if (inverted) {
				collectTile<true>(i, j);
			} else {
				collectTile<false>(i, j);
			}
		}
	}
}

template <bool Inverted> void CFastBinarizer::collectTile(int row, int column)
{
	TThresholdTile& t = tile(row, column);
	const int x0 = column * TileSide;
	const int y0 = row * TileSide;
	const int tw = (x0 + TileSide < width ? x0 + TileSide : width) - x0;
	const int th = (y0 + TileSide < height ? y0 + TileSide : height) - y0;
	ZOBJ_ASSERT(tw >= 1 && tw <= 127 && th >= 1 && th <= 127);
	const int n = tw * th;
	const unsigned char* base = pixels + y0 * stride + x0;

	// Sums over the tile, and over its whole 4 x 4 blocks; the loops are kept free of branches so that
	// they vectorise.
	const int bw = tw / 4;
	const int bh = th / 4;
	int blockSums[TileSide / 4][TileSide / 4] = {};
	int sum = 0;
	int sumOfSquares = 0;
	for (int y = 0; y < th; y++) {
		const unsigned char* p = base + y * stride;
		int rowSum = 0;
		int rowSquares = 0;
		for (int x = 0; x < tw; x++) {
			const int v = Inverted ? 255 - p[x] : p[x];
			rowSum += v;
			rowSquares += v * v;
		}
		sum += rowSum;
		sumOfSquares += rowSquares;
		if (y / 4 < bh) {
			int* blockRow = blockSums[y / 4];
			for (int b = 0; b < bw; b++) {
				const int four = p[4 * b] + p[4 * b + 1] + p[4 * b + 2] + p[4 * b + 3];
				blockRow[b] += Inverted ? 4 * 255 - four : four;
			}
		}
	}
	t.Mean = sum / n;
	const int meanSquare = sumOfSquares / n;
	const long long squareOfMean = (static_cast<long long>(sum) * sum / n) / n;
	t.Deviation = floorSqrt(meanSquare - squareOfMean);
	t.Threshold = t.Mean;

	const int nb = bw * bh;
	if (nb == 0) {
		return;
	}
	long long dx = 0;
	long long dy = 0;
	long long positive = 0;
	long long negative = 0;
	for (int by = 0; by < bh; by++) {
		for (int bx = 0; bx < bw; bx++) {
			const int average = (blockSums[by][bx] + 8) >> 4;
			if (bx > 0) {
				const int left = (blockSums[by][bx - 1] + 8) >> 4;
				dx += average > left ? average - left : left - average;
			}
			if (by > 0) {
				const int above = (blockSums[by - 1][bx] + 8) >> 4;
				dy += average > above ? average - above : above - average;
			}
			const long long d = average - t.Mean;
			if (d >= 0) {
				positive += d * d;
			} else {
				negative += d * d;
			}
		}
	}
	t.HorizontalGradient = tw > 7 ? static_cast<int>((dx / (bw - 1)) / bh) : 0;
	t.VerticalGradient = th > 7 ? static_cast<int>((dy / (bh - 1)) / bw) : 0;
	t.BlockDeviation = floorSqrt((positive + negative) / nb);
	const long long a = (positive - negative) / nb;
	t.Asymmetry = a >= 0 ? floorSqrt(a) : -floorSqrt(-a);
}

void CFastBinarizer::smoothDeviation(int radius)
{
	// Running column sums over the rows of the window, then a running sum across the columns.
	ZObj::CArray<long long> columnSums;
	columnSums.SetSize(tilesAcross);
	ZObj::CArray<int> columnCounts;
	columnCounts.SetSize(tilesAcross);
	for (int i = 0; i < tilesDown; i++) {
		const int top = i - radius < 0 ? 0 : i - radius;
		const int bottom = i + radius >= tilesDown ? tilesDown - 1 : i + radius;
		for (int j = 0; j < tilesAcross; j++) {
			long long s = 0;
			for (int k = top; k <= bottom; k++) {
				s += tile(k, j).Deviation;
			}
			columnSums[j] = s;
			columnCounts[j] = bottom - top + 1;
		}
		long long windowSum = 0;
		int windowCount = 0;
		for (int j = 0; j <= radius && j < tilesAcross; j++) {
			windowSum += columnSums[j];
			windowCount += columnCounts[j];
		}
		for (int j = 0; j < tilesAcross; j++) {
			tile(i, j).NeighbourhoodDeviation = static_cast<int>(windowSum / windowCount);
			const int entering = j + radius + 1;
			const int leaving = j - radius;
			if (entering < tilesAcross) {
				windowSum += columnSums[entering];
				windowCount += columnCounts[entering];
			}
			if (leaving >= 0) {
				windowSum -= columnSums[leaving];
				windowCount -= columnCounts[leaving];
			}
		}
	}
}

void CFastBinarizer::evaluateTiles()
{
	smoothDeviation(NeighbourhoodRadius);
	for (int i = 0; i + 1 < tilesDown; i++) {
		for (int j = 0; j + 1 < tilesAcross; j++) {
			TThresholdTile& t = tile(i, j);
			if (t.NeighbourhoodDeviation * LowContrastShare > t.Deviation) {
				continue;
			}
			const int absAsymmetry = t.Asymmetry < 0 ? -t.Asymmetry : t.Asymmetry;
			if (t.BlockDeviation > StrongBlockDeviation ||
				(t.BlockDeviation >= WeakBlockDeviation && absAsymmetry > t.BlockDeviation * 0.5)) {
				t.HasContrast = true;
				t.IsAnisotropic =
					t.VerticalGradient * 0.5 > t.HorizontalGradient || t.HorizontalGradient * 0.5 > t.VerticalGradient;
				const double magnitude = std::sqrt(std::fabs(static_cast<double>(t.Asymmetry) * t.Deviation));
				const double a = t.Asymmetry < 0 ? -magnitude : magnitude;
				const double shift = 1.5 * a * (1.0 - std::fabs(a) * 0.0078125);
				t.Threshold = t.Mean + roundHalfAway(shift);
				t.HasThreshold = true;
			}
		}
	}
}

void CFastBinarizer::propagateThresholds()
{
	ZObj::CArray<int> queue;
	for (int pass = 0; pass < 2; pass++) {
		queue.SetSize(0);
		const bool anisotropic = pass == 1;
		for (int i = 0; i + 1 < tilesDown; i++) {
			for (int j = 0; j + 1 < tilesAcross; j++) {
				const TThresholdTile& t = tile(i, j);
				if (t.HasContrast && t.IsAnisotropic == anisotropic) {
					queue.Add(i * tilesAcross + j);
				}
			}
		}
		// The queue only grows; the head walks it.
		for (int head = 0; head < queue.Size(); head++) {
			const int index = queue[head];
			const int i = index / tilesAcross;
			const int j = index % tilesAcross;
			const int threshold = tiles[index].Threshold;
			const int neighbours[4][2] = {{i, j - 1}, {i - 1, j}, {i, j + 1}, {i + 1, j}};
			for (const auto& n : neighbours) {
				if (n[0] < 0 || n[0] >= tilesDown || n[1] < 0 || n[1] >= tilesAcross) {
					continue;
				}
				TThresholdTile& neighbour = tile(n[0], n[1]);
				if (!neighbour.HasThreshold) {
					neighbour.Threshold = threshold;
					neighbour.HasThreshold = true;
					queue.Add(n[0] * tilesAcross + n[1]);
				}
			}
		}
	}
}

void CFastBinarizer::smoothThresholds()
{
	// Weight of a mean difference 0..255: (1 - d / 255)^7.
	double weights[256];
	for (int d = 0; d < 256; d++) {
		weights[d] = std::pow(1.0 - d / 255.0, 7);
	}
	ZObj::CArray<int> smoothed;
	smoothed.SetSize(tilesAcross * tilesDown);
	for (int i = 0; i < tilesDown; i++) {
		for (int j = 0; j < tilesAcross; j++) {
			const int mean = tile(i, j).Mean;
			double weightSum = 0;
			double sum = 0;
			for (int k = i - SmoothingRadius; k <= i + SmoothingRadius; k++) {
				if (k < 0 || k >= tilesDown) {
					continue;
				}
				for (int l = j - SmoothingRadius; l <= j + SmoothingRadius; l++) {
					if (l < 0 || l >= tilesAcross) {
						continue;
					}
					const TThresholdTile& other = tile(k, l);
					const int d = mean > other.Mean ? mean - other.Mean : other.Mean - mean;
					const double w = weights[d];
					weightSum += w;
					sum += w * other.Threshold;
				}
			}
			ZOBJ_ASSERT(weightSum > 0.999);
			smoothed[i * tilesAcross + j] = roundHalfAway(sum / weightSum);
		}
	}
	for (int index = 0; index < smoothed.Size(); index++) {
		tiles[index].Threshold = smoothed[index];
	}
}

template <bool Inverted> void CFastBinarizer::writeRuns(CBinarizerOutput& sink) const
{
	for (int y = 0; y < height; y++) {
		const unsigned char* p = pixels + y * stride;
		const TThresholdTile* tileRow = tiles.GetPtr() + (y / TileSide) * tilesAcross;
		TRleRun* runs = sink.BeginLine();
		int count = 0;
		bool inRun = false;
		int start = 0;
		for (int j = 0; j < tilesAcross; j++) {
			// Ink is a value above the threshold: for inverted bytes, a byte below 255 minus it.
			const int t = Inverted ? 255 - tileRow[j].Threshold : tileRow[j].Threshold;
			const int x0 = j * TileSide;
			const int x1 = (j + 1) * TileSide < width ? (j + 1) * TileSide : width;
			// Most of a page is paper (or the inside of a stroke): a tile row segment with no change of state
			// is skipped after one branch-free pass.
			int above = 0;
			for (int x = x0; x < x1; x++) {
				above += Inverted ? p[x] < t : p[x] > t;
			}
			if ((!inRun && above == 0) || (inRun && above == x1 - x0)) {
				continue;
			}
			for (int x = x0; x < x1; x++) {
				const bool ink = Inverted ? p[x] < t : p[x] > t;
				if (ink != inRun) {
					if (ink) {
						start = x;
					} else {
						runs[count++] = TRleRun{static_cast<int16_t>(start), static_cast<int16_t>(x)};
					}
					inRun = ink;
				}
			}
		}
		if (inRun) {
			runs[count++] = TRleRun{static_cast<int16_t>(start), static_cast<int16_t>(width)};
		}
		sink.EndLine(count);
	}
}

} // namespace PAVO4
