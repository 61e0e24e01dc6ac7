#include "BinarizationFast.h"

#include "TileThresholdSimd.h"

#include <ZObj/Exceptions.h>

#include <cmath>
#include <cstdlib>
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

CFastBinarizer::CFastBinarizer(bool vectorKernels_)
	: pixels(nullptr), stride(0), inverted(false), width(0), height(0), tilesAcross(0), tilesDown(0),
	  vectorKernels(vectorKernels_)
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
		if (vectorKernels) {
			writeRunsFromBits(sink);
		} else if (inverted) {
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
	ZObj::CArray<TTileSums> sums;
	sums.SetSize(tilesAcross);
	TRowSums rowSums;
	if (vectorKernels) {
		rowSums.ColumnSums.SetSize(width);
		rowSums.QuadSums.SetSize(width / 4 + 1);
		rowSums.SquarePairs.SetSize((width + 1) / 2);
	}
	for (int i = 0; i < tilesDown; i++) {
		if (vectorKernels) {
			sumTileRow(i, rowSums, sums.GetPtr());
		} else {
			for (int j = 0; j < tilesAcross; j++) {
				sumTile(i, j, sums[j]);
			}
		}
		for (int j = 0; j < tilesAcross; j++) {
			evaluateTile(i, j, sums[j]);
		}
	}
}

void CFastBinarizer::sumTile(int row, int column, TTileSums& sums) const
{
	const int x0 = column * TileSide;
	const int y0 = row * TileSide;
	const int tw = (x0 + TileSide < width ? x0 + TileSide : width) - x0;
	const int th = (y0 + TileSide < height ? y0 + TileSide : height) - y0;
	const unsigned char* base = pixels + y0 * stride + x0;
	sums = TTileSums();
	for (int y = 0; y < th; y++) {
		const unsigned char* p = base + y * stride;
		for (int x = 0; x < tw; x++) {
			sums.Sum += p[x];
			sums.SumOfSquares += p[x] * p[x];
		}
		if (y / 4 < th / 4) {
			for (int b = 0; b < tw / 4; b++) {
				sums.BlockSums[y / 4][b] += p[4 * b] + p[4 * b + 1] + p[4 * b + 2] + p[4 * b + 3];
			}
		}
	}
}

void CFastBinarizer::sumTileRow(int row, TRowSums& buffers, TTileSums* sums) const
{
	// Groups of four rows through the kernel: column and quad sums of the group, squares per column pair.
	ZObj::CArray<uint16_t>& columnSums = buffers.ColumnSums;
	ZObj::CArray<uint64_t>& quadSums = buffers.QuadSums;
	ZObj::CArray<uint32_t>& squarePairs = buffers.SquarePairs;
	std::memset(squarePairs.GetPtr(), 0, sizeof(uint32_t) * squarePairs.Size());
	const int y0 = row * TileSide;
	const int th = (y0 + TileSide < height ? y0 + TileSide : height) - y0;
	for (int j = 0; j < tilesAcross; j++) {
		sums[j] = TTileSums();
	}
	for (int g = 0; 4 * g < th; g++) {
		const int count = th - 4 * g < 4 ? th - 4 * g : 4;
		TileThreshold::SumRowGroup(pixels + (y0 + 4 * g) * stride, stride, count, width, columnSums.GetPtr(),
								   quadSums.GetPtr(), squarePairs.GetPtr());
		for (int j = 0; j < tilesAcross; j++) {
			const int x0 = j * TileSide;
			const int tw = (x0 + TileSide < width ? x0 + TileSide : width) - x0;
			const uint64_t* quads = quadSums.GetPtr() + x0 / 4;
			int sum = 0;
			for (int b = 0; b < tw / 4; b++) {
				sum += static_cast<int>(quads[b]);
			}
			if (count == 4) {
				for (int b = 0; b < tw / 4; b++) {
					sums[j].BlockSums[g][b] = static_cast<int>(quads[b]);
				}
			}
			for (int x = x0 + tw / 4 * 4; x < x0 + tw; x++) {
				sum += columnSums[x];
			}
			sums[j].Sum += sum;
		}
	}
	for (int j = 0; j < tilesAcross; j++) {
		const int x0 = j * TileSide;
		const int x1 = x0 + TileSide < width ? x0 + TileSide : width;
		uint32_t squares = 0;
		for (int k = x0 / 2; k < (x1 + 1) / 2; k++) {
			squares += squarePairs[k];
		}
		sums[j].SumOfSquares = static_cast<int>(squares);
	}
}

