#include "Pdf417ImageReader.h"

#include "Pdf417BarReading.h"
#include "Pdf417ClusterTables.h"
#include "Pdf417ReedSolomon.h"

#include <ZObj/Memory.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

namespace Barcodes_PAVO4 {

namespace {

// Larger images are refused rather than copied into a pixel map.
const long long MaxPixels = 1LL << 22;
// Scans sample every half pixel: a tilted two-pixel module still shows as several samples.
const double SampleStep = 0.5;
const int StartModules[8] = {8, 1, 1, 1, 1, 1, 1, 3};
const int StopModules[9] = {7, 1, 1, 3, 1, 1, 1, 2, 1};
const int MaxRows = 90;
const int MaxColumns = 30;

class CPixels {
public:
	explicit CPixels(const CRLEImageData& image) : width(image.Width), height(image.LineCount)
	{
		pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
		const TRunWord* word = image.Line(0);
		for (int y = 0; y < height; y++) {
			for (; *word != RleLineEnd; word++) {
				const int start = std::max(0, RunStart(*word));
				const int end = std::min(width, RunEnd(*word));
				for (int x = start; x < end; x++)
					pixels[static_cast<size_t>(y) * width + x] = 1;
			}
			word++;
		}
	}
	bool Black(int x, int y) const
	{
		return x >= 0 && y >= 0 && x < width && y < height && pixels[static_cast<size_t>(y) * width + x] != 0;
	}
	int Width() const { return width; }
	int Height() const { return height; }

private:
	int width;
	int height;
	std::vector<unsigned char> pixels;
};

// Alternating elements of a scan, the first one black: positions and lengths in samples.
struct CElements {
	std::vector<int> Starts;
	std::vector<int> Lengths;
};

CElements elementsOf(const std::vector<unsigned char>& samples)
{
	CElements elements;
	size_t i = 0;
	while (i < samples.size() && samples[i] == 0)
		i++;
	while (i < samples.size()) {
		const size_t begin = i;
		const unsigned char color = samples[i];
		while (i < samples.size() && samples[i] == color)
			i++;
		elements.Starts.push_back(static_cast<int>(begin));
		elements.Lengths.push_back(static_cast<int>(i - begin));
	}
	return elements;
}

// The elements of one line of runs, as elementsOf gives them for the line's pixels: alternating from the
// first black run, the last white element reaching the right edge. `word` moves past the line's end.
CElements elementsOfRuns(const TRunWord*& word, int width)
{
	CElements elements;
	int blackEnd = -1;
	for (; *word != RleLineEnd; word++) {
		const int start = std::max(0, RunStart(*word));
		const int end = std::min(width, RunEnd(*word));
		if (start >= end)
			continue;
		if (blackEnd >= start) {
			// Touching runs are one element of pixels.
			blackEnd = std::max(blackEnd, end);
			elements.Lengths.back() = blackEnd - elements.Starts.back();
			continue;
		}
		if (blackEnd >= 0) {
			elements.Starts.push_back(blackEnd);
			elements.Lengths.push_back(start - blackEnd);
		}
		elements.Starts.push_back(start);
		elements.Lengths.push_back(end - start);
		blackEnd = end;
	}
	word++;
	if (blackEnd >= 0 && blackEnd < width) {
		elements.Starts.push_back(blackEnd);
		elements.Lengths.push_back(width - blackEnd);
	}
	return elements;
}

// Whether `count` elements from `first` (a bar) have the module widths `modules` (summing to `total`).
bool matches(const std::vector<int>& lengths, size_t first, const int* modules, int count, int total)
{
	if (first + count > lengths.size())
		return false;
	long long sum = 0;
	for (int k = 0; k < count; k++)
		sum += lengths[first + k];
	if (sum < total)
		return false;
	for (int k = 0; k < count; k++) {
		// Each element within 0.6 of a module of its width.
		const long long deviation = std::llabs(static_cast<long long>(lengths[first + k]) * total - modules[k] * sum);
		if (deviation * 10 > 6 * sum)
			return false;
	}
	return true;
}

// All code words of the three clusters by their element widths, for binary search.
struct CPatternKey {
	int Key;
	int Value;
	int Cluster;
	bool operator<(const CPatternKey& other) const { return Key < other.Key; }
};

const std::vector<CPatternKey>& patternKeys()
{
	// Built once for the process: on the process heap, not on the heap of the call that happens to build it
	// (which is freed when that call ends).
	static const std::vector<CPatternKey> keys = [] {
		ZObj::CMemoryManagerSwitcher processHeap(ZObj::ProcessHeap());
		std::vector<CPatternKey> result;
		for (int cluster = 0; cluster < Pdf417ClusterCount; cluster++) {
			const CBarcodeSymbolTable& table = Pdf417ClusterTables[cluster];
			for (int i = 0; i < table.Count; i++) {
				int key = 0;
				for (int k = 0; k < Pdf417SymbolElements; k++)
					key = key * 8 + table.Patterns[i].Elements[k];
				result.push_back({key, table.Patterns[i].Value, cluster});
			}
		}
		std::sort(result.begin(), result.end());
		return result;
	}();
	return keys;
}

// The code word of eight element lengths, or false.
bool lookUp(const int* lengths, int& value, int& cluster)
{
	int total = 0;
	for (int k = 0; k < Pdf417SymbolElements; k++)
		total += lengths[k];
	if (total <= 0)
		return false;
	int key = 0;
	int sum = 0;
	for (int k = 0; k < Pdf417SymbolElements; k++) {
		const int modules = (2 * lengths[k] * Pdf417SymbolModules + total) / (2 * total);
		if (modules < 1 || modules > 6)
			return false;
		sum += modules;
		key = key * 8 + modules;
	}
	if (sum != Pdf417SymbolModules)
		return false;
	const std::vector<CPatternKey>& keys = patternKeys();
	const auto found = std::lower_bound(keys.begin(), keys.end(), CPatternKey{key, 0, 0});
	if (found == keys.end() || found->Key != key)
		return false;
	value = found->Value;
	cluster = found->Cluster;
	return true;
}

// The code words of one scan along a row: entry k is the k-th symbol after the start pattern (the left
// row indicator first) as value, or -1; the cluster is the scan's majority.
struct CScan {
	double Position = 0;
	int Cluster = -1;
	std::vector<int> Values;
	// Symbols before the stop pattern, or -1 when the stop pattern was not seen.
	int StopAt = -1;
	int Row = -1;
	// Column where each symbol's first bar begins, NaN where it was not read.
	std::vector<double> Starts;
};

CScan readScan(const CPixels& pixels, double x0, double y0, double dx, double dy, double position)
{
	CScan scan;
	scan.Position = position;
	std::vector<unsigned char> samples;
	// A scan may begin outside the image (a symbol with a narrow quiet zone): it samples white until it
	// enters, and ends where it leaves.
	bool entered = false;
	for (double s = 0;; s += SampleStep) {
		const double x = x0 + s * dx;
		const double y = y0 + s * dy;
		if (x < -1 || y < -1 || x > pixels.Width() + 1 || y > pixels.Height() + 1) {
			if (entered || s > pixels.Width() + pixels.Height())
				break;
			samples.push_back(0);
			continue;
		}
		entered = true;
		samples.push_back(pixels.Black(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))) ? 1 : 0);
	}
	const CElements elements = elementsOf(samples);
	const std::vector<int>& lengths = elements.Lengths;
	// The start pattern among the first bars.
	size_t first = lengths.size();
	for (size_t i = 0; i < lengths.size() && i < 8; i += 2) {
		if (matches(lengths, i, StartModules, 8, 17)) {
			first = i;
			break;
		}
	}
	if (first == lengths.size())
		return scan;
	double width = 0;
	for (int k = 0; k < 8; k++)
		width += lengths[first + k];
	size_t element = first + 8;
	double expected = elements.Starts[first] + width;
	int clusterVotes[Pdf417ClusterCount] = {0, 0, 0};
	std::vector<int> clusters;
	int misses = 0;
	while (expected + width / 2 < samples.size() && scan.Values.size() <= MaxColumns + 2 && misses < 3) {
		// The bar that begins nearest the expected position.
		size_t best = lengths.size();
		double bestDistance = width * 0.3;
		for (size_t i = element; i < lengths.size(); i += 2) {
			if (i % 2 != 0)
				continue;
			const double distance = std::fabs(elements.Starts[i] - expected);
			if (elements.Starts[i] > expected + width)
				break;
			if (distance <= bestDistance) {
				bestDistance = distance;
				best = i;
			}
		}
		if (best == lengths.size()) {
			scan.Values.push_back(-1);
			scan.Starts.push_back(std::nan(""));
			clusters.push_back(-1);
			expected += width;
			misses++;
			continue;
		}
		if (matches(lengths, best, StopModules, 9, 18)) {
			scan.StopAt = static_cast<int>(scan.Values.size());
			break;
		}
		int value = -1;
		int cluster = -1;
		if (best + 8 <= lengths.size()) {
			double total = 0;
			for (int k = 0; k < 8; k++)
				total += lengths[best + k];
			if (std::fabs(total - width) <= width * 0.25 && lookUp(&lengths[best], value, cluster)) {
				clusterVotes[cluster]++;
				misses = 0;
				// The next symbol follows this one's measured end: the width estimate's error never adds up.
				expected = elements.Starts[best] + total;
				element = best + 8;
			} else {
				expected += width;
				misses++;
			}
		} else {
			expected += width;
			misses++;
		}
		scan.Values.push_back(value);
		scan.Starts.push_back(value >= 0 ? x0 + elements.Starts[best] * SampleStep * dx : std::nan(""));
		clusters.push_back(cluster);
	}
	const int* most = std::max_element(clusterVotes, clusterVotes + Pdf417ClusterCount);
	if (*most < 2)
		return scan;
	scan.Cluster = static_cast<int>(most - clusterVotes);
	for (size_t k = 0; k < scan.Values.size(); k++)
		if (clusters[k] != scan.Cluster)
			scan.Values[k] = -1;
	return scan;
}

