#include "RecLineBinarizer.h"

#include "RecLineBinarizerTools.h"

#include <Image/Image.h>

#include <algorithm>
#include <unordered_map>

namespace Image {

using ZObj::CPtr;
using namespace RecLine;

namespace {

// Usable block histograms hold at least this many pixels on two levels.
const int UsablePixels = 20;
// Clusters this far apart split a peaked histogram.
const int ClusterGap = 31;
const int NarrowCluster = 49;
const int FewLevels = 10;
const int ManyLevels = 70;

// The level for a cumulative target of a block histogram.
int levelOfTarget(const int* histogram, ZObj::int64 target, int lowest, int highest)
{
	if (target <= 0) {
		return lowest + 1;
	}
	ZObj::int64 sum = 0;
	for (int k = 0; k < HistogramSize; k++) {
		sum += histogram[k];
		if (sum >= target) {
			return k < 254 ? k + 1 : highest - 1;
		}
	}
	return highest - 1;
}

struct CCluster {
	int Start;
	int End;
	ZObj::int64 Sum;
};

std::vector<CCluster> clustersOf(const int* histogram)
{
	std::vector<CCluster> clusters;
	for (int k = 0; k < HistogramSize; k++) {
		if (histogram[k] == 0) {
			continue;
		}
		if (clusters.empty() || clusters.back().End != k) {
			clusters.push_back(CCluster{k, k, 0});
		}
		clusters.back().End = k + 1;
		clusters.back().Sum += histogram[k];
	}
	return clusters;
}

} // namespace

void CRecLineBinarizer::CalculateObjectsMeanGradient(const IImage* gradient, CEdgeObjectsCollection& objects) const
{
	// Sums in 64 bits: a long stroke of strong edges passes 32 bits.
	std::unordered_map<CEdgeObject*, ZObj::int64> sums;
	const CPtr<IGrayImageReader> reader = gradient->GetImageReader<IGrayImageReader>();
	int current = -1;
	const unsigned char* row = nullptr;
	ForEachRun(objects, [&](int y, const CEdgeRunRecord& run) {
		if (y != current) {
			if (row != nullptr) {
				reader->ReleaseLine(current);
			}
			row = reader->GetLine(y);
			current = y;
		}
		ZObj::int64 sum = 0;
		for (int x = run.Start; x < run.End; x++) {
			sum += row[x];
		}
		sums[run.Object] += sum;
	});
	if (row != nullptr) {
		reader->ReleaseLine(current);
	}
	for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		const ZObj::int64 sum = sums[object];
		object->ValueSum = static_cast<ZObj::int32>(std::min<ZObj::int64>(sum, 0x7FFFFFFF));
		object->MeanValue = object->Area > 0 ? static_cast<ZObj::int32>(sum / object->Area) : 0;
	}
}

void CRecLineBinarizer::CountObjectPixelsInArea(CEdgeObjectsCollection& objects) const
{
	if (isAreaZero()) {
		for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
			object->AddCoreArea(object->Area);
		}
		return;
	}
	ForEachRun(objects, [this](int y, const CEdgeRunRecord& run) {
		if (y < area.top || y >= area.bottom) {
			return;
		}
		const int overlap = std::min<int>(run.End, area.right) - std::max<int>(run.Start, area.left);
		if (overlap > 0) {
			run.Object->AddCoreArea(overlap);
		}
	});
}

std::vector<int> CRecLineBinarizer::CountMidSizeObjectsPerBlock(const CEdgeObjectsCollection& objects) const
{
	std::vector<int> midSize(static_cast<std::size_t>(blockCount), 0);
	ForEachObject(objects, [&](const CEdgeObject& object) {
		if (object.ContrastPenalty >= 16 && !object.Separator && 3 * object.Width() < workWidth) {
			for (int b = BlockOf(object.Rect.left); b < BlockOf(object.Rect.right - 1); b++) {
				midSize[static_cast<std::size_t>(b)]++;
			}
		}
	});
	return midSize;
}

