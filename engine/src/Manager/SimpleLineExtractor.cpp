#include "SimpleLineExtractor.h"

#include <ZeltObjects/Src/EngineMessages.h>
#include <ZREmbed/Rle/RleProjection.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Column profiles of dense-band tests up to this width live on the stack.
const int DenseBandInlineColumns = 512;
// A minimum over no rows.
const int NoRows = 32767;
// Score of a candidate whose density is 0 (possible after a merge without recomputation).
const int EmptyDensityPenalty = INT_MAX / 4;

int Median3(int a, int b, int c)
{
	return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

int Density(int runSum, int height)
{
	return height > 0 ? runSum / height : 0;
}

} // namespace

bool IsDenseBand(const PAVO4::CRleImage& image, int width, int first, int end)
{
	if (width <= 0) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Band width is zero.");
	}
	const int height = image.IsNull() ? 0 : image.Height();
	const int from = std::max(first, 0);
	const int to = std::min(end, height);
	if (from >= to) {
		return false;
	}
	const PAVO4::TRleRun* row = image.Rows();
	for (int r = 0; r < from; r++) {
		row = PAVO4::RleNextRow(row);
	}
	// The vertical runs of each column in the band; bands of common widths need no allocation.
	ZObj::CFastArray<uint16_t, DenseBandInlineColumns> profile;
	profile.SetSize(width + 1);
	profile[width] = 0;
	PAVO4::RleLineToProjection(row, profile.GetPtr(), width, to - from);
	int64_t verticalRuns = 0;
	for (int x = 0; x < width; x++) {
		verticalRuns += profile[x];
	}
	return verticalRuns >= 3LL * width;
}

CSimpleLineExtractor::CSimpleLineExtractor(const PAVO4::CRleImage& image)
	: image(image), height(image.IsNull() ? 0 : image.Height()), width(image.IsNull() ? 0 : image.Width())
{}

bool CSimpleLineExtractor::Extract()
{
	lines.DeleteAll();
	if (height <= 0 || width <= 0) {
		return false;
	}
	buildProfile();
	cutLines();
	cleanUp();
	if (lines.Size() > 1) {
		keepBestLine();
	}
	return lines.Size() == 1;
}

int CSimpleLineExtractor::GetLineBottom() const
{
	ZOBJ_ASSERT(!lines.IsEmpty());
	return lines[0].Bottom;
}

int CSimpleLineExtractor::GetLineHeight() const
{
	ZOBJ_ASSERT(!lines.IsEmpty());
	return lines[0].Height();
}

void CSimpleLineExtractor::buildProfile()
{
	ZObj::CFastArray<int, 128> rawRuns;
	profile.SetSize(height);
	rawRuns.SetSize(height);
	const PAVO4::TRleRun* row = image.Rows();
	for (int r = 0; r < height; r++, row = PAVO4::RleNextRow(row)) {
		int count = 0;
		int pixels = 0;
		for (const PAVO4::TRleRun* run = row; !PAVO4::IsRleTerminator(*run); run++) {
			count++;
			pixels += run->End - run->Start;
		}
		rawRuns[r] = count;
		profile[r].Black = static_cast<int16_t>(std::min(pixels, 32767));
	}
	for (int r = 0; r < height; r++) {
		const int smoothed = Median3(rawRuns[r > 0 ? r - 1 : r], rawRuns[r], rawRuns[r + 1 < height ? r + 1 : r]);
		profile[r].Runs = static_cast<int16_t>(std::min(smoothed, 32767));
	}
}

// Cuts the profile at valleys of at most 80 % of the running peak where the profile rises again.
void CSimpleLineExtractor::cutLines()
{
	int start = 0;
	while (start < height) {
		int peak = 0;
		int threshold = 0;
		int peakRow = start;
		int cut = -1;
		for (int r = start; r < height; r++) {
			if (runs(r) > peak) {
				peak = runs(r);
				threshold = peak * 80 / 100;
				peakRow = r;
			} else if (r < height - 1 && peak > 0 && runs(r) <= threshold && runs(r) < runs(r + 1)) {
				cut = r;
				break;
			}
		}
		if (cut < 0) {
			if (peak > 0) {
				lines.Add(makeLine(start, height, peak, peakRow));
			}
			break;
		}
		lines.Add(makeLine(start, cut, peak, peakRow));
		start = cut;
	}
}

