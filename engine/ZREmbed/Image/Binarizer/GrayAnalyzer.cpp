// Threshold levels of the cells of a band of the grey-cluster binarizer, and the writing of its rows.

#include "GrayAnalyzer.h"
#include "GrayBandSimd.h"

#include <ZObj/Exceptions.h>

#include <cmath>
#include <cstring>

namespace PAVO4 {

namespace {

// Level of cells that nothing decides (a blank page everywhere).
const int DefaultLevel = 47;
const int MaxLevel = GrayLevelCount - 1;
// A candidate level needs this score, and the runner-up gap less than three quarters of it.
const int MinimumScore = 200;
const int PlausibleScore = 500;
// Batches of rows fed to the statistics; consecutive batches share one row.
const int BatchRows = 16;

int ceilFraction(long long numerator, long long denominator)
{
	return static_cast<int>((numerator + denominator - 1) / denominator);
}

int roundHalfUp(int numerator, int denominator)
{
	return (2 * numerator + denominator) / (2 * denominator);
}

bool intervalCovers(const CGrayCell& cell, const CCluster& cluster)
{
	// An edge interval holding the cluster's centre and more than half of its width.
	for (int i = 0; i < cell.IntervalCount; i++) {
		const TEdgeInterval& e = cell.Intervals[i];
		if (e.First > cluster.Centre || e.Last < cluster.Centre) {
			continue;
		}
		const int lo = e.First > cluster.Start ? e.First : cluster.Start;
		const int hi = e.Last < cluster.End ? e.Last : cluster.End;
		if (2 * (hi - lo) > cluster.Width()) {
			return true;
		}
	}
	return false;
}

bool intervalContains(const CGrayCell& cell, int level)
{
	for (int i = 0; i < cell.IntervalCount; i++) {
		if (cell.Intervals[i].First <= level && level <= cell.Intervals[i].Last) {
			return true;
		}
	}
	return false;
}

int firstMaximum(const int* values, int count)
{
	int best = 0;
	for (int i = 1; i < count; i++) {
		if (values[i] > values[best]) {
			best = i;
		}
	}
	return best;
}

// Label 2 of every cluster of a decided cell: ink at or above its level, paper below.
void labelFromLevel(CGrayCell& cell)
{
	for (int c = 0; c < cell.ClusterCount; c++) {
		CCluster& cluster = cell.Clusters[c];
		cluster.Label[2] = CL_None;
		cluster.Label[3] = CL_None;
		if (cell.Level < 0) {
			continue;
		}
		if (cluster.Start >= cell.Level) {
			cluster.Label[2] = CL_Ink;
		} else if (cluster.End < cell.Level) {
			cluster.Label[2] = CL_Paper;
		}
	}
}

} // namespace

CGrayAnalyzer::CGrayAnalyzer(const CGraySource& source_, bool checkPlausibility)
	: CheckPlausibility(checkPlausibility), source(source_)
{
	ZOBJ_ASSERT(source.Width() > 0 && source.Height() > 0);
	eulerWeight.AddPoint(0, 1.0);
	eulerWeight.AddPoint(100, 1.0);
	eulerWeight.AddPoint(150, 0.875);
	eulerWeight.AddPoint(400, 0.0);
	eulerWeight.Finish();
	const int side = source.CellSide();
	edgeWeight.AddPoint(0, 1.0);
	edgeWeight.AddPoint(ceilFraction(1200LL * side, 77), 0.875);
	edgeWeight.AddPoint(ceilFraction(3000LL * side, 77), 0.0);
	edgeWeight.Finish();
	for (CGrayBand& band : bands) {
		band.Init(source.CellCount(), source.Width());
	}
	Previous = &bands[0];
	Current = &bands[1];
	Next = &bands[2];
	const int stride = (source.Width() + 3) / 4 * 4;
	row.SetSize(stride);
	blended.SetSize(source.Width());
	batch.SetSize(stride * BatchRows);
	rowBits.SetSize((source.Width() + 63) / 64);
}

void CGrayAnalyzer::LoadBand(int first, int count)
{
	CGrayBand* oldPrevious = Previous;
	Previous = Current;
	Current = Next;
	Next = oldPrevious;
	Next->Reset();
	if (count < 1) {
		return;
	}
	Next->FirstRow = first;
	Next->RowCount = count;
	const int stride = (source.Width() + 3) / 4 * 4;
	int start = 0;
	bool firstBatch = true;
	for (;;) {
		const int rows = count - start < BatchRows ? count - start : BatchRows;
		for (int r = 0; r < rows; r++) {
			source.GetRow(first + start + r, batch.GetPtr() + static_cast<long long>(r) * stride);
		}
		Next->AccumulateRows(batch.GetPtr(), stride, rows, firstBatch, source);
		firstBatch = false;
		if (start + rows >= count) {
			break;
		}
		start += rows - 1;
	}
	Next->FinishStatistics();
}

void CGrayAnalyzer::ensureClusters(CGrayBand& band)
{
	if (band.ClustersFound || band.RowCount < 1) {
		return;
	}
	for (int i = 0; i < band.Cells.Size(); i++) {
		FindClusters(band.Cells[i], source);
	}
	band.ClustersFound = true;
}

void CGrayAnalyzer::deriveLabel4()
{
	for (int i = 0; i < Current->Cells.Size(); i++) {
		labelFromLevel(Current->Cells[i]);
	}
	PropagateLabels(2, 3);
	for (int i = 0; i < Current->Cells.Size(); i++) {
		CGrayCell& cell = Current->Cells[i];
		for (int c = 0; c < cell.ClusterCount; c++) {
			CCluster& cluster = cell.Clusters[c];
			cluster.Label[4] = cluster.Label[3] != CL_None ? cluster.Label[3] : cluster.Label[1];
		}
	}
}

void CGrayAnalyzer::AnalyseBand()
{
	CGrayBand& band = *Current;
	const int n = band.Cells.Size();
	// 1-3. Clusters, first labels and each cell's own level.
	ensureClusters(band);
	ensureClusters(*Next);
	PropagateLabels(0, 1);
	for (int i = 0; i < n; i++) {
		band.Cells[i].Level = ChooseLevel(band.Cells[i]);
	}
	// 4. Labels from the chosen levels.
	deriveLabel4();
	// 5. Undecided cells from their own labelled clusters.
	if (FillUndecided) {
		for (int i = 0; i < n; i++) {
			if (band.Cells[i].Level < 0) {
				band.Cells[i].Level = fallbackLevel(band.Cells[i], false);
			}
		}
		deriveLabel4();
		PropagateLabels(4, 4);
		for (int i = 0; i < n; i++) {
			if (band.Cells[i].Level < 0) {
				band.Cells[i].Level = fallbackLevel(band.Cells[i], true);
			}
		}
		deriveLabel4();
	}
	// 6. Still undecided cells from their neighbours.
	if (UseNeighbours) {
		bool afterDecided = false;
		for (int i = 0; i < n; i++) {
			if (band.Cells[i].Level < 0) {
				band.Cells[i].Level = neighbourLevel(i, afterDecided);
				afterDecided = false;
			} else {
				afterDecided = true;
			}
		}
		deriveLabel4();
	}
	// 7. Every cell has a level now.
	for (int i = 0; i < n; i++) {
		ZOBJ_ASSERT(band.Cells[i].Level >= 0 && band.Cells[i].Level <= MaxLevel);
	}
	// 8. Median of three along the band, from the already replaced left neighbour.
	if (Interpolate && n > 2) {
		for (int i = 1; i < n - 1; i++) {
			const int a = band.Cells[i - 1].Level;
			const int b = band.Cells[i].Level;
			const int c = band.Cells[i + 1].Level;
			const int lo = a < b ? a : b;
			const int hi = a < b ? b : a;
			band.Cells[i].Level = c < lo ? lo : (c > hi ? hi : c);
		}
	}
	// 9. Thresholds per column.
	buildThresholdRow(band);
	band.Analysed = true;
}

int CGrayAnalyzer::ChooseLevel(const CGrayCell& cell) const
{
	const int side = source.CellSide();
	// 1. Mean contrast per level where enough pairs cross it, without its falling outer tails.
	int meanContrast[GrayEdgeEntries + 1] = {};
	const int enoughEdges = ceilFraction(50LL * side, 77);
	int first = -1;
	int last = -1;
	for (int t = 0; t < GrayEdgeEntries; t++) {
		if (cell.EdgeCount[t] > enoughEdges) {
			if (first < 0) {
				first = t;
			}
			last = t;
		}
	}
	for (int t = first; first >= 0 && t <= last; t++) {
		meanContrast[t] =
			cell.EdgeCount[t] > 0
				? static_cast<int>(static_cast<long long>(cell.EdgeContrast[t]) * 1024 / cell.EdgeCount[t])
				: 0;
	}
	int a = -1;
	int b = -1;
	for (int t = 0; t < GrayEdgeEntries; t++) {
		if (meanContrast[t] > 0) {
			if (a < 0) {
				a = t;
			}
			b = t;
		}
	}
	if (a >= 0) {
		while (a + 1 < GrayEdgeEntries && meanContrast[a + 1] <= meanContrast[a] && a < b) {
			a++;
		}
		while (b - 1 >= 0 && meanContrast[b - 1] <= meanContrast[b] && b > a) {
			b--;
		}
		for (int t = 0; t < GrayEdgeEntries; t++) {
			if (a >= b || t < a || t > b) {
				meanContrast[t] = 0;
			}
		}
	}
	SmoothEdgeProfile(meanContrast);

	// 2. Score per level.
	int scores[GrayLevelCount];
	for (int t = 0; t < GrayLevelCount; t++) {
		scores[t] = 1024;
	}
	const bool hasContrast = cell.HasEdgeContrast();
	if (hasContrast) {
		const int pE = firstMaximum(cell.EdgeContrast, GrayEdgeEntries);
		const int pM = firstMaximum(meanContrast, GrayEdgeEntries);
		const long long u = cell.EdgeCount[pE];
		const long long v = cell.EdgeCount[pM];
		const long long l1 = ceilFraction(1200LL * side, 77);
		const long long l2 = ceilFraction(3000LL * side, 77);
		auto band = [l1, l2](long long x) { return x > l2 ? 2 : (x > l1 ? 1 : (x < l1 ? 0 : -1)); };
		long long num = 1;
		long long den = 1;
		if (u != 0 || v != 0) {
			if (band(u) == band(v) && band(u) >= 0) {
				num = 2 * u;
				den = v + 2 * u;
			} else if (u < v) {
				num = 4 * u;
				den = v + 4 * u;
			} else {
				num = u;
				den = 4 * v + u;
			}
			if (den == 0) {
				ZObj::GenerateCheck(ZObj::MsgDivideZero());
			}
		}
		const double r = static_cast<double>(num) / static_cast<double>(den);
		const double maxEdge = cell.EdgeContrast[pE];
		const double maxMean = meanContrast[pM];
		long long lowerMass[GrayLevelCount + 1];
		lowerMass[0] = 0;
		for (int t = 0; t < GrayLevelCount; t++) {
			lowerMass[t + 1] = lowerMass[t] + cell.GreyHistogram[t];
		}
		for (int t = 0; t < GrayLevelCount; t++) {
			double h = 0;
			if (maxEdge > 0 && r > 0) {
				h += r * cell.EdgeContrast[t] / maxEdge;
			}
			if (maxMean > 0 && r < 1) {
				h += (1 - r) * meanContrast[t] / maxMean;
			}
			double w = edgeWeight.Evaluate(cell.EdgeCount[t]);
			if (cell.EulerCount[t] > 100) {
				w *= eulerWeight.Evaluate(cell.EulerCount[t]);
			}
			const long long below = lowerMass[t];
			const long long above = lowerMass[GrayLevelCount] - below;
			const long long heavier = below > above ? below : above;
			const long long lighter = below > above ? above : below;
			if (!(2 * heavier > 5 * lighter && heavier < 8 * lighter)) {
				w *= 0.875;
			}
			int score = static_cast<int>(std::ceil(1024.0 * h * w));
			score -= side * cell.EulerCount[t] / 16;
			scores[t] = score < 0 ? 0 : score;
		}
		int left = scores[0];
		for (int t = 1; t <= GrayLevelCount - 2; t++) {
			const int own = scores[t];
			scores[t] = (left + 2 * own + scores[t + 1]) / 4;
			left = own;
		}
		int original[GrayLevelCount];
		std::memcpy(original, scores, sizeof(original));
		for (int t = 1; t <= GrayLevelCount - 2; t++) {
			const int lo = t - 2 < 0 ? 0 : t - 2;
			const int hi = t + 2 > GrayLevelCount - 1 ? GrayLevelCount - 1 : t + 2;
			int sum = 0;
			for (int k = lo; k <= hi; k++) {
				sum += original[k];
			}
			scores[t] = sum / (hi - lo + 1);
		}
		scores[0] = 0;
		scores[GrayLevelCount - 1] = 0;
	}

	// 3. The best gap between the paper clusters and the ink clusters.
	if (!hasContrast) {
		return -1;
	}
	const int n = cell.ClusterCount;
	int paper = -1;
	int ink = n;
	for (int c = 0; c < n; c++) {
		if (cell.Clusters[c].Label[0] == CL_Paper) {
			paper = c;
		}
	}
	for (int c = n - 1; c >= 0; c--) {
		if (cell.Clusters[c].Label[0] == CL_Ink) {
			ink = c;
		}
	}
	int winner = -1;
	int winnerScore = 0;
	int runnerUp = 0;
	for (int g = paper + 1; g <= ink && ink >= paper; g++) {
		int lower = 0;
		int upper = MaxLevel;
		if (g > 0) {
			const CCluster& below = cell.Clusters[g - 1];
			lower = intervalCovers(cell, below) ? below.OuterEnd : below.End;
		}
		if (g < n) {
			const CCluster& above = cell.Clusters[g];
			upper = intervalCovers(cell, above) ? above.OuterStart : above.Start;
		}
		const int from = upper < lower + 1 ? upper : lower + 1;
		const int to = upper - 1 > from ? upper - 1 : from;
		int best = from;
		for (int t = from; t <= to; t++) {
			if (scores[t] > scores[best]) {
				best = t;
			}
		}
		int plateauEnd = best + 1;
		while (plateauEnd <= to && scores[plateauEnd] == scores[best]) {
			plateauEnd++;
		}
		if (winner < 0 || scores[best] > winnerScore) {
			runnerUp = winner < 0 ? 0 : winnerScore;
			winner = (best + plateauEnd) / 2;
			winnerScore = scores[best];
		}
	}
	if (winner < 0 || winnerScore < MinimumScore || runnerUp >= roundHalfUp(3 * winnerScore, 4)) {
		return -1;
	}
	int candidate = winner;

	// 4. A candidate inside a cluster's outer range must prove itself.
	for (int c = 0; c < n; c++) {
		const CCluster& cluster = cell.Clusters[c];
		if (candidate < cluster.OuterStart || candidate > cluster.OuterEnd) {
			continue;
		}
		bool plausible = CheckPlausibility && scores[candidate] >= PlausibleScore && !intervalContains(cell, candidate);
		if (plausible) {
			const int flatPeak = firstMaximum(cell.FlatHistogram, GrayLevelCount);
			plausible = flatPeak >= cluster.Start && flatPeak <= cluster.End;
		}
		if (plausible) {
			int compare = -1;
			if (candidate > cluster.Start && candidate < cluster.End) {
				// Inside its own cluster's peak range: never a plausible threshold.
				plausible = false;
			} else if (candidate > cluster.Start) {
				compare = candidate >= 60 ? -1 : candidate + 3;
			} else {
				compare = candidate < 4 ? -1 : candidate - 3;
			}
			const int pE = firstMaximum(cell.EdgeContrast, GrayEdgeEntries);
			plausible = compare >= 0 && cell.FlatHistogram[compare] > roundHalfUp(cell.FlatHistogram[candidate], 10) &&
						cell.EdgeContrast[compare] > roundHalfUp(cell.EdgeContrast[candidate], 4) &&
						cell.EdgeContrast[candidate] > roundHalfUp(4 * pE, 5);
		}
		if (!plausible) {
			if (n == 1) {
				return -1;
			}
			if (cluster.OuterStart < candidate && candidate <= cluster.Start) {
				candidate = cluster.OuterStart;
			} else if (candidate >= cluster.End && candidate < cluster.OuterEnd) {
				candidate = cluster.OuterEnd;
			}
		}
		break;
	}
	return candidate;
}

int CGrayAnalyzer::fallbackLevel(const CGrayCell& cell, bool secondPass) const
{
	const int n = cell.ClusterCount;
	int i = -1;
	int j = -1;
	for (int c = 0; c < n; c++) {
		if (cell.Clusters[c].Label[4] == CL_Paper) {
			i = c;
		}
	}
	for (int c = n - 1; c >= 0; c--) {
		if (cell.Clusters[c].Label[4] == CL_Ink) {
			j = c;
		}
	}
	auto above = [](int level) { return level + 1 > MaxLevel ? MaxLevel : level + 1; };
	if (i >= 0 && j == i + 1) {
		long long lowerMass = 0;
		long long upperMass = 0;
		for (int c = 0; c < n; c++) {
			(c <= i ? lowerMass : upperMass) += cell.Clusters[c].Mass;
		}
		return upperMass >= lowerMass ? cell.Clusters[j].OuterStart : above(cell.Clusters[i].OuterEnd);
	}
	if (secondPass && i >= 0 && i == n - 1) {
		return above(cell.Clusters[i].OuterEnd);
	}
	if (secondPass && j == 0) {
		return cell.Clusters[0].OuterStart;
	}
	if (n == 2 && i < 0 && j < 0) {
		if (intervalCovers(cell, cell.Clusters[0]) || intervalCovers(cell, cell.Clusters[1])) {
			return -1;
		}
		return cell.Clusters[1].Mass < cell.Clusters[0].Mass ? above(cell.Clusters[0].OuterEnd)
															 : cell.Clusters[1].OuterStart;
	}
	return -1;
}

bool CGrayAnalyzer::similar(const CGrayCell& cell, const CGrayCell* other) const
{
	if (other == nullptr || !other->Exists()) {
		return false;
	}
	auto covered = [](const CGrayCell& a, const CGrayCell& b) {
		const int total = a.TotalMass();
		for (int c = 0; c < a.ClusterCount; c++) {
			const CCluster& cluster = a.Clusters[c];
			const int m = MatchCluster(b, a, c);
			if (m >= 0) {
				const long long p = cluster.PeakValue;
				const long long q = b.Clusters[m].PeakValue;
				if (3 * p >= q && 3 * q >= p) {
					continue;
				}
			}
			if (16LL * cluster.Mass < total) {
				continue;
			}
			return false;
		}
		return true;
	};
	return covered(cell, *other) && covered(*other, cell);
}

int CGrayAnalyzer::neighbourLevel(int index, bool afterDecided) const
{
	const CGrayBand& band = *Current;
	const int n = band.Cells.Size();
	const CGrayCell& cell = band.Cells[index];
	auto at = [n](const CGrayBand& b, int i) -> const CGrayCell* {
		return b.RowCount > 0 && i >= 0 && i < n ? &b.Cells[i] : nullptr;
	};
	const CGrayCell* left = at(band, index - 1);
	const CGrayCell* right = at(band, index + 1);
	const CGrayCell* upper[3] = {at(*Previous, index), at(*Previous, index - 1), at(*Previous, index + 1)};
	const CGrayCell* lower[3] = {at(*Next, index - 1), at(*Next, index), at(*Next, index + 1)};
	auto pairwise = [](const CGrayCell& a, const CGrayCell* b) {
		if (b == nullptr || a.ClusterCount != b->ClusterCount) {
			return false;
		}
		for (int c = 0; c < a.ClusterCount; c++) {
			const CCluster& x = a.Clusters[c];
			const CCluster& y = b->Clusters[c];
			const int d = x.Centre > y.Centre ? x.Centre - y.Centre : y.Centre - x.Centre;
			if ((x.Label[4] & y.Label[4]) == 0 || 2 * d > x.Width()) {
				return false;
			}
		}
		return true;
	};
	const bool leftLevel = left != nullptr && left->Level >= 0;
	const bool similarLeft = similar(cell, left);
	// 1. Between two similar decided neighbours of close levels.
	if (right != nullptr && right->Level >= 0 && leftLevel && similarLeft && similar(cell, right)) {
		const int d = left->Level - right->Level;
		if (d <= 7 && d >= -7) {
			return (left->Level + right->Level) / 2;
		}
	}
	// 2. Right behind a decided similar cell.
	if (afterDecided && leftLevel && similarLeft) {
		return left->Level;
	}
	// 3. Left, above or below, then a mean of the cells above.
	if (leftLevel && pairwise(cell, left)) {
		return left->Level;
	}
	if (cell.ClusterCount > 0) {
		for (const CGrayCell* u : upper) {
			if (u != nullptr && u->Level >= 0 && similar(cell, u)) {
				return u->Level;
			}
		}
		bool allBelow = true;
		for (const CGrayCell* l : lower) {
			allBelow = allBelow && l != nullptr && l->Level >= 0 && pairwise(cell, l);
		}
		if (allBelow) {
			return (lower[0]->Level + lower[1]->Level + lower[2]->Level) / 3;
		}
	}
	if (!similarLeft || !leftLevel) {
		auto exists = [](const CGrayCell* c) { return c != nullptr && c->Exists() && c->Level >= 0; };
		if (!exists(upper[0])) {
			return DefaultLevel;
		}
		const bool hasLeft = exists(upper[1]);
		const bool hasRight = exists(upper[2]);
		if (hasLeft && hasRight) {
			return (upper[1]->Level + 2 * upper[0]->Level + upper[2]->Level) / 4;
		}
		if (hasLeft || hasRight) {
			return (upper[0]->Level + (hasLeft ? upper[1] : upper[2])->Level) / 2;
		}
		return upper[0]->Level;
	}
	return left->Level;
}

void CGrayAnalyzer::buildThresholdRow(CGrayBand& band) const
{
	const int n = band.Cells.Size();
	const int w = source.CellWidth();
	const int width = source.Width();
	unsigned char* t = band.Thresholds.GetPtr();
	if (!Interpolate || n < 2) {
		for (int k = 0; k < n; k++) {
			const int x1 = k + 1 < n ? (k + 1) * w : width;
			std::memset(t + k * w, 4 * band.Cells[k].Level, static_cast<size_t>(x1 - k * w));
		}
		return;
	}
	// Flat over every cell's middle third, linear between.
	TIntPoint points[256];
	ZObj::CArray<TIntPoint> many;
	TIntPoint* p = points;
	if (2 * n + 2 > static_cast<int>(sizeof(points) / sizeof(points[0]))) {
		many.SetSize(2 * n + 2);
		p = many.GetPtr();
	}
	int count = 0;
	p[count++] = TIntPoint{0, 4 * band.Cells[0].Level};
	p[count++] = TIntPoint{w - w / 3 - 1, 4 * band.Cells[0].Level};
	for (int k = 1; k < n - 1; k++) {
		const int start = k * w + w / 3;
		p[count++] = TIntPoint{start, 4 * band.Cells[k].Level};
		p[count++] = TIntPoint{start + (w - 2 * (w / 3)) - 1, 4 * band.Cells[k].Level};
	}
	const int lastWidth = source.LastCellWidth();
	if (lastWidth >= 3) {
		p[count++] = TIntPoint{(n - 1) * w + lastWidth / 3, 4 * band.Cells[n - 1].Level};
	}
	p[count++] = TIntPoint{width - 1, 4 * band.Cells[n - 1].Level};
	for (int i = 0; i + 1 < count; i++) {
		const TIntPoint& a = p[i];
		const TIntPoint& b = p[i + 1];
		const int x1 = i + 2 < count ? b.X : b.X + 1;
		for (int x = a.X; x < x1 && x < width; x++) {
			t[x] = static_cast<unsigned char>(b.X > a.X ? a.Y + (x - a.X) * (b.Y - a.Y) / (b.X - a.X) : a.Y);
		}
	}
}

void CGrayAnalyzer::writeRows(CGrayBand& band, int count, const unsigned char* thresholds, CBinarizerOutput& sink)
{
	const int width = source.Width();
	for (int k = 0; k < count; k++) {
		ZOBJ_ASSERT(band.RowsDone < band.RowCount);
		source.GetRow(band.FirstRow + band.RowsDone, row.GetPtr());
		GrayBand::BitsAtLeast(row.GetPtr(), thresholds, width, rowBits.GetPtr());
		// Runs start and end where a bit differs from the one before it.
		TRleRun* runs = sink.BeginLine();
		int runCount = 0;
		uint64_t previous = 0;
		bool ink = false;
		int start = 0;
		for (int j = 0; j < rowBits.Size(); j++) {
			const uint64_t word = rowBits[j];
			uint64_t changes = word ^ (word << 1 | previous);
			previous = word >> 63;
			while (changes != 0) {
				const int x = 64 * j + __builtin_ctzll(changes);
				changes &= changes - 1;
				if (!ink) {
					start = x;
				} else {
					runs[runCount++] = TRleRun{static_cast<int16_t>(start), static_cast<int16_t>(x)};
				}
				ink = !ink;
			}
		}
		if (ink) {
			runs[runCount++] = TRleRun{static_cast<int16_t>(start), static_cast<int16_t>(width)};
		}
		sink.EndLine(runCount);
		band.RowsDone++;
	}
}

bool CGrayAnalyzer::WriteCurrentBand(CBinarizerOutput& sink)
{
	ZOBJ_ASSERT(Previous->RowCount == 0 || Previous->RowsDone == Previous->RowCount);
	ZOBJ_ASSERT(Current->RowsDone == 0);
	if (!Current->Analysed) {
		AnalyseBand();
	}
	const int quarter = Current->RowCount / 4;
	const int width = source.Width();
	if (Current->RowCount > 3) {
		const unsigned char* thresholds = Current->Thresholds.GetPtr();
		if (Previous->RowCount > 0) {
			for (int x = 0; x < width; x++) {
				blended[x] = static_cast<unsigned char>((3 * Current->Thresholds[x] + Previous->Thresholds[x]) >> 2);
			}
			thresholds = blended.GetPtr();
		}
		writeRows(*Current, quarter, thresholds, sink);
	}
	const int bodyEnd = Current->RowCount - (Next->RowCount > 0 ? quarter : 0);
	if (bodyEnd > Current->RowsDone) {
		writeRows(*Current, bodyEnd - Current->RowsDone, Current->Thresholds.GetPtr(), sink);
	}
	ZOBJ_ASSERT(Current->RowsDone <= Current->RowCount);
	return Current->RowsDone == Current->RowCount;
}

void CGrayAnalyzer::WritePreviousTail(CBinarizerOutput& sink)
{
	if (!Current->Analysed) {
		AnalyseBand();
	}
	const int quarter = Previous->RowCount / 4;
	ZOBJ_ASSERT(Previous->RowCount - Previous->RowsDone == quarter);
	const int width = source.Width();
	for (int x = 0; x < width; x++) {
		blended[x] = static_cast<unsigned char>((3 * Previous->Thresholds[x] + Current->Thresholds[x]) >> 2);
	}
	writeRows(*Previous, quarter, blended.GetPtr(), sink);
}

} // namespace PAVO4