std::vector<CRecLineBinarizer::CBlockPixels>
CRecLineBinarizer::CountPixelsPerBlock(const CEdgeObjectsCollection& objects) const
{
	int top = area.top;
	int bottom = area.bottom;
	if (area.left == 0 && area.top == 0 && area.right == 0) {
		top = 0;
		bottom = area.bottom != 0 ? area.bottom : workHeight;
	}
	std::vector<CBlockPixels> blocks(static_cast<std::size_t>(blockCount));
	for (int b = 0; b < blockCount; b++) {
		const int columns = std::min(BlockWidth, workWidth - b * BlockWidth);
		blocks[static_cast<std::size_t>(b)].Area = static_cast<ZObj::int64>(columns) * (bottom - top);
	}
	ForEachRun(objects, [&](int, const CEdgeRunRecord& run) {
		if (run.Object->Class == EOC_Accepted) {
			return;
		}
		const bool rejected = run.Object->Class == EOC_Rejected;
		for (int x = run.Start; x < run.End; x++) {
			CBlockPixels& block = blocks[static_cast<std::size_t>(BlockOf(x))];
			(rejected ? block.Rejected : block.Other)++;
		}
	});
	return blocks;
}

bool CRecLineBinarizer::CheckBlocks(const CEdgeObjectsCollection& objects) const
{
	// Mid-size objects that the classifier found doubtful over many blocks mean a textured background.
	if (uniformBackground) {
		const std::vector<int> midSize = CountMidSizeObjectsPerBlock(objects);
		const int m = static_cast<int>(std::count_if(midSize.begin(), midSize.end(), [](int n) { return n > 0; }));
		if (blockCount < 3 * m) {
			return false;
		}
	}
	// Blocks covered by non-text objects.
	int full = 0;
	for (const CBlockPixels& block : CountPixelsPerBlock(objects)) {
		full += 9 * block.Area < 10 * (block.Rejected + block.Other) ? 1 : 0;
	}
	return blockCount >= 2 * full;
}

namespace {

void addToBlocks(std::vector<int>& histograms, int fromBlock, int toBlock, const unsigned char* row, int from, int to)
{
	for (int b = fromBlock; b <= toBlock; b++) {
		int* histogram = &histograms[static_cast<std::size_t>(b) * HistogramSize];
		for (int x = from; x < to; x++) {
			histogram[row[x]]++;
		}
	}
}

} // namespace

void CRecLineBinarizer::FillBlockHistogramsFromObjects(const IImage* histogramImage,
													   const CEdgeObjectsCollection& objects,
													   std::vector<int>& histograms) const
{
	histograms.assign(static_cast<std::size_t>(std::max(blockCount, 8)) * HistogramSize, 0);
	const CPtr<IGrayImageReader> reader = histogramImage->GetImageReader<IGrayImageReader>();
	const int rows = std::min(objects.RowCount(), workHeight);
	const ZObj::CArray<CEdgeRunRecord>& runs = objects.Runs();
	for (int y = 0; y < rows; y++) {
		const unsigned char* row = reader->GetLine(y);
		for (const CEdgeRunRecord* run = &runs[objects.RowIndex()[y]]; !run->IsTerminator(); run++) {
			if (run->Object->Class == EOC_Accepted) {
				addToBlocks(histograms, BlockOf(run->Object->Rect.left), BlockOf(run->Object->Rect.right - 1), row,
							run->Start, run->End);
			}
		}
		reader->ReleaseLine(y);
	}
}

