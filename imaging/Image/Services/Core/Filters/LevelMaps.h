#pragma once
// Tables that map a grey level (0 to 255, in 64 bins of 4 levels) to a mean value with a sample count. A
// pair collects samples above and below their level; resolving keeps the side that clearly dominates
// each bin and fills short gaps between bins from both sides.

namespace Image {

const int LevelMapBins = 64;

struct CLevelMap {
	int Values[LevelMapBins];
	int Counts[LevelMapBins];
};

// First: samples whose value is at least their level; second: those below it.
struct CLevelMapPair {
	CLevelMap First;
	CLevelMap Second;
};

void Clear(CLevelMap& map);
void CopyPair(CLevelMapPair& destination, const CLevelMapPair& source);
void AddSample(CLevelMapPair& pair, int level, int value);
// Turns the first map into the map of means; the second is not changed.
void Resolve(CLevelMapPair& pair);
// -1 for an empty bin.
int GetValue(const CLevelMap& map, int level);
int GetCount(const CLevelMap& map, int level);
// The value of the nearest non-empty bin other than the level's own, the upper one on ties; the map
// must hold one (an internal error otherwise).
int GetNearestValue(const CLevelMap& map, int level);
bool IsEmpty(const CLevelMap& map);
void MergeFrom(CLevelMap& destination, const CLevelMap& source);
void SetAround(CLevelMap& map, int level, int value);
void MergeAround(CLevelMap& destination, const CLevelMap& source, int level, int value);

} // namespace Image
