// The grey source of the grey-cluster binarizer: band and cell geometry, ink-scale rows and the per-cell
// statistics gathered while a band is loaded.

#include "GrayAnalyzer.h"
#include "GrayBandSimd.h"

#include <ZObj/Exceptions.h>

#include <cmath>
#include <cstring>

namespace PAVO4 {

namespace {

// Smallest cell side; resolutions up to 0 (unknown) give it too.
const int MinimumCellSide = 16;
// Neighbour pairs whose levels differ by at most this count as flat surroundings.
const int FlatDifference = 4;

int ceilDivide(int a, int b)
{
	return a > 0 ? (a + b - 1) / b : 0;
}

// 1, 2, 1 over entries first .. last, each from the unsmoothed left neighbour.
void smooth121(int* values, int first, int last)
{
	int left = values[first - 1];
	for (int i = first; i <= last; i++) {
		const int own = values[i];
		values[i] = (left + 2 * own + values[i + 1]) / 4;
		left = own;
	}
}

// Mean over the 5 entries centred on each of first .. last, clipped to 0 .. count - 1.
void mean5(int* values, int first, int last, int count)
{
	int original[GrayEdgeEntries + 1];
	std::memcpy(original, values, sizeof(int) * count);
	for (int i = first; i <= last; i++) {
		const int lo = i - 2 < 0 ? 0 : i - 2;
		const int hi = i + 2 > count - 1 ? count - 1 : i + 2;
		int sum = 0;
		for (int k = lo; k <= hi; k++) {
			sum += original[k];
		}
		values[i] = sum / (hi - lo + 1);
	}
}

} // namespace

void SmoothEdgeProfile(int* values)
{
	smooth121(values, 1, GrayEdgeEntries - 2);
	mean5(values, 1, GrayEdgeEntries - 2, GrayEdgeEntries);
	values[0] = 0;
	values[GrayEdgeEntries - 1] = 0;
}

void CGrayCell::Reset()
{
	std::memset(GreyHistogram, 0, sizeof(GreyHistogram));
	std::memset(FlatHistogram, 0, sizeof(FlatHistogram));
	std::memset(EdgeCount, 0, sizeof(EdgeCount));
	std::memset(EdgeContrast, 0, sizeof(EdgeContrast));
	std::memset(EulerCount, 0, sizeof(EulerCount));
	std::memset(OddGreyHistogram, 0, sizeof(OddGreyHistogram));
	std::memset(OddFlatHistogram, 0, sizeof(OddFlatHistogram));
	std::memset(OddEdgeCount, 0, sizeof(OddEdgeCount));
	std::memset(OddEdgeContrast, 0, sizeof(OddEdgeContrast));
	std::memset(OddEulerCount, 0, sizeof(OddEulerCount));
	Level = -1;
	ClusterCount = 0;
	IntervalCount = 0;
}

void CGrayCell::FoldCounters()
{
	for (int i = 0; i < GrayLevelCount; i++) {
		GreyHistogram[i] += OddGreyHistogram[i];
		FlatHistogram[i] += OddFlatHistogram[i];
		OddGreyHistogram[i] = 0;
		OddFlatHistogram[i] = 0;
	}
	for (int i = 0; i <= GrayEdgeEntries; i++) {
		EdgeCount[i] += OddEdgeCount[i];
		EdgeContrast[i] += OddEdgeContrast[i];
		EulerCount[i] += OddEulerCount[i];
		OddEdgeCount[i] = 0;
		OddEdgeContrast[i] = 0;
		OddEulerCount[i] = 0;
	}
}

int CGrayCell::TotalMass() const
{
	int total = 0;
	for (int i = 0; i < ClusterCount; i++) {
		total += Clusters[i].Mass;
	}
	return total;
}

bool CGrayCell::HasEdgeContrast() const
{
	for (int t = 0; t < GrayEdgeEntries; t++) {
		if (EdgeContrast[t] > 0) {
			return true;
		}
	}
	return false;
}

CGraySource::CGraySource(const CZeltImage& image_, int resolution, const ZObj::CRect& rect_)
	: image(image_), rect(rect_)
{
	ZOBJ_ASSERT(rect.left % 8 == 0 && rect.left >= 0 && rect.top >= 0 && rect.right <= image.ImageWidth &&
				rect.bottom <= image.ImageHeight);
	width = rect.right - rect.left;
	height = rect.bottom - rect.top;
	const int across = 8 * ceilDivide(resolution, 32);
	cellWidth = across > 15 ? across : MinimumCellSide;
	const int down = ceilDivide(resolution, 4);
	bandHeight = down > 15 ? down : MinimumCellSide;
	cellArea = cellWidth * bandHeight;
	cellSide = static_cast<int>(std::sqrt(static_cast<double>(cellArea)) + 0.5);
	cellCount = ceilDivide(width, cellWidth);
	lastCellWidth = width % cellWidth == 0 ? cellWidth : width % cellWidth;
}

void CGraySource::GetRow(int row, unsigned char* out) const
{
	ZOBJ_ASSERT(row >= 0 && row < height);
	const unsigned char* in = static_cast<const unsigned char*>(image.Image) +
							  static_cast<long long>(image.ImageByteWidth) * (rect.top + row);
	const int bits = image.BitsPerPixel;
	if (bits == 2 || bits == 4) {
		// Packed grey levels, most significant first, stretched to 0 .. 255 and inverted.
		const int perByte = 8 / bits;
		const int maxValue = (1 << bits) - 1;
		for (int x = 0; x < width; x++) {
			const int column = rect.left + x;
			const int shift = 8 - bits * (column % perByte + 1);
			const int value = (in[column / perByte] >> shift) & maxValue;
			out[x] = static_cast<unsigned char>(255 - value * 255 / maxValue);
		}
		return;
	}
	ConvertRowToInk(in + static_cast<long long>(rect.left) * (bits / 8), bits, width, out);
}

void CGrayBand::Init(int cellCount, int width)
{
	Cells.SetSize(cellCount);
	Thresholds.SetSize(width);
	// Three level rows, the pair mask, two rows of quad weights per row pair (four each) and four weight rows;
	// one entry of zeros before and after each so that neighbours of the end pixels read as absent.
	scratchWidth = width + 2;
	scratch.SetSize(16 * scratchWidth);
	// Only the entries 0 .. width - 1 are ever written (the pair mask's and quads' from 1): the others stay zero.
	std::memset(scratch.GetPtr(), 0, sizeof(short) * scratch.Size());
	Reset();
}

void CGrayBand::Reset()
{
	FirstRow = 0;
	RowCount = 0;
	RowsDone = 0;
	Analysed = false;
	ClustersFound = false;
	for (int i = 0; i < Cells.Size(); i++) {
		Cells[i].Reset();
	}
}

// Every pair and quad adds at its pixels' levels only, so each pixel's shares are summed first (plain loops over
// the row, free of scattered writes) and each pixel then adds its sums to its cell once: five updates instead of
// some twenty. A pair's edge count goes +1 at its lower level and -1 at its upper one, that is sign(other - own)
// at each pixel's own level; its contrast likewise (other - own); a quad's Euler weights by rank, ties landing in
// the same entry whichever pixel takes which rank.
void CGrayBand::AccumulateRows(const unsigned char* rows, int stride, int count, bool firstOfBand,
							   const CGraySource& source)
{
	const int width = source.Width();
	const int cellWidth = source.CellWidth();
	ZOBJ_ASSERT(scratchWidth == width + 2);
	short* base = scratch.GetPtr();
	auto slot = [base, this](int i) { return base + static_cast<long long>(i) * scratchWidth + 1; };
	short* levels[3] = {slot(0), slot(1), slot(2)};
	// Horizontal pair (x - 1, x) exists, and so does the quad ending at x: x starts no cell.
	short* pairMask = slot(3);
	short* quads[2][4] = {{slot(4), slot(5), slot(6), slot(7)}, {slot(8), slot(9), slot(10), slot(11)}};
	short* flatWeight = slot(12);
	short* edgeWeight = slot(13);
	short* contrastWeight = slot(14);
	short* eulerWeight = slot(15);
	// The first row has no pair above.
	std::memset(quads[1][2], 0, sizeof(short) * width);
	std::memset(quads[1][3], 0, sizeof(short) * width);
	for (int x = 1; x < width; x++) {
		pairMask[x] = x % cellWidth != 0;
	}
	auto loadLevels = [&](int r, short* out) {
		const unsigned char* in = rows + static_cast<long long>(r) * stride;
		for (int x = 0; x < width; x++) {
			out[x] = static_cast<short>(in[x] >> 2);
		}
	};
	loadLevels(0, levels[0]);
	if (count > 1) {
		loadLevels(1, levels[1]);
	}
	for (int q = 0; q < count; q++) {
		const short* own = levels[q % 3];
		const bool hasUp = q >= 1;
		const bool hasDown = q + 1 < count;
		const short* up = hasUp ? levels[(q + 2) % 3] : own;
		const short* down = hasDown ? levels[(q + 1) % 3] : own;
		short** upperQuads = quads[q % 2];
		const short* const* lowerQuads = quads[(q + 1) % 2];
		if (hasDown) {
			GrayBand::QuadWeights(own, down, pairMask, width, upperQuads[0], upperQuads[1], upperQuads[2],
								  upperQuads[3]);
		} else {
			for (int k = 0; k < 4; k++) {
				std::memset(upperQuads[k], 0, sizeof(short) * width);
			}
		}
		GrayBand::TPixelWeightRows weights;
		weights.Own = own;
		weights.Up = up;
		weights.Down = down;
		weights.PairMask = pairMask;
		weights.Across = hasUp || firstOfBand;
		weights.Vertical = hasUp;
		weights.Below = hasDown;
		// Quads of the row pair above: all zero for the first row.
		weights.W10 = lowerQuads[2];
		weights.W11 = lowerQuads[3];
		weights.W00 = upperQuads[0];
		weights.W01 = upperQuads[1];
		weights.Flat = flatWeight;
		weights.Edge = edgeWeight;
		weights.Contrast = contrastWeight;
		weights.Euler = eulerWeight;
		GrayBand::PixelWeights(weights, width, FlatDifference);
		for (int c = 0; c < Cells.Size(); c++) {
			CGrayCell& cell = Cells[c];
			const int x0 = c * cellWidth;
			const int x1 = c + 1 < Cells.Size() ? x0 + cellWidth : x0 + source.LastCellWidth();
			int x = x0;
			for (; x + 1 < x1; x += 2) {
				const int v = own[x];
				cell.FlatHistogram[v] += flatWeight[x];
				cell.EdgeCount[v + 1] += edgeWeight[x];
				cell.EdgeContrast[v + 1] += contrastWeight[x];
				cell.EulerCount[v + 1] += eulerWeight[x];
				const int odd = own[x + 1];
				cell.OddFlatHistogram[odd] += flatWeight[x + 1];
				cell.OddEdgeCount[odd + 1] += edgeWeight[x + 1];
				cell.OddEdgeContrast[odd + 1] += contrastWeight[x + 1];
				cell.OddEulerCount[odd + 1] += eulerWeight[x + 1];
				cell.OddGreyHistogram[odd] += hasUp;
				cell.GreyHistogram[own[x + 2 < x1 ? x + 2 : x]] += hasUp & (x + 2 < x1);
			}
			if (x < x1) {
				const int v = own[x];
				cell.FlatHistogram[v] += flatWeight[x];
				cell.EdgeCount[v + 1] += edgeWeight[x];
				cell.EdgeContrast[v + 1] += contrastWeight[x];
				cell.EulerCount[v + 1] += eulerWeight[x];
			}
		}
		if (q + 2 < count) {
			loadLevels(q + 2, levels[(q + 2) % 3]);
		}
	}
}

void CGrayBand::AccumulateRowsPlain(const unsigned char* rows, int stride, int count, bool firstOfBand,
									const CGraySource& source)
{
	const int cellWidth = source.CellWidth();
	for (int c = 0; c < Cells.Size(); c++) {
		CGrayCell& cell = Cells[c];
		const int x0 = c * cellWidth;
		const int x1 = c + 1 < Cells.Size() ? x0 + cellWidth : x0 + source.LastCellWidth();
		// The loops have no data-dependent branches: on noisy paper every branch would be a coin toss. A pair
		// of equal levels adds its edge at one index and takes it away at the same index, and so does the
		// quad weight of four equal levels, so flat surroundings need no case of their own.
		auto pair = [&cell](int a, int b) {
			const int lower = a < b ? a : b;
			const int upper = a < b ? b : a;
			const int flat = upper - lower <= FlatDifference;
			cell.FlatHistogram[a] += flat;
			cell.FlatHistogram[b] += flat;
			cell.EdgeCount[lower + 1]++;
			cell.EdgeCount[upper + 1]--;
			cell.EdgeContrast[lower + 1] += upper - lower;
			cell.EdgeContrast[upper + 1] -= upper - lower;
		};
		if (firstOfBand) {
			for (int x = x0 + 1; x < x1; x++) {
				pair(rows[x - 1] >> 2, rows[x] >> 2);
			}
		}
		for (int r = 1; r < count; r++) {
			const unsigned char* above = rows + static_cast<long long>(r - 1) * stride;
			const unsigned char* own = rows + static_cast<long long>(r) * stride;
			pair(above[x0] >> 2, own[x0] >> 2);
			for (int x = x0 + 1; x < x1; x++) {
				const int p00 = above[x - 1] >> 2;
				const int p01 = above[x] >> 2;
				const int p10 = own[x - 1] >> 2;
				const int p11 = own[x] >> 2;
				cell.GreyHistogram[p11]++;
				pair(p10, p11);
				pair(p01, p11);
				// Quad weight per threshold: +1 for one ink pixel, +2 for two diagonal, -1 for three. From the
				// two diagonals: a <= b <= c <= d, and the two darkest are a diagonal when one diagonal lies
				// wholly above the other.
				const int m1 = p00 < p11 ? p00 : p11;
				const int n1 = p00 < p11 ? p11 : p00;
				const int m2 = p01 < p10 ? p01 : p10;
				const int n2 = p01 < p10 ? p10 : p01;
				const int a = m1 < m2 ? m1 : m2;
				const int d = n1 < n2 ? n2 : n1;
				const int lowMiddle = m1 < m2 ? m2 : m1;
				const int highMiddle = n1 < n2 ? n1 : n2;
				const int b = lowMiddle < highMiddle ? lowMiddle : highMiddle;
				const int cc = lowMiddle < highMiddle ? highMiddle : lowMiddle;
				const int diagonal = 2 * ((b < cc) & ((m1 > n2) | (m2 > n1)));
				cell.EulerCount[cc + 1]++;
				cell.EulerCount[d + 1]--;
				cell.EulerCount[b + 1] += diagonal;
				cell.EulerCount[cc + 1] -= diagonal;
				cell.EulerCount[a + 1]--;
				cell.EulerCount[b + 1]++;
			}
		}
	}
}

void CGrayBand::FoldCounters()
{
	for (int c = 0; c < Cells.Size(); c++) {
		Cells[c].FoldCounters();
	}
}

void CGrayBand::FinishStatistics()
{
	FoldCounters();
	for (int c = 0; c < Cells.Size(); c++) {
		CGrayCell& cell = Cells[c];
		for (int t = 1; t < GrayEdgeEntries; t++) {
			cell.EdgeCount[t] += cell.EdgeCount[t - 1];
			cell.EdgeContrast[t] += cell.EdgeContrast[t - 1];
			cell.EulerCount[t] += cell.EulerCount[t - 1];
		}
		cell.EdgeCount[GrayEdgeEntries] = 0;
		cell.EdgeContrast[GrayEdgeEntries] = 0;
		cell.EulerCount[GrayEdgeEntries] = 0;
		smooth121(cell.FlatHistogram, 1, GrayLevelCount - 2);
		smooth121(cell.FlatHistogram, 1, GrayLevelCount - 2);
		SmoothEdgeProfile(cell.EdgeCount);
		SmoothEdgeProfile(cell.EdgeContrast);
		SmoothEdgeProfile(cell.EulerCount);
		for (int t = 0; t < GrayEdgeEntries; t++) {
			cell.EulerCount[t] = cell.EulerCount[t] < 0 ? -cell.EulerCount[t] : cell.EulerCount[t];
		}
	}
}

} // namespace PAVO4