void CRecLineBinarizer::FillBlockHistogramsFromRegion(const IImage* histogramImage,
													  const CEdgeObjectsCollection& objects,
													  std::vector<int>& histograms) const
{
	histograms.assign(static_cast<std::size_t>(std::max(blockCount, 8)) * HistogramSize, 0);
	const CPtr<IGrayImageReader> reader = histogramImage->GetImageReader<IGrayImageReader>();
	const int rows = std::min(objects.RowCount(), workHeight);
	const ZObj::CArray<CEdgeRunRecord>& runs = objects.Runs();
	// The text runs of three rows, widened by one column, merged into covered segments.
	std::vector<int> cover(static_cast<std::size_t>(workWidth) + 1, 0);
	for (int y = 0; y < rows; y++) {
		bool any = false;
		for (int r = std::max(0, y - 1); r <= std::min(rows - 1, y + 1); r++) {
			for (const CEdgeRunRecord* run = &runs[objects.RowIndex()[r]]; !run->IsTerminator(); run++) {
				if (run->Object->Class == EOC_Accepted) {
					cover[static_cast<std::size_t>(std::max(0, run->Start - 1))]++;
					cover[static_cast<std::size_t>(std::min(workWidth, run->End + 1))]--;
					any = true;
				}
			}
		}
		if (!any) {
			continue;
		}
		const unsigned char* row = reader->GetLine(y);
		int depth = 0;
		int start = -1;
		for (int x = 0; x <= workWidth; x++) {
			depth += cover[static_cast<std::size_t>(x)];
			cover[static_cast<std::size_t>(x)] = 0;
			if (depth > 0 && start < 0) {
				start = x;
			} else if (depth <= 0 && start >= 0) {
				addToBlocks(histograms, BlockOf(start), BlockOf(x - 1), row, start, x);
				start = -1;
			}
		}
		reader->ReleaseLine(y);
	}
}

bool CRecLineBinarizer::AnalyzeBlockHistogram(const int* histogram, const int percentages[3], int thresholds[3])
{
	if (!IsUsableHistogram(histogram)) {
		return false;
	}
	const int nonEmpty =
		static_cast<int>(std::count_if(histogram, histogram + HistogramSize, [](int n) { return n > 0; }));
	if (nonEmpty < FewLevels || IsPeakedHistogram(histogram)) {
		ThresholdsFromRange(histogram, thresholds);
	} else {
		ThresholdsFromPercentiles(histogram, percentages, thresholds);
	}
	return true;
}

bool CRecLineBinarizer::IsUsableHistogram(const int* histogram)
{
	ZObj::int64 total = 0;
	int nonEmpty = 0;
	for (int k = 0; k < HistogramSize; k++) {
		total += histogram[k];
		nonEmpty += histogram[k] > 0 ? 1 : 0;
	}
	return nonEmpty >= 2 && total >= UsablePixels;
}

bool CRecLineBinarizer::IsPeakedHistogram(const int* histogram)
{
	ZObj::int64 total = 0;
	int nonEmpty = 0;
	int tallest = 0;
	for (int k = 0; k < HistogramSize; k++) {
		total += histogram[k];
		nonEmpty += histogram[k] > 0 ? 1 : 0;
		tallest = std::max(tallest, histogram[k]);
	}
	// One level holding a third of the pixels.
	if (total < 3 * static_cast<ZObj::int64>(tallest)) {
		return true;
	}
	const std::vector<CCluster> clusters = clustersOf(histogram);
	if (clusters.size() < 2) {
		return false;
	}
	// Two well-separated clusters, one of them weighty.
	const CCluster* previous = &clusters[0];
	for (std::size_t i = 1; i < clusters.size(); i++) {
		const CCluster& cluster = clusters[i];
		if (cluster.Start - previous->End >= ClusterGap && (total < 10 * previous->Sum || total < 10 * cluster.Sum)) {
			return true;
		}
		previous = &cluster;
	}
	// Two narrow clusters of a third each.
	if (nonEmpty < ManyLevels) {
		const auto heavy = std::count_if(clusters.begin(), clusters.end(), [total](const CCluster& c) {
			return total < 3 * c.Sum && c.End - c.Start <= NarrowCluster;
		});
		return heavy >= 2;
	}
	return false;
}

