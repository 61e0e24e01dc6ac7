#include "MappingMatrixFiller.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

// A module is dark when this share of its inner part is black.
const double DarkShare = 0.6;
// No border follows the last run of a line: its "next run" lies this far away.
const int NoNextRun = 32767;

[[noreturn]] void fillerError(const wchar_t* what, int code = 0)
{
	ZOBJ_INTERNAL_ERROR_TEXT(what, code);
}

int roundHalfAway(double value)
{
	return static_cast<int>(std::lround(value));
}

// Offers the edge at x of line y to the nearest border; an accepted edge moves the cursor past it.
void offerEdge(CBorderLines& lines, int& cursor, int y, int x, int otherSide, int moduleSize)
{
	const int index = CMappingMatrixFiller::FindNearestLine(lines, cursor, x);
	CBorderLine& line = lines[static_cast<size_t>(index)];
	const int last = line.LastOffset();
	// The run's other end is nearer the border: this edge belongs to the next one.
	if (std::abs(last - otherSide) < std::abs(last - x)) {
		return;
	}
	if (std::abs(last - x) <= std::max(moduleSize / 3, 1) ||
		std::abs(x - line.FirstOffset()) <= std::max(moduleSize / 2, 1)) {
		line.AddEdgePoint(y, x);
		cursor = index + 1;
	}
}

} // namespace

CBorderLine::CBorderLine(int tolerance, int offset) : tolerance(tolerance), pendingSum(0)
{
	confirmed.emplace_back(0, offset);
}

int CBorderLine::OffsetAt(int position) const
{
	const auto found = std::lower_bound(confirmed.begin(), confirmed.end(), position,
										[](const std::pair<int, int>& point, int p) { return point.first < p; });
	return found == confirmed.end() ? confirmed.back().second : found->second;
}

int CBorderLine::MinOffset() const
{
	int result = confirmed.front().second;
	for (const auto& point : confirmed) {
		result = std::min(result, point.second);
	}
	return result;
}

int CBorderLine::MaxOffset() const
{
	int result = confirmed.front().second;
	for (const auto& point : confirmed) {
		result = std::max(result, point.second);
	}
	return result;
}

void CBorderLine::AddEdgePoint(int position, int offset)
{
	if (!pending.empty() && position - pending.back().first > tolerance) {
		pending.clear();
		pendingSum = 0;
	}
	pending.emplace_back(position, offset);
	pendingSum += offset;
	if (static_cast<int>(pending.size()) >= 2 * tolerance / 3) {
		const int mean = pendingSum / static_cast<int>(pending.size());
		if (std::abs(mean - LastOffset()) < tolerance / 2) {
			confirmed.emplace_back(position, mean);
			pending.clear();
			pendingSum = 0;
		}
	}
}

void CBorderLine::Mirror(int extent)
{
	std::reverse(confirmed.begin(), confirmed.end());
	for (auto& point : confirmed) {
		point.first = extent - point.first;
	}
}

CMappingMatrixFiller::CMappingMatrixFiller(const CRLEImageData& image, const CRect& rect)
	: image(CRLEImageData::CopyRect(image, rect))
{
	// Each mapping row reads its lines directly, without walking the lines above it.
	const TRunWord* line = this->image->Runs();
	const TRunWord* end = this->image->Runs() + this->image->RunWords;
	lineIndex.reserve(static_cast<size_t>(this->image->LineCount));
	for (int y = 0; y < this->image->LineCount; y++) {
		lineIndex.push_back(line);
		line = SkipRleLines(line, end, 1);
	}
}

