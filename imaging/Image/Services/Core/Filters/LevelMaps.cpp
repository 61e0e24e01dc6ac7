#include "LevelMaps.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Image {

namespace {

// A side dominates a bin when it has more than ten times the other's samples.
const int DominanceFactor = 10;
// Bins resolved from fewer samples are dropped.
const int MinResolvedCount = 20;
// Gaps are closed by at most this many bins from each side.
const int GapReach = 2;

int binOf(int level)
{
	if (level < 0 || level > 255) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"grey level outside 0 to 255", 0);
	}
	return level / 4;
}

void copyBin(CLevelMap& map, int to, int from)
{
	map.Values[to] = map.Values[from];
	map.Counts[to] = map.Counts[from];
}

} // namespace

void Clear(CLevelMap& map)
{
	std::fill(map.Values, map.Values + LevelMapBins, 0);
	std::fill(map.Counts, map.Counts + LevelMapBins, 0);
}

void CopyPair(CLevelMapPair& destination, const CLevelMapPair& source)
{
	destination = source;
}

void AddSample(CLevelMapPair& pair, int level, int value)
{
	CLevelMap& map = value >= level ? pair.First : pair.Second;
	const int bin = binOf(level);
	map.Values[bin] += value;
	map.Counts[bin]++;
}

void Resolve(CLevelMapPair& pair)
{
	CLevelMap& map = pair.First;
	const CLevelMap& below = pair.Second;
	for (int i = 0; i < LevelMapBins; i++) {
		const int p = map.Counts[i];
		const int q = below.Counts[i];
		if (std::max(p, q) <= DominanceFactor * std::min(p, q)) {
			map.Values[i] = 0;
			map.Counts[i] = 0;
		} else if (p < q) {
			map.Values[i] = below.Values[i] / q;
			map.Counts[i] = q;
		} else {
			map.Values[i] /= p;
		}
	}
	for (int i = 0; i < LevelMapBins; i++) {
		if (map.Counts[i] < MinResolvedCount) {
			map.Values[i] = 0;
			map.Counts[i] = 0;
		}
	}
	int previous = -1;
	for (int i = 0; i < LevelMapBins; i++) {
		if (map.Counts[i] == 0) {
			continue;
		}
		if (previous < 0) {
			for (int k = 1; k <= std::min(i, GapReach); k++) {
				copyBin(map, i - k, i);
			}
		} else {
			const int reach = std::min((i - previous) / 2, GapReach);
			for (int k = 1; k <= reach; k++) {
				copyBin(map, previous + k, previous);
			}
			for (int k = 1; k <= reach; k++) {
				copyBin(map, i - k, i);
			}
		}
		previous = i;
	}
	if (previous >= 0) {
		for (int k = 1; k <= std::min(LevelMapBins - 1 - previous, GapReach); k++) {
			copyBin(map, previous + k, previous);
		}
	}
}

int GetValue(const CLevelMap& map, int level)
{
	const int bin = binOf(level);
	return map.Counts[bin] == 0 ? -1 : map.Values[bin];
}

int GetCount(const CLevelMap& map, int level)
{
	return map.Counts[binOf(level)];
}

int GetNearestValue(const CLevelMap& map, int level)
{
	const int bin = binOf(level);
	int lower = bin - 1;
	while (lower >= 0 && map.Counts[lower] == 0) {
		lower--;
	}
	int upper = bin + 1;
	while (upper < LevelMapBins && map.Counts[upper] == 0) {
		upper++;
	}
	if (lower >= 0 && (upper >= LevelMapBins || bin - lower < upper - bin)) {
		return map.Values[lower];
	}
	if (upper >= LevelMapBins) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"no other non-empty bin", 0);
	}
	return map.Values[upper];
}

bool IsEmpty(const CLevelMap& map)
{
	return std::none_of(map.Counts, map.Counts + LevelMapBins, [](int count) { return count > 0; });
}

void MergeFrom(CLevelMap& destination, const CLevelMap& source)
{
	for (int i = 0; i < LevelMapBins; i++) {
		if (destination.Counts[i] < source.Counts[i]) {
			const bool wasEmpty = destination.Counts[i] == 0;
			destination.Values[i] = source.Values[i];
			destination.Counts[i] = wasEmpty && source.Counts[i] > 1 ? source.Counts[i] >> 1 : source.Counts[i];
		}
	}
}

void SetAround(CLevelMap& map, int level, int value)
{
	const int bin = binOf(level);
	for (int i = std::max(0, bin - GapReach); i <= std::min(LevelMapBins - 1, bin + GapReach); i++) {
		if (map.Counts[i] < 1) {
			map.Values[i] = value;
			map.Counts[i] = 1;
		}
	}
}

void MergeAround(CLevelMap& destination, const CLevelMap& source, int level, int value)
{
	const int bin = binOf(level);
	for (int i = std::max(0, bin - GapReach); i <= std::min(LevelMapBins - 1, bin + GapReach); i++) {
		if (destination.Counts[i] < source.Counts[i]) {
			destination.Values[i] = source.Values[i];
			destination.Counts[i] = source.Counts[i];
		}
		if (destination.Counts[i] == 0) {
			destination.Values[i] = value;
			destination.Counts[i] = 1;
		}
	}
}

} // namespace Image