void CRecLineBinarizer::ThresholdsFromRange(const int* histogram, int thresholds[3])
{
	int low = 0;
	while (low < HistogramSize - 1 && histogram[low] == 0) {
		low++;
	}
	int high = HistogramSize - 1;
	while (high > 0 && histogram[high] == 0) {
		high--;
	}
	thresholds[0] = low + (high - low) / 3;
	thresholds[1] = (low + high) / 2;
	thresholds[2] = low + 2 * (high - low) / 3;
}

void CRecLineBinarizer::ThresholdsFromPercentiles(const int* histogram, const int percentages[3], int thresholds[3])
{
	ZObj::int64 total = 0;
	int low = -1;
	int high = 0;
	for (int k = 0; k < HistogramSize; k++) {
		total += histogram[k];
		if (histogram[k] > 0) {
			low = low < 0 ? k : low;
			high = k;
		}
	}
	low = std::max(low, 0);
	const auto target = [total](int percentage) {
		// Fifths where the percentage is one, as the brightness set asks.
		return percentage % 20 == 0 ? total * (percentage / 20) / 5 : total * percentage / 100;
	};
	thresholds[0] = levelOfTarget(histogram, target(percentages[0]), low, high);
	thresholds[1] = levelOfTarget(histogram, target(percentages[1]), low, high);
	int third = levelOfTarget(histogram, target(percentages[2]), low, high);
	const int valleyEnd = total < 2 ? low + 1 : levelOfTarget(histogram, total * 4 / 5, low, high);
	// The emptiest populated level between the third target and the 80 % level.
	int fewest = 0;
	for (int k = std::max(third, 0); k < std::min(valleyEnd, HistogramSize); k++) {
		if (histogram[k] > 0 && (fewest == 0 || histogram[k] < fewest)) {
			fewest = histogram[k];
			third = k;
		}
	}
	thresholds[2] = third;
}

void CRecLineBinarizer::FillThresholdGaps(CThresholds& values)
{
	const int n = static_cast<int>(values.size());
	int previous = -1;
	for (int x = 0; x < n; x++) {
		if (values[static_cast<std::size_t>(x)] == 0) {
			continue;
		}
		const int value = values[static_cast<std::size_t>(x)];
		if (previous < 0) {
			std::fill(values.begin(), values.begin() + x, static_cast<unsigned char>(value));
		} else if (x - previous > 1) {
			const int b = previous + 1;
			const int start = values[static_cast<std::size_t>(previous)];
			const ZObj::int64 step = (static_cast<ZObj::int64>(value - start) * 32768) / (x - b + 1);
			ZObj::int64 s = static_cast<ZObj::int64>(start) * 32768 + 16384;
			for (int i = b; i < x; i++) {
				s += step;
				values[static_cast<std::size_t>(i)] = static_cast<unsigned char>(s >> 15);
			}
		}
		previous = x;
	}
	if (previous >= 0) {
		std::fill(values.begin() + previous + 1, values.end(), values[static_cast<std::size_t>(previous)]);
	}
}

bool CRecLineBinarizer::CalculateBlockThresholds(const IImage* histogramImage, const CEdgeObjectsCollection& objects,
												 bool secondPass)
{
	std::vector<int> histograms;
	if (secondPass) {
		FillBlockHistogramsFromRegion(histogramImage, objects, histograms);
	} else {
		FillBlockHistogramsFromObjects(histogramImage, objects, histograms);
	}
	CTriple& triple = secondPass ? second : first;
	int percentages[3] = {32, 43, 52};
	if (params->IsBrightnessAdjustmentMode()) {
		percentages[0] = 40;
		percentages[1] = 60;
		percentages[2] = 80;
	} else if (params->GetAuxFlag1()) {
		percentages[0] = 37;
		percentages[1] = 47;
		percentages[2] = 57;
	}
	int minima[3] = {255, 255, 255};
	for (int b = 0; b < blockCount; b++) {
		const int* histogram = &histograms[static_cast<std::size_t>(b) * HistogramSize];
		int thresholds[3];
		if (!AnalyzeBlockHistogram(histogram, percentages, thresholds)) {
			continue;
		}
		const int from = b * BlockWidth;
		const int to = std::min(from + BlockWidth, workWidth);
		for (int k = 0; k < 3; k++) {
			const int t = std::min(std::max(thresholds[k], 0), 255);
			minima[k] = std::min(minima[k], t);
			std::fill(triple.Levels[k].begin() + from, triple.Levels[k].begin() + to, static_cast<unsigned char>(t));
		}
	}
	if (minima[0] == 255 || minima[1] == 255 || minima[2] == 255) {
		return false;
	}
	for (CThresholds& level : triple.Levels) {
		FillThresholdGaps(level);
	}
	if (uniformBackground) {
		LowerThresholdsForBoldBlocks(objects, triple, minima);
	}
	ApplyAreaLimits(triple);
	return true;
}