std::vector<int> CMappingMatrixFiller::FindInitialBorders(const CRLEImageData& image, int startLine, int moduleSize,
														  int direction)
{
	const int m = moduleSize;
	const int n = std::max(std::min(m <= 3 ? m : 3 * m / 4, image.LineCount - startLine), 0);
	const int width = image.Width;
	// Black pixels of every column over the n lines, as prefix sums so that windows are two lookups.
	std::vector<int> changes(static_cast<size_t>(width) + 1, 0);
	const TRunWord* word = n > 0 ? image.Line(startLine) : nullptr;
	for (int i = 0; i < n; i++, word++) {
		for (; *word != RleLineEnd; word++) {
			changes[static_cast<size_t>(RunStart(*word))]++;
			changes[static_cast<size_t>(RunEnd(*word))]--;
		}
	}
	std::vector<int> prefix(static_cast<size_t>(width) + 1, 0);
	int count = 0;
	for (int x = 0; x < width; x++) {
		count += changes[static_cast<size_t>(x)];
		prefix[static_cast<size_t>(x) + 1] = prefix[static_cast<size_t>(x)] + count;
	}
	const int outsideLeft = direction == 1 ? n : 0;
	const int outsideRight = direction == 1 ? 0 : n;
	// Black of the columns [a, b), columns outside the image counted as the direction says.
	auto black = [&](int a, int b) {
		int sum = 0;
		if (a < 0) {
			sum += outsideLeft * (std::min(b, 0) - a);
			a = 0;
		}
		if (b > width) {
			sum += outsideRight * (b - std::max(a, width));
			b = width;
		}
		if (a < b) {
			sum += prefix[static_cast<size_t>(b)] - prefix[static_cast<size_t>(a)];
		}
		return sum;
	};
	const int w = std::min(n, 2);
	// With one or two lines a window never exceeds w per line: the threshold must stay below that.
	const int t = std::min(n > 5 ? n / 3 : w, std::max(n - 1, 0));
	std::vector<int> borders;
	bool expectRising = direction == 0;
	bool lastRising = !expectRising;
	for (int x = 0; x <= width;) {
		const int after = black(x, x + w);
		const int before = black(x - w, x);
		const bool rising = before < after;
		if (std::abs(after - before) > t * w && rising == expectRising &&
			(borders.empty() || x - borders.back() >= m / 2)) {
			borders.push_back(x);
			lastRising = rising;
			expectRising = !expectRising;
			x += std::max(w, 1);
		} else {
			x++;
		}
	}
	if (borders.size() < 2 || borders.front() > 3 * m / 2) {
		borders.insert(borders.begin(), 0);
	}
	const bool closedAtEnd = borders.size() >= 2 && borders.back() >= width - 3 * m / 2 &&
							 lastRising == (direction == 0) && !borders.empty();
	if (!closedAtEnd) {
		borders.push_back(width);
	}
	return borders;
}

double CMappingMatrixFiller::GetTypicalPitch(const std::vector<int>& borders)
{
	if (borders.size() < 2) {
		fillerError(L"a pitch needs two borders");
	}
	std::vector<int> gaps;
	for (size_t i = 1; i < borders.size(); i++) {
		gaps.push_back(borders[i] - borders[i - 1]);
	}
	std::vector<int> sorted = gaps;
	std::sort(sorted.begin(), sorted.end());
	const double median = sorted[sorted.size() / 2];
	double sum = 0;
	int count = 0;
	for (int gap : gaps) {
		if (gap >= median / 2 && gap <= 3 * median / 2) {
			sum += gap;
			count++;
		}
	}
	return count == 0 ? median : sum / count;
}