// The value with the most votes (ties to the lower value), or -1.
int majority(const std::map<int, int>& votes)
{
	int best = -1;
	int count = 0;
	for (const auto& vote : votes) {
		if (vote.second > count) {
			best = vote.first;
			count = vote.second;
		}
	}
	return best;
}

// Cells that no scan read, read from the column profile of their rectangle: the rows must run straight
// along the image's lines. A run of unread cells is read as one block, and a reading counts only when it
// is a code word of the row's cluster.
void readMissingCells(const CRLEImageData& image, const std::vector<CScan>& scans, double a, double b,
					  double codeWordWidth, int rowCount, int columnCount, std::vector<std::map<int, int>>& votes)
{
	// Where each symbol begins, from the start pattern's edge, over all scans.
	std::vector<std::vector<double>> offsets(static_cast<size_t>(columnCount) + 1);
	for (const CScan& scan : scans) {
		for (size_t k = 1; k < scan.Starts.size() && k <= static_cast<size_t>(columnCount); k++)
			if (!std::isnan(scan.Starts[k]))
				offsets[k].push_back(scan.Starts[k] - (a + b * scan.Position));
	}
	std::vector<double> offset(offsets.size(), std::nan(""));
	for (size_t k = 1; k < offsets.size(); k++) {
		if (!offsets[k].empty()) {
			std::nth_element(offsets[k].begin(), offsets[k].begin() + offsets[k].size() / 2, offsets[k].end());
			offset[k] = offsets[k][offsets[k].size() / 2];
		}
	}
	for (int row = 0; row < rowCount; row++) {
		double top = 1e9;
		double bottom = -1;
		int cluster = -1;
		for (const CScan& scan : scans) {
			if (scan.Row == row) {
				top = std::min(top, scan.Position);
				bottom = std::max(bottom, scan.Position);
				cluster = scan.Cluster;
			}
		}
		if (cluster < 0 || std::fabs(b) * (bottom - top + 1) >= 1)
			continue;
		const double edge = a + b * (top + bottom) / 2;
		std::vector<CPDF417BarEntry> entries(static_cast<size_t>(columnCount));
		bool missing = false;
		for (int c = 0; c < columnCount; c++) {
			CPDF417BarEntry& entry = entries[c];
			const bool known = !votes[static_cast<size_t>(row) * columnCount + c].empty();
			// Data column c follows the start pattern and the left row indicator.
			const double left = std::isnan(offset[c + 1]) ? edge + (c + 2) * codeWordWidth : edge + offset[c + 1];
			entry.Rect = CRect(static_cast<int>(std::lround(left)), static_cast<int>(top),
							   static_cast<int>(std::lround(left + codeWordWidth)), static_cast<int>(bottom) + 1);
			entry.HasReading[0] = known;
			missing = missing || !known;
		}
		if (!missing)
			continue;
		ReadMissingPdf417Entries(image, entries, 0);
		for (int c = 0; c < columnCount; c++) {
			std::map<int, int>& cell = votes[static_cast<size_t>(row) * columnCount + c];
			const std::vector<int>& widths = entries[c].Reading[0].Widths;
			int value = -1;
			int found = -1;
			if (cell.empty() && entries[c].HasReading[0] && widths.size() == Pdf417SymbolElements &&
				lookUp(widths.data(), value, found) && found == cluster)
				cell[value]++;
		}
	}
}

} // namespace