void CFastBinarizer::evaluateTile(int row, int column, const TTileSums& sums)
{
	TThresholdTile& t = tile(row, column);
	const int x0 = column * TileSide;
	const int y0 = row * TileSide;
	const int tw = (x0 + TileSide < width ? x0 + TileSide : width) - x0;
	const int th = (y0 + TileSide < height ? y0 + TileSide : height) - y0;
	ZOBJ_ASSERT(tw >= 1 && tw <= TileSide && th >= 1 && th <= TileSide);
	const int n = tw * th;
	// Statistics of the ink values: the complements of the bytes read in place.
	int sum = sums.Sum;
	int sumOfSquares = sums.SumOfSquares;
	if (inverted) {
		sumOfSquares = n * 65025 - 510 * sum + sumOfSquares;
		sum = n * 255 - sum;
	}
	const int bw = tw / 4;
	const int bh = th / 4;
	t.Mean = sum / n;
	const int meanSquare = sumOfSquares / n;
	const long long squareOfMean = (static_cast<long long>(sum) * sum / n) / n;
	t.Deviation = floorSqrt(meanSquare - squareOfMean);
	t.Threshold = t.Mean;

	const int nb = bw * bh;
	if (nb == 0) {
		return;
	}
	// Block averages, then their differences and their spread around the tile mean, in loops without
	// branches (noise makes the signs unpredictable); every sum stays far below 2^31.
	const int side = TileSide / 4;
	int averages[side * side];
	const int flip = inverted ? 16 * 255 : 0;
	const int sign = inverted ? -1 : 1;
	for (int by = 0; by < bh; by++) {
		for (int bx = 0; bx < bw; bx++) {
			averages[by * side + bx] = (flip + sign * sums.BlockSums[by][bx] + 8) >> 4;
		}
	}
	int dx = 0;
	int dy = 0;
	int positive = 0;
	int negative = 0;
	for (int by = 0; by < bh; by++) {
		const int* a = averages + by * side;
		for (int bx = 1; bx < bw; bx++) {
			dx += std::abs(a[bx] - a[bx - 1]);
		}
		if (by > 0) {
			for (int bx = 0; bx < bw; bx++) {
				dy += std::abs(a[bx] - a[bx - side]);
			}
		}
		for (int bx = 0; bx < bw; bx++) {
			const int d = a[bx] - t.Mean;
			const int square = d * d;
			const int above = d >= 0 ? square : 0;
			positive += above;
			negative += square - above;
		}
	}
	t.HorizontalGradient = tw > 7 ? static_cast<int>((dx / (bw - 1)) / bh) : 0;
	t.VerticalGradient = th > 7 ? static_cast<int>((dy / (bh - 1)) / bw) : 0;
	t.BlockDeviation = floorSqrt((positive + negative) / nb);
	const int a = (positive - negative) / nb;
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

void CFastBinarizer::writeRunsFromBits(CBinarizerOutput& sink) const
{
	// A pixel is ink when its ink value is above the tile's threshold: when the byte (or its complement,
	// for the work image) is at most 254 minus the threshold.
	ZObj::CArray<int> limits;
	limits.SetSize(tilesAcross);
	ZObj::CArray<uint32_t> bits;
	bits.SetSize(tilesAcross + 1);
	bits[tilesAcross] = 0;
	for (int y = 0; y < height; y++) {
		if (y % TileSide == 0) {
			const TThresholdTile* tileRow = tiles.GetPtr() + (y / TileSide) * tilesAcross;
			for (int j = 0; j < tilesAcross; j++) {
				limits[j] = 254 - tileRow[j].Threshold;
			}
		}
		TileThreshold::InkBitsOfRow(pixels + y * stride, width, !inverted, limits.GetPtr(), bits.GetPtr());
		// Runs start and end where a bit differs from the one before it.
		TRleRun* runs = sink.BeginLine();
		int count = 0;
		uint64_t previous = 0;
		bool ink = false;
		int start = 0;
		// Two tiles' bits at a time (the word past the last tile is clear).
		for (int j = 0; j < tilesAcross; j += 2) {
			const uint64_t word = bits[j] | static_cast<uint64_t>(bits[j + 1]) << 32;
			uint64_t changes = word ^ (word << 1 | previous);
			previous = word >> 63;
			while (changes != 0) {
				const int x = j * TileSide + __builtin_ctzll(changes);
				changes &= changes - 1;
				if (!ink) {
					start = x;
				} else {
					runs[count++] = TRleRun{static_cast<int16_t>(start), static_cast<int16_t>(x)};
				}
				ink = !ink;
			}
		}
		if (ink) {
			runs[count++] = TRleRun{static_cast<int16_t>(start), static_cast<int16_t>(width)};
		}
		sink.EndLine(count);
	}
}

} // namespace PAVO4