void CMappingMatrixFiller::RegularizeBorders(std::vector<int>& borders, double pitch)
{
	if (pitch < 0) {
		fillerError(L"negative pitch");
	}
	const int limit = static_cast<int>(std::floor(1.8 * pitch));
	// Gap i lies between borders i - 1 and i; they are examined from the right end.
	int i = static_cast<int>(borders.size()) - 1;
	while (i >= 1) {
		int d = i - 1;
		int e = i;
		if (borders[static_cast<size_t>(e)] - borders[static_cast<size_t>(d)] <= limit) {
			i--;
			continue;
		}
		// Borders crowded against the gap are as doubtful as the gap itself.
		if (e + 1 < static_cast<int>(borders.size()) &&
			borders[static_cast<size_t>(e) + 1] - borders[static_cast<size_t>(e)] < 2 * pitch) {
			borders.erase(borders.begin() + e);
		}
		if (d >= 1 && borders[static_cast<size_t>(d)] - borders[static_cast<size_t>(d) - 1] < 2 * pitch) {
			borders.erase(borders.begin() + d);
			d--;
			e--;
		}
		const int a = borders[static_cast<size_t>(d)];
		const int z = borders[static_cast<size_t>(e)];
		const int k = pitch > 0 ? roundHalfAway((z - a) / pitch) : 0;
		for (int part = k - 1; part >= 1; part--) {
			borders.insert(borders.begin() + e, roundHalfAway(z - part * static_cast<double>(z - a) / k));
			e++;
		}
		// Go on left of the span.
		i = d;
	}
}

void CMappingMatrixFiller::FindBorderLines(const CRLEImageData& image, CBorderLines& lines, int moduleSize,
										   int direction, TTrackBand band)
{
	if (!lines.empty()) {
		fillerError(L"border list not empty");
	}
	const int m = moduleSize;
	// A turned symbol may begin with a sliver of the clock track; the borders are read from the first
	// line that holds nearly as much of the track as the fullest of the first module's lines.
	std::vector<int> black(static_cast<size_t>(std::min(m, image.LineCount)), 0);
	const TRunWord* line = image.Runs();
	for (size_t y = 0; y < black.size(); y++, line++) {
		for (; *line != RleLineEnd; line++) {
			black[y] += RunEnd(*line) - RunStart(*line);
		}
	}
	const int fullest = black.empty() ? 0 : *std::max_element(black.begin(), black.end());
	std::vector<int> offsets;
	if (band == TB_FirstFull) {
		int startLine = 0;
		while (startLine < static_cast<int>(black.size()) && 5 * black[static_cast<size_t>(startLine)] < 4 * fullest) {
			startLine++;
		}
		offsets = FindInitialBorders(image, startLine, m, direction);
	} else {
		// A slightly turned track crosses the first lines: each band sees a part of it, and the band that sees
		// the most of it leaves the fewest borders to be guessed.
		for (int y = 0; y < static_cast<int>(black.size()); y++) {
			if (2 * black[static_cast<size_t>(y)] >= fullest) {
				std::vector<int> found = FindInitialBorders(image, y, m, direction);
				if (found.size() > offsets.size()) {
					offsets.swap(found);
				}
			}
		}
	}
	const double p = GetTypicalPitch(offsets);
	RegularizeBorders(offsets, p < 2 * m ? p : m);
	for (int x : offsets) {
		lines.emplace_back(m, x);
	}
	const int half = m / 2;
	const TRunWord* word = image.Runs();
	for (int y = 0; y < image.LineCount; y++, word++) {
		int cursor = 0;
		int previousEnd = 0;
		for (bool first = true; *word != RleLineEnd; word++, first = false) {
			const int s = RunStart(*word);
			const int e = RunEnd(*word);
			const bool last = word[1] == RleLineEnd;
			const int nextStart = last ? NoNextRun : RunStart(word[1]);
			if (e - s >= half) {
				if (first || s - previousEnd >= half) {
					offerEdge(lines, cursor, y, s, e, m);
				}
				if (last || nextStart - e >= half) {
					offerEdge(lines, cursor, y, e, nextStart, m);
				}
			}
			previousEnd = e;
		}
	}
}