std::vector<CRecLineBinarizer::CBlockObjectPixels>
CRecLineBinarizer::CountBlockObjectPixels(const CEdgeObjectsCollection& objects) const
{
	const bool whole = isAreaZero();
	const int size = whole ? 20 : (area.bottom - area.top) / 2;
	std::vector<CBlockObjectPixels> counts(static_cast<std::size_t>(blockCount));
	ForEachRun(objects, [&](int y, const CEdgeRunRecord& run) {
		if (!whole && (y < area.top || y >= area.bottom)) {
			return;
		}
		const int from = whole ? run.Start : std::max<int>(run.Start, area.left);
		const int to = whole ? run.End : std::min<int>(run.End, area.right);
		const CEdgeObject& object = *run.Object;
		const bool plain = object.Class == EOC_Rejected && (object.NestedCounter == -1 || object.NestedCounter == 1);
		const bool big = (object.Class == EOC_Doubtful || object.Class == EOC_Undecided) &&
						 std::max(object.Width(), object.Height()) > size;
		for (int x = from; x < to; x++) {
			CBlockObjectPixels& block = counts[static_cast<std::size_t>(BlockOf(x))];
			block.All++;
			block.Plain += plain ? 1 : 0;
			block.Big += big ? 1 : 0;
		}
	});
	return counts;
}

void CRecLineBinarizer::LowerThresholdsForBoldBlocks(const CEdgeObjectsCollection& objects, CTriple& triple,
													 const int minima[3]) const
{
	const std::vector<CBlockObjectPixels> counts = CountBlockObjectPixels(objects);
	int floors[3];
	for (int k = 0; k < 3; k++) {
		floors[k] = std::max(0, minima[k] - 10);
	}
	for (int b = 0; b < blockCount; b++) {
		const CBlockObjectPixels& block = counts[static_cast<std::size_t>(b)];
		const ZObj::int64 v = block.Big / 4 + block.Plain;
		if (v <= 0) {
			continue;
		}
		ZObj::int64 amount = 30;
		if (2 * v < block.All) {
			amount = 60 * v / block.All;
		}
		if (amount == 0) {
			continue;
		}
		const int from = b * BlockWidth;
		const int to = std::min(from + BlockWidth, workWidth);
		for (int k = 0; k < 3; k++) {
			for (int x = from; x < to; x++) {
				unsigned char& t = triple.Levels[k][static_cast<std::size_t>(x)];
				t = static_cast<unsigned char>(std::max<ZObj::int64>(t - amount, floors[k]));
			}
		}
	}
}

void CRecLineBinarizer::ApplyAreaLimits(CTriple& triple) const
{
	if (isAreaZero()) {
		return;
	}
	for (CThresholds& level : triple.Levels) {
		const int n = static_cast<int>(level.size());
		if (area.left > 3) {
			std::fill(level.begin(), level.begin() + std::min(area.left - 3, n), 1);
		}
		const int from = std::max(0, std::min(area.right + 3, n));
		std::fill(level.begin() + from, level.end(), 1);
	}
}

} // namespace Image
