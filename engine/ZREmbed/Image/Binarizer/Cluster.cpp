// Grey-level clusters of a cell's flat histogram, the edge intervals, the matching of clusters between
// neighbouring cells and the sweeps that spread paper and ink labels from cell to cell.

#include "GrayAnalyzer.h"

#include <ZObj/Exceptions.h>

namespace PAVO4 {

namespace {

const int MaxClusters = 4;
const int MaxIntervals = 4;
// A cluster whose centre lies at or below this level is paper at first sight.
const int PaperCentreLimit = 11;

int roundedMean(long long weighted, long long mass)
{
	// Histogram-weighted mean, rounded half away from zero (all values are non-negative here).
	return static_cast<int>((2 * weighted + mass) / (2 * mass));
}

void measure(CCluster& cluster, const int* h)
{
	long long mass = 0;
	long long weighted = 0;
	cluster.PeakLevel = cluster.Start;
	cluster.PeakValue = h[cluster.Start];
	for (int l = cluster.Start; l <= cluster.End; l++) {
		mass += h[l];
		weighted += static_cast<long long>(h[l]) * l;
		if (h[l] > cluster.PeakValue) {
			cluster.PeakValue = h[l];
			cluster.PeakLevel = l;
		}
	}
	cluster.Mass = static_cast<int>(mass);
	cluster.Centre = mass > 0 ? roundedMean(weighted, mass) : (cluster.Start + cluster.End) / 2;
}

void removeCluster(CCluster* clusters, int& count, int index)
{
	for (int i = index; i + 1 < count; i++) {
		clusters[i] = clusters[i + 1];
	}
	count--;
}

void findEdgeIntervals(CGrayCell& cell, int cellSide)
{
	TEdgeInterval found[GrayEdgeEntries];
	int count = 0;
	for (int t = 0; t < GrayEdgeEntries; t++) {
		const long long edges = static_cast<long long>(cell.EdgeCount[t]) * 77;
		const bool member = edges > 2500LL * cellSide || (cell.EulerCount[t] > 200 && edges > 1000LL * cellSide);
		if (!member) {
			continue;
		}
		if (count > 0 && found[count - 1].Last == t - 1) {
			found[count - 1].Last = t;
		} else {
			found[count++] = TEdgeInterval{t, t};
		}
	}
	// Join intervals less than 5 levels apart.
	int joined = 0;
	for (int i = 0; i < count; i++) {
		if (joined > 0 && found[i].First - found[joined - 1].Last < 5) {
			found[joined - 1].Last = found[i].Last;
		} else {
			found[joined++] = found[i];
		}
	}
	count = 0;
	for (int i = 0; i < joined; i++) {
		if (found[i].Last > found[i].First) {
			found[count++] = found[i];
		}
	}
	while (count > MaxIntervals) {
		int narrowest = 0;
		for (int i = 1; i < count; i++) {
			if (found[i].Last - found[i].First < found[narrowest].Last - found[narrowest].First) {
				narrowest = i;
			}
		}
		for (int i = narrowest; i + 1 < count; i++) {
			found[i] = found[i + 1];
		}
		count--;
	}
	cell.IntervalCount = count;
	for (int i = 0; i < count; i++) {
		cell.Intervals[i] = found[i];
	}
}

} // namespace

void FindClusters(CGrayCell& cell, const CGraySource& source)
{
	const int* h = cell.FlatHistogram;
	// 1. Candidates: runs where the histogram's slope keeps falling (its concave stretches).
	CCluster candidates[GrayLevelCount];
	int count = 0;
	int previousSlope = h[0];
	int runStart = -1;
	for (int l = 1; l <= GrayLevelCount; l++) {
		const int slope = l < GrayLevelCount ? h[l] - h[l - 1] : 0;
		const bool falling = l < GrayLevelCount && slope < previousSlope;
		if (falling && runStart < 0) {
			runStart = l;
		}
		if (!falling && runStart >= 0) {
			CCluster& c = candidates[count++];
			c = CCluster();
			c.Start = runStart - 1 < 0 ? 0 : runStart - 1;
			c.End = l - 1;
			runStart = -1;
		}
		previousSlope = slope;
	}
	// 2. Measures and outer ranges down and up to the nearest valleys.
	for (int i = 0; i < count; i++) {
		CCluster& c = candidates[i];
		measure(c, h);
		const int floor = i > 0 ? candidates[i - 1].End : 0;
		int outer = c.Start;
		while (outer > floor && h[outer - 1] < h[outer]) {
			outer--;
		}
		c.OuterStart = outer;
		const int ceiling = i + 1 < count ? candidates[i + 1].Start : GrayLevelCount - 1;
		outer = c.End;
		while (outer < ceiling && h[outer + 1] < h[outer]) {
			outer++;
		}
		c.OuterEnd = outer;
	}
	// 3. Narrow clusters just above another merge into it when the dip between them is shallow.
	for (int i = count - 1; i >= 1; i--) {
		CCluster& upper = candidates[i];
		CCluster& lower = candidates[i - 1];
		if (upper.End - upper.Start > 2 || upper.Start - lower.End > 2) {
			continue;
		}
		const int f = lower.PeakValue < upper.PeakValue ? lower.PeakValue : upper.PeakValue;
		const int side = h[lower.Start] > h[upper.End] ? h[lower.Start] : h[upper.End];
		if (3LL * (f - h[lower.End]) < static_cast<long long>(f) - side) {
			lower.OuterEnd = upper.OuterEnd;
			measure(lower, h);
			removeCluster(candidates, count, i);
		}
	}
	// 4. Clusters of too little mass go; at most four stay.
	long long total = 0;
	for (int l = 0; l < GrayLevelCount; l++) {
		total += h[l];
	}
	{
		CCluster kept[GrayLevelCount];
		int keptCount = 0;
		if (total / 40 >= source.CellArea() / 400) {
			for (int i = 0; i < count; i++) {
				const CCluster& c = candidates[i];
				if (c.Start == c.End) {
					continue;
				}
				const int lo = c.Start - 1 < 0 ? 0 : c.Start - 1;
				const int hi = c.End + 1 > GrayLevelCount - 1 ? GrayLevelCount - 1 : c.End + 1;
				const long long base = h[lo] < h[hi] ? h[lo] : h[hi];
				if (c.Mass - base * (hi - lo + 1) < total / 40) {
					continue;
				}
				kept[keptCount++] = c;
			}
		}
		while (keptCount > MaxClusters) {
			int smallest = 0;
			for (int i = 1; i < keptCount; i++) {
				if (kept[i].Mass < kept[smallest].Mass) {
					smallest = i;
				}
			}
			removeCluster(kept, keptCount, smallest);
		}
		cell.ClusterCount = keptCount;
		for (int i = 0; i < keptCount; i++) {
			cell.Clusters[i] = kept[i];
		}
	}
	// 5. Initial labels.
	for (int i = 0; i < cell.ClusterCount; i++) {
		CCluster& c = cell.Clusters[i];
		if (c.Centre <= PaperCentreLimit) {
			c.Label[0] = CL_Paper;
		}
		if (c.End == GrayLevelCount - 1) {
			c.Label[0] = CL_Ink;
		}
	}
	if (cell.ClusterCount > 1) {
		cell.Clusters[0].Label[0] = CL_Paper;
	}
	findEdgeIntervals(cell, source.CellSide());
}

int MatchCluster(const CGrayCell& neighbour, const CGrayCell& cell, int index)
{
	if (neighbour.ClusterCount == 0) {
		return -1;
	}
	auto dominant = [](const CGrayCell& c) {
		int largest = -1;
		for (int i = 0; i < c.ClusterCount; i++) {
			if (largest < 0 || c.Clusters[i].Mass > c.Clusters[largest].Mass) {
				largest = i;
			}
		}
		const int total = c.TotalMass();
		// More than two thirds of the cell's mass, the two thirds rounded.
		return largest >= 0 && c.Clusters[largest].Mass > (2 * total + 1) / 3 ? largest : -1;
	};
	const int own = dominant(cell);
	const int other = dominant(neighbour);
	const int shift = own >= 0 && other >= 0 ? cell.Clusters[own].Centre - neighbour.Clusters[other].Centre : 0;
	const CCluster& given = cell.Clusters[index];
	const int target = given.Centre - shift;
	int best = -1;
	int bestDistance = 0;
	for (int i = 0; i < neighbour.ClusterCount; i++) {
		const int d = neighbour.Clusters[i].Centre > target ? neighbour.Clusters[i].Centre - target
															: target - neighbour.Clusters[i].Centre;
		if (best < 0 || d < bestDistance) {
			best = i;
			bestDistance = d;
		}
	}
	const int absShift = shift < 0 ? -shift : shift;
	// 2 * distance + |shift| / 2 < width, in halves.
	return 4 * bestDistance + absShift < 2 * given.Width() ? best : -1;
}

void CGrayAnalyzer::PropagateLabels(int sourceStage, int targetStage)
{
	ZOBJ_ASSERT(sourceStage >= 0 && sourceStage <= 4 && targetStage >= 0 && targetStage <= 4);
	const int n = Current->Cells.Size();
	const CCluster empty;
	for (int sweep = 0; sweep < 4; sweep++) {
		const bool paperSweep = sweep < 2;
		const bool rightToLeft = sweep % 2 == 0;
		for (int k = 0; k < n; k++) {
			const int i = rightToLeft ? n - 1 - k : k;
			CGrayCell& cell = Current->Cells[i];
			const CGrayCell* neighbours[4] = {
				i > 0 ? &Current->Cells[i - 1] : nullptr,
				i + 1 < n ? &Current->Cells[i + 1] : nullptr,
				Previous->RowCount > 0 ? &Previous->Cells[i] : nullptr,
				Next->RowCount > 0 ? &Next->Cells[i] : nullptr,
			};
			for (int c = 0; c < cell.ClusterCount; c++) {
				CCluster& cluster = cell.Clusters[c];
				if (cluster.Label[targetStage] != CL_None) {
					continue;
				}
				int combined = 0;
				int largestMass = 0;
				for (const CGrayCell* neighbour : neighbours) {
					if (neighbour == nullptr) {
						continue;
					}
					const int m = MatchCluster(*neighbour, cell, c);
					const CCluster& matched = m >= 0 ? neighbour->Clusters[m] : empty;
					combined |= matched.Label[sourceStage];
					if (matched.Mass > largestMass) {
						largestMass = matched.Mass;
					}
				}
				if (targetStage == 1) {
					if (paperSweep && (combined & CL_Paper) != 0) {
						cluster.Label[1] = largestMass < 2 * cluster.Mass ? CL_Paper : CL_None;
					} else if (!paperSweep && combined == CL_Ink) {
						cluster.Label[1] = CL_Ink;
					} else {
						cluster.Label[1] = cluster.Label[0];
					}
				} else if (targetStage == 3) {
					if (cluster.Label[2] != CL_None) {
						cluster.Label[3] = cluster.Label[2];
					} else if (paperSweep && (combined & CL_Paper) != 0) {
						cluster.Label[3] = CL_Paper;
					} else if (!paperSweep && combined == CL_Ink) {
						cluster.Label[3] = CL_Ink;
					}
				} else {
					if (paperSweep && combined == CL_Paper) {
						cluster.Label[targetStage] = CL_Paper;
					} else if (!paperSweep && combined == CL_Ink) {
						cluster.Label[targetStage] = CL_Ink;
					}
				}
			}
			int highestPaper = -1;
			for (int c = 0; c < cell.ClusterCount; c++) {
				if (cell.Clusters[c].Label[sourceStage] == CL_Paper) {
					highestPaper = c;
				}
			}
			for (int c = 0; c < highestPaper; c++) {
				cell.Clusters[c].Label[sourceStage] = CL_Paper;
			}
		}
	}
}

} // namespace PAVO4