// The border nearest to x at or around the cursor, which moves right over borders that lie left of x.
int CMappingMatrixFiller::FindNearestLine(const CBorderLines& lines, int& cursor, int x)
{
	const int count = static_cast<int>(lines.size());
	while (cursor < count && lines[static_cast<size_t>(cursor)].LastOffset() < x) {
		cursor++;
	}
	if (cursor == 0) {
		return 0;
	}
	if (cursor >= count) {
		cursor = count - 1;
		return cursor;
	}
	const CBorderLine& left = lines[static_cast<size_t>(cursor - 1)];
	const CBorderLine& right = lines[static_cast<size_t>(cursor)];
	const int dl = x - left.LastOffset();
	const int dr = right.LastOffset() - x;
	const int spacing = right.FirstOffset() - left.FirstOffset();
	const int near = std::max(spacing / 3, 1) + 1;
	const bool farFromBefore =
		cursor - 1 == 0 || x > lines[static_cast<size_t>(cursor - 2)].LastOffset() + 3 * spacing / 2;
	if (dl >= std::min(dr, near) && (dr < std::min(dl, near) || (dr <= dl && farFromBefore))) {
		return cursor;
	}
	return cursor - 1;
}

std::vector<int> CMappingMatrixFiller::FindMatchingSizes(int rowBorders, int columnBorders)
{
	std::vector<int> matches;
	for (int index = 0; index < DataMatrixSizeCount; index++) {
		const TDataMatrixSymbolAttributes& size = GetDataMatrixSymbolAttributes(index);
		if (size.SymbolRows + 1 == rowBorders && size.SymbolColumns + 1 == columnBorders) {
			matches.push_back(index);
		}
	}
	return matches;
}

std::unique_ptr<CDataMatrixModulePlacement> CMappingMatrixFiller::CreatePlacement(int moduleSize) const
{
	std::unique_ptr<CDataMatrixModulePlacement> placement = CreatePlacementFor(moduleSize, TB_FirstFull);
	// Modules of a fractional width (2.4 pixels) give clock-track runs of both neighbouring lengths, and
	// the longer one is measured; the borders are then read over lines of the next module row and
	// counted wrong. One pixel less keeps the reading inside the track.
	if (!placement && moduleSize > 2) {
		placement = CreatePlacementFor(moduleSize - 1, TB_FirstFull);
	}
	// A symbol the preparer left turned by a fraction of a degree: its track runs out of the first band
	// lines, and the borders guessed over the gap miss the count by one.
	if (!placement) {
		placement = CreatePlacementFor(moduleSize, TB_MostEdges);
	}
	return placement;
}

std::unique_ptr<CDataMatrixModulePlacement> CMappingMatrixFiller::CreatePlacementFor(int moduleSize,
																					 TTrackBand band) const
{
	if (image.IsNull() || moduleSize < 1) {
		return nullptr;
	}
	// Column borders from the top clock track.
	CBorderLines columns;
	FindBorderLines(*image, columns, moduleSize, 0, band);
	// Row borders from the right clock track, read top to bottom as the first lines of a turned copy.
	CRLEImageHolder turned = image;
	CRLEImageData::MirrorHorizontally(turned);
	turned = CRLEImageData::Transpose(*turned);
	CBorderLines rows;
	FindBorderLines(*turned, rows, moduleSize, 1, band);
	for (CBorderLine& row : rows) {
		row.Mirror(turned->LineCount);
	}
	const std::vector<int> matches = FindMatchingSizes(static_cast<int>(rows.size()), static_cast<int>(columns.size()));
	if (matches.size() > 1) {
		fillerError(L"two symbol sizes match the borders", matches[1]);
	}
	// The odd sizes of the older symbols have no blocks: recognised, never decoded.
	if (matches.empty() || GetDataMatrixSymbolAttributes(matches[0]).Blocks == 0) {
		return nullptr;
	}
	const int index = matches[0];
	std::unique_ptr<CDataMatrixModulePlacement> placement(
		new CDataMatrixModulePlacement(GetDataMatrixSymbolAttributes(index)));
	FillModules(rows, columns, *placement);
	return placement;
}