bool CPDF417ImageReader::ReadCodeWordMatrix(const CRLEImageData& image, CPDF417CodeWordMatrix& matrix)
{
	matrix = CPDF417CodeWordMatrix();
	if (!image.IsValid() || image.Width <= 0 || image.LineCount <= 0 ||
		static_cast<long long>(image.Width) * image.LineCount > MaxPixels)
		return false;
	// The start pattern's left edge on every line that shows it, read from the runs: most images hold no
	// stacked symbol and are refused here, before any pixel map is made.
	std::vector<std::pair<double, double>> edge;
	double patternWidth = 0;
	const TRunWord* word = image.Line(0);
	for (int y = 0; y < image.LineCount; y++) {
		const CElements elements = elementsOfRuns(word, image.Width);
		for (size_t i = 0; i + 8 <= elements.Lengths.size(); i += 2) {
			if (matches(elements.Lengths, i, StartModules, 8, 17)) {
				edge.emplace_back(y, elements.Starts[i]);
				for (int k = 0; k < 8; k++)
					patternWidth += elements.Lengths[i + k];
				break;
			}
		}
	}
	if (edge.size() < 3)
		return false;
	const CPixels pixels(image);
	patternWidth /= static_cast<double>(edge.size());
	// The edge as x = a + b y, fitted twice: the second fit leaves out lines more than a module off.
	double a = 0;
	double b = 0;
	std::vector<std::pair<double, double>> points = edge;
	for (int pass = 0; pass < 2; pass++) {
		double sy = 0, sx = 0, syy = 0, sxy = 0;
		const double n = static_cast<double>(points.size());
		for (const auto& p : points) {
			sy += p.first;
			sx += p.second;
			syy += p.first * p.first;
			sxy += p.first * p.second;
		}
		const double d = n * syy - sy * sy;
		if (n < 3 || d <= 0)
			return false;
		b = (n * sxy - sy * sx) / d;
		a = (sx - b * sy) / n;
		std::vector<std::pair<double, double>> kept;
		for (const auto& p : edge)
			if (std::fabs(p.second - (a + b * p.first)) <= patternWidth / 17 + 1)
				kept.push_back(p);
		points.swap(kept);
	}
	if (points.size() < 3 || std::fabs(b) > 1)
		return false;
	const double top = points.front().first;
	const double bottom = points.back().first;

	// Scans along the rows, one per line of the start pattern, starting two modules left of it.
	const double norm = std::sqrt(1 + b * b);
	const double dx = 1 / norm;
	const double dy = -b / norm;
	const double back = 2 * patternWidth / 17;
	std::vector<CScan> scans;
	for (double y = top; y <= bottom; y += 1) {
		const double x = a + b * y;
		CScan scan = readScan(pixels, x - back * dx, y - back * dy, dx, dy, y);
		if (scan.Cluster >= 0)
			scans.push_back(std::move(scan));
	}

	// The dimensions from the indicators: the left indicator's low part names the rows (cluster 0), the
	// level and the rows' remainder (cluster 3), the columns (cluster 6); the right indicator carries
	// what the left one carries in the cluster before.
	std::map<int, int> rowsHigh, rowsLow, levels, columns;
	auto voteIndicator = [&](int value, int kind) {
		const int low = value % 30;
		switch (kind) {
		case 0:
			rowsHigh[low]++;
			break;
		case 1:
			levels[low / 3]++;
			rowsLow[low % 3]++;
			break;
		default:
			columns[low + 1]++;
			break;
		}
	};
	for (const CScan& scan : scans) {
		if (!scan.Values.empty() && scan.Values[0] >= 0)
			voteIndicator(scan.Values[0], scan.Cluster);
		if (scan.StopAt >= 2)
			columns[scan.StopAt - 2]++;
	}
	const int columnCount = majority(columns);
	if (columnCount < 1 || columnCount > MaxColumns)
		return false;
	for (const CScan& scan : scans) {
		if (scan.Values.size() > static_cast<size_t>(columnCount + 1) && scan.Values[columnCount + 1] >= 0)
			voteIndicator(scan.Values[columnCount + 1], (scan.Cluster + 2) % 3);
	}
	const int high = majority(rowsHigh);
	const int low = majority(rowsLow);
	const int level = majority(levels);
	if (high < 0 || low < 0 || level < 0 || level > 8)
		return false;
	const int rowCount = 3 * high + low + 1;
	if (rowCount < 3 || rowCount > MaxRows || rowCount * columnCount > MaxCodeWords)
		return false;

	// Row numbers: from an indicator where one was read, else from the nearest scan of the same cluster.
	for (CScan& scan : scans) {
		std::map<int, int> rows;
		if (!scan.Values.empty() && scan.Values[0] >= 0)
			rows[3 * (scan.Values[0] / 30) + scan.Cluster]++;
		if (scan.Values.size() > static_cast<size_t>(columnCount + 1) && scan.Values[columnCount + 1] >= 0)
			rows[3 * (scan.Values[columnCount + 1] / 30) + scan.Cluster]++;
		const int row = majority(rows);
		if (row >= 0 && row < rowCount)
			scan.Row = row;
	}
	// Consecutive scans of one cluster without a gap cross one row: they share its number.
	for (size_t begin = 0; begin < scans.size();) {
		size_t end = begin + 1;
		while (end < scans.size() && scans[end].Cluster == scans[begin].Cluster &&
			   scans[end].Position - scans[end - 1].Position <= 3)
			end++;
		std::map<int, int> rows;
		for (size_t i = begin; i < end; i++)
			if (scans[i].Row >= 0)
				rows[scans[i].Row]++;
		const int row = majority(rows);
		for (size_t i = begin; i < end; i++)
			scans[i].Row = row;
		begin = end;
	}

	std::vector<std::map<int, int>> votes(static_cast<size_t>(rowCount) * columnCount);
	for (const CScan& scan : scans) {
		if (scan.Row < 0)
			continue;
		for (int c = 0; c < columnCount && c + 1 < static_cast<int>(scan.Values.size()); c++)
			if (scan.Values[c + 1] >= 0)
				votes[static_cast<size_t>(scan.Row) * columnCount + c][scan.Values[c + 1]]++;
	}
	readMissingCells(image, scans, a, b, patternWidth, rowCount, columnCount, votes);
	matrix.RowCount = rowCount;
	matrix.DataColumns = columnCount;
	matrix.ErrorCorrectionLevel = level;
	for (const std::map<int, int>& cell : votes) {
		const int value = majority(cell);
		matrix.CodeWords.Add(value >= 0 ? value : ErasedCodeWord);
	}
	return true;
}