CSimpleLineExtractor::CLine CSimpleLineExtractor::makeLine(int start, int end, int peak, int peakRow) const
{
	CLine line{};
	line.SearchStart = start;
	line.SearchEnd = end;
	line.Peak = peak;
	line.PeakRow = peakRow;
	line.Top = start;
	line.Bottom = end;
	recomputeBand(line);
	line.RunSum = 0;
	line.BlackMax = 0;
	for (int r = line.Top; r < line.Bottom; r++) {
		line.RunSum += runs(r);
		line.BlackMax = std::max(line.BlackMax, black(r));
	}
	return line;
}

// The band around the peak row within [Top, Bottom): down to the first row under `low`, trimmed of weak
// last rows, and up while the rows above stay over `high`.
void CSimpleLineExtractor::recomputeBand(CLine& line) const
{
	const int a = line.Top;
	const int b = line.Bottom;
	const int c = line.Peak;
	const int d = line.PeakRow;
	const int low = std::max(1, std::min((c - 3) / 2, c / 4));
	int end = b;
	for (int r = d + 1; r < b; r++) {
		if (runs(r) < low) {
			end = r;
			break;
		}
	}
	while (end > a + 1 && runs(end - 1) < c * 40 / 100) {
		end--;
	}
	const int high = std::max(0, std::min((c - 3) / 2, c * 40 / 100));
	int top = d;
	while (top > a && runs(top - 1) > high) {
		top--;
	}
	line.Top = top;
	line.Bottom = end;
}

void CSimpleLineExtractor::cleanUp()
{
	// 1. Merge pieces of one line until nothing merges.
	while (mergeAdjacent()) {
	}
	// 2. Multi-line texture.
	for (int i = 0; i < lines.Size() && lines.Size() > 1;) {
		if (IsDenseBand(image, width, lines[i].Top, lines[i].Bottom)) {
			lines.DeleteAt(i);
		} else {
			i++;
		}
	}
	// 3. Borders and minor candidates.
	dropBorderLines();
	// 4. Extended bands.
	for (int i = 0; i < lines.Size(); i++) {
		CLine& line = lines[i];
		const int h = line.Height();
		line.SearchStart = std::max(i > 0 ? lines[i - 1].Bottom : 0, line.Top - h);
		line.SearchEnd = std::min(line.Bottom + (h * 70 + 50) / 100, i + 1 < lines.Size() ? lines[i + 1].Top : height);
	}
	// 5. Too short to be a line.
	const int minimumHeight = std::max(8, height / 10);
	for (int i = 0; i < lines.Size() && lines.Size() > 1;) {
		if (lines[i].Height() < minimumHeight) {
			lines.DeleteAt(i);
		} else {
			i++;
		}
	}
}

bool CSimpleLineExtractor::mergeAdjacent()
{
	bool merged = false;
	for (int i = 0; i + 1 < lines.Size(); i++) {
		const CLine& a = lines[i];
		const CLine& b = lines[i + 1];
		const int gap = b.Top - a.Bottom;
		const int m = std::max(a.Height(), b.Height());
		const int smallerPeak = std::min(a.Peak, b.Peak);
		const int smallerBlack = std::min(a.BlackMax, b.BlackMax);
		// 1. Close pieces with a shallow valley between their peaks (a descender gap).
		if (gap <= (m * 10 + 50) / 100) {
			int valley = NoRows;
			for (int r = a.PeakRow; r < b.PeakRow; r++) {
				valley = std::min(valley, runs(r));
			}
			int thinnest = NoRows;
			for (int r = std::max(a.Bottom, 0); r <= b.Top && r < height; r++) {
				thinnest = std::min(thinnest, black(r));
			}
			if (valley >= smallerPeak / 2 || (valley >= smallerPeak * 30 / 100 && thinnest >= smallerBlack / 2)) {
				mergeLines(i, i + 1, true);
				merged = true;
				continue;
			}
		}
		// 2. A small mark just above a real line (an i-dot or an accent).
		if (b.Height() >= b.Top - a.Top && b.Height() / 2 >= gap && a.Peak * 2 < b.Peak && a.RunSum * 5 < b.RunSum &&
			a.BlackMax * 5 < width) {
			mergeLines(i, i + 1, true);
			merged = true;
			continue;
		}
		// 3. A long horizontal stroke joining two halves of similar weight.
		if (m / 2 >= gap && smallerBlack >= std::max(a.BlackMax, b.BlackMax) / 2) {
			bool stroke = false;
			for (int r = a.Bottom; r < b.Top && !stroke; r++) {
				stroke = black(r) > smallerBlack && runs(r) < smallerPeak / 10;
			}
			if (stroke) {
				mergeLines(i, i + 1, false);
				merged = true;
			}
		}
	}
	return merged;
}