void CMappingMatrixFiller::FillModules(const CBorderLines& rows, const CBorderLines& columns,
									   CDataMatrixModulePlacement& placement) const
{
	const TDataMatrixSymbolAttributes& size = placement.Attributes();
	const int mappingRows = size.MappingRows();
	const int mappingColumns = size.MappingColumns();
	std::vector<double> darkness(static_cast<size_t>(mappingRows) * mappingColumns, 0.0);
	// Border k of the column borders of every mapping column: border 0 is the left edge, the band after it
	// the finder; two more between data regions.
	std::vector<int> columnBorder(static_cast<size_t>(mappingColumns));
	for (int c = 0, k = 1; c < mappingColumns; c++, k++) {
		if (c > 0 && c % size.RegionColumns == 0) {
			k += 2;
		}
		columnBorder[static_cast<size_t>(c)] = k;
	}
	// Row borders the same way; border 0 is the top edge, the band below it the top clock track, and
	// measuring stops before the bottom finder row.
	const int rowCount = static_cast<int>(rows.size());
	for (int r = 0, k = 1; rowCount > 3 && r < mappingRows && k < rowCount - 2; r++, k++) {
		if (r > 0 && r % size.RegionRows == 0) {
			k += 2;
			if (k >= rowCount - 2) {
				break;
			}
		}
		SampleModuleRow(rows[static_cast<size_t>(k)], rows[static_cast<size_t>(k) + 1], columns, columnBorder,
						&darkness[static_cast<size_t>(r) * mappingColumns]);
	}
	for (int r = 0; r < mappingRows; r++) {
		for (int c = 0; c < mappingColumns; c++) {
			placement.SetModule(r, c, darkness[static_cast<size_t>(r) * mappingColumns + c] >= DarkShare ? 1 : 0);
		}
	}
}

void CMappingMatrixFiller::SampleModuleRow(const CBorderLine& topBorder, const CBorderLine& bottomBorder,
										   const CBorderLines& columns, const std::vector<int>& columnBorder,
										   double* darkness) const
{
	const int columnCount = static_cast<int>(columns.size());
	const int mappingColumns = static_cast<int>(columnBorder.size());
	const int firstLine = std::max(topBorder.MinOffset(), 0);
	const int lastLine = std::min(bottomBorder.MaxOffset(), image->LineCount - 1);
	for (int i = firstLine; i <= lastLine; i++) {
		const TRunWord* run = lineIndex[static_cast<size_t>(i)];
		for (int c = 0; c < mappingColumns; c++) {
			const int j = columnBorder[static_cast<size_t>(c)];
			if (j + 1 >= columnCount) {
				break;
			}
			const int f = columns[static_cast<size_t>(j)].OffsetAt(i);
			const int g = columns[static_cast<size_t>(j) + 1].OffsetAt(i);
			const int top = std::max(topBorder.OffsetAt(f), topBorder.OffsetAt(g));
			const int bottom = std::min(bottomBorder.OffsetAt(f), bottomBorder.OffsetAt(g));
			// The module's inner part: a quarter of its height and width kept off each border.
			int v = std::max((bottom - top) / 4, 1);
			if (2 * v >= bottom - top) {
				v = 0;
			}
			int h = std::max((g - f) / 4, 1);
			if (2 * h >= g - f) {
				h = 0;
			}
			if (i < top + v || i > bottom - v || g - h <= f + h) {
				continue;
			}
			const int from = f + h;
			const int to = g - h;
			// Runs ending before this module cannot reach the next one either.
			while (*run != RleLineEnd && RunEnd(*run) <= from) {
				run++;
			}
			int blackPixels = 0;
			for (const TRunWord* w = run; *w != RleLineEnd && RunStart(*w) < to; w++) {
				blackPixels += std::min(RunEnd(*w), to) - std::max(RunStart(*w), from);
			}
			const int lines = (bottom - v) - (top + v);
			const double weight = lines == 0 ? 1.0 : 1.0 / lines;
			darkness[c] += weight * blackPixels / (to - from);
		}
	}
}

} // namespace Barcodes_PAVO4