bool CPDF417ImageReader::ReadUpright(const CRLEImageData& image, int codePage, bool convertBytesWithCodePage,
									 IPDF417LetterWriter& letters, CPDF417LetterSpans& spans)
{
	CPDF417CodeWordMatrix matrix;
	if (!ReadCodeWordMatrix(image, matrix))
		return false;
	CBarcodePDF417Recognizer recognizer(matrix, codePage, convertBytesWithCodePage);
	// Only a matrix that corrects is decoded, so nothing is written for an image without a symbol.
	return recognizer.ReadCodeWords() && recognizer.DecodeCodeWords(letters, spans, codePage);
}

bool CPDF417ImageReader::Read(const CRLEImageHolder& image, int codePage, bool convertBytesWithCodePage,
							  IPDF417LetterWriter& letters, CPDF417LetterSpans& spans, int& orientation)
{
	orientation = 0;
	if (image.IsNull() || !image->IsValid())
		return false;
	for (int turn = 1; turn <= 4; turn++) {
		CRLEImageHolder turned = image;
		if (turn == 2)
			CRLEImageData::Rotate180(turned);
		else if (turn == 3)
			CRLEImageData::RotateCounterClockwise(turned);
		else if (turn == 4)
			CRLEImageData::RotateClockwise(turned);
		CPDF417CodeWordMatrix matrix;
		if (!ReadCodeWordMatrix(*turned, matrix))
			continue;
		CBarcodePDF417Recognizer recognizer(matrix, codePage, convertBytesWithCodePage);
		if (!recognizer.ReadCodeWords())
			continue;
		// A matrix that corrects is this orientation's symbol; its decoding is the answer.
		orientation = turn;
		return recognizer.DecodeCodeWords(letters, spans, codePage);
	}
	return false;
}

} // namespace Barcodes_PAVO4