void CSimpleLineExtractor::mergeLines(int a, int b, bool recompute)
{
	CLine& target = lines[a];
	const CLine source = lines[b];
	target.Top = std::min(target.Top, source.Top);
	target.SearchStart = std::min(target.SearchStart, source.SearchStart);
	target.Bottom = std::max(target.Bottom, source.Bottom);
	target.SearchEnd = std::max(target.SearchEnd, source.SearchEnd);
	target.BlackMax = std::max(target.BlackMax, source.BlackMax);
	if (source.Peak > target.Peak) {
		target.Peak = source.Peak;
		target.PeakRow = source.PeakRow;
	}
	target.RunSum += source.RunSum;
	lines.DeleteAt(b);
	if (recompute) {
		recomputeBand(lines[a]);
	}
}

bool CSimpleLineExtractor::isDarkBorder(const CLine& line) const
{
	if (line.Top != 0 && line.Bottom != height) {
		return false;
	}
	if (line.Height() <= 0 || Density(line.RunSum, line.Height()) > 4) {
		return false;
	}
	int64_t pixels = 0;
	for (int r = std::max(line.SearchStart, 0); r < line.SearchEnd && r < height; r++) {
		pixels += black(r);
	}
	return width / 2 < pixels / line.Height();
}

void CSimpleLineExtractor::dropBorderLines()
{
	if (lines.Size() < 2) {
		return;
	}
	// 1. Dark bands along the region's top or bottom edge.
	if (isDarkBorder(lines[0])) {
		lines.DeleteAt(0);
	}
	while (lines.Size() > 1 && isDarkBorder(lines.Last())) {
		lines.DeleteLast();
	}
	// 2. Minor candidates beside a clearly strongest one.
	int strongestPeak = 0;
	int strongestSum = 0;
	for (int i = 1; i < lines.Size(); i++) {
		if (lines[i].Peak > lines[strongestPeak].Peak) {
			strongestPeak = i;
		}
		if (lines[i].RunSum > lines[strongestSum].RunSum) {
			strongestSum = i;
		}
	}
	if (strongestPeak != strongestSum) {
		return;
	}
	const int maxPeak = lines[strongestPeak].Peak;
	const int maxSum = lines[strongestSum].RunSum;
	for (int i = 0; i < lines.Size() && lines.Size() > 1;) {
		if (lines[i].Peak < maxPeak / 2 && lines[i].RunSum < maxSum / 2) {
			lines.DeleteAt(i);
		} else {
			i++;
		}
	}
}

void CSimpleLineExtractor::keepBestLine()
{
	int maxDensity = 0;
	int maxHeight = 0;
	for (const CLine& line : lines) {
		maxDensity = std::max(maxDensity, Density(line.RunSum, line.Height()));
		maxHeight = std::max(maxHeight, line.Height());
	}
	const int densityScale = maxDensity * (maxDensity <= 30 ? 3 : 5);
	const int heightScale = 6 * maxHeight;
	int best = 0;
	int bestScore = INT_MAX;
	for (int i = 0; i < lines.Size(); i++) {
		const CLine& line = lines[i];
		const int density = Density(line.RunSum, line.Height());
		const int h = line.Height();
		int score = (8 * std::abs(height - line.Top - line.Bottom) + height / 2) / height;
		score += density > 0 ? std::max(0, densityScale / density - 8) : EmptyDensityPenalty;
		score += h > 0 ? std::max(0, heightScale / h - 12) : EmptyDensityPenalty;
		if (score < bestScore) {
			bestScore = score;
			best = i;
		}
	}
	const CLine kept = lines[best];
	lines.DeleteAll();
	lines.Add(kept);
}
