#include "SimpleHistogramClustersFinder.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Image {

namespace {

const char* const Source = "Image/Services/Core/src/SimpleHistogramClustersFinder";

void require(bool condition, const wchar_t* message, int line)
{
	if (!condition) {
		ZObj::GenerateInternalError(0, message, L"", Source, line, 0);
	}
}

// Halves away from zero, then truncation.
int roundAway(double value)
{
	return static_cast<int>(value < 0 ? value - 0.5 : value + 0.5);
}

int roundedDivide(int value, int divisor)
{
	return value > 0 ? (value + divisor / 2) / divisor : 0;
}

} // namespace

int CHistogramCluster::GetMean() const
{
	if (Sum < 0 || Total <= 0) {
		ZObj::GenerateInternalError(0, L"mean of a cluster without counts", L"",
									"Image/Services/Core/src/SimpleHistogramClustersFinder.h", __LINE__, 0);
	}
	return static_cast<int>((Sum + Total / 2) / Total);
}

CSimpleHistogramClustersFinder::CSimpleHistogramClustersFinder(const ZObj::CArray<int>& counts)
{
	require(counts.Size() >= 2, L"a histogram of fewer than two bins", __LINE__);
	for (int i = 0; i < counts.Size(); i++) {
		histogram.Add(counts[i]);
	}
}

CSimpleHistogramClustersFinder::CSimpleHistogramClustersFinder(const int (&counts)[256])
{
	for (const int count : counts) {
		histogram.Add(count);
	}
}

void CSimpleHistogramClustersFinder::SmoothHistogram()
{
	const int n = histogram.Size();
	smoothed.DeleteAll();
	for (int i = 0; i < n; i++) {
		smoothed.Add(histogram[i]);
	}
	std::vector<int> s(static_cast<std::size_t>(n));
	for (int pass = 0; pass < 3; pass++) {
		for (int i = 0; i < n; i++) {
			s[static_cast<std::size_t>(i)] = smoothed[i];
		}
		smoothed[0] = roundedDivide(2 * s[0] + s[1], 3);
		smoothed[n - 1] = roundedDivide(s[static_cast<std::size_t>(n - 2)] + 2 * s[static_cast<std::size_t>(n - 1)], 3);
		for (int i = 1; i < n - 1; i++) {
			const std::size_t k = static_cast<std::size_t>(i);
			smoothed[i] = roundedDivide(s[k - 1] + 2 * s[k] + s[k + 1], 4);
		}
	}
}

void CSimpleHistogramClustersFinder::measure(CHistogramCluster& cluster, const ZObj::CArray<int>& counts) const
{
	cluster.Peak = cluster.First;
	cluster.PeakCount = counts[cluster.First];
	cluster.Sum = 0;
	cluster.Total = 0;
	for (int i = cluster.First; i <= cluster.Last; i++) {
		if (counts[i] > cluster.PeakCount) {
			cluster.Peak = i;
			cluster.PeakCount = counts[i];
		}
		cluster.Sum += static_cast<ZObj::int64>(i) * counts[i];
		cluster.Total += counts[i];
	}
}

void CSimpleHistogramClustersFinder::FindInitialClusters()
{
	const int n = smoothed.Size();
	require(n == histogram.Size(), L"smoothed histogram of another size", __LINE__);
	std::vector<int> extrema{0};
	bool seekingMaximum = true;
	for (int i = 0; i <= n - 2; i++) {
		const int before = i > 0 ? smoothed[i - 1] : 0;
		if (seekingMaximum && smoothed[i] >= before && smoothed[i] > smoothed[i + 1]) {
			extrema.push_back(i);
			seekingMaximum = false;
		} else if (!seekingMaximum && smoothed[i] <= before && smoothed[i] < smoothed[i + 1]) {
			extrema.push_back(i);
			seekingMaximum = true;
		}
	}
	if (seekingMaximum && smoothed[n - 1] > 0) {
		extrema.push_back(n - 1);
		extrema.push_back(n);
	} else if (!seekingMaximum) {
		extrema.push_back(n);
	}
	require(extrema.size() >= 3 && extrema.size() % 2 == 1, L"a histogram without a maximum", __LINE__);
	total = 0;
	for (std::size_t j = 0; j + 2 < extrema.size(); j += 2) {
		CHistogramCluster cluster;
		cluster.First = extrema[j];
		cluster.Last = extrema[j + 2] - 1;
		measure(cluster, smoothed);
		clusters.Add(cluster);
		total += cluster.Total;
	}
}

bool CSimpleHistogramClustersFinder::IsDistinctPeak(const CHistogramCluster& cluster) const
{
	if (cluster.Total < total / 10) {
		return false;
	}
	int k = 0;
	for (int i = cluster.First; i <= cluster.Last; i++) {
		k += smoothed[i] > cluster.PeakCount / 3;
	}
	require(k > 0, L"a cluster without its peak", __LINE__);
	if (4 * k > 3 * cluster.Width()) {
		return false;
	}
	const int n = smoothed.Size();
	const int left = cluster.First == 0 ? 0 : smoothed[cluster.First];
	const int right = cluster.Last == n - 1 ? 0 : smoothed[cluster.Last];
	return 10 * std::max(left, right) <= cluster.PeakCount;
}

int CSimpleHistogramClustersFinder::GetMergeScore(const CHistogramCluster& a, const CHistogramCluster& b) const
{
	const int n = smoothed.Size();
	require(n > 0 && a.Last + 1 == b.First && a.Total > 0 && b.Total > 0 && a.Width() > 0 && b.Width() > 0 &&
				a.GetMean() != b.GetMean() && a.PeakCount > 0 && b.PeakCount > 0,
			L"clusters that cannot be merged", __LINE__);
	const double d = std::abs(a.GetMean() - b.GetMean());
	const double q = d / n;
	const double v = std::min(smoothed[a.Last], smoothed[b.First]);
	const double r1 = v / std::min(a.PeakCount, b.PeakCount);
	const double r2 = v / std::max(a.PeakCount, b.PeakCount);
	require(r1 < 1 && r2 < 1, L"a valley as high as a peak", __LINE__);
	const auto isSmall = [&](const CHistogramCluster& c) {
		return c.Total < total / 200 && c.First != 0 && c.Last != n - 1;
	};
	const bool smallA = isSmall(a);
	const bool smallB = isSmall(b);
	if (smallA != smallB) {
		return 10000 + roundAway(r1 / (q * (1 - r1)));
	}
	if (smallA && smallB) {
		return 5000 + std::min(roundAway(r1 / (q * (1 - r1))), 5000);
	}
	if ((IsDistinctPeak(a) && IsDistinctPeak(b)) || r1 < 0.075 || q > 0.35 || q > 0.6 * r1 ||
		(r1 < 0.8 && q > 0.2 && r2 < 0.3)) {
		return -1;
	}
	const bool aSmaller = a.Total <= b.Total;
	const double w = aSmaller ? static_cast<double>(a.Width()) / b.Width() : static_cast<double>(b.Width()) / a.Width();
	return std::min(roundAway(10 * r1 / (q * (1 - r1) * w)), 5000);
}

void CSimpleHistogramClustersFinder::MergeClusters()
{
	require(clusters.Size() > 0, L"no cluster to merge", __LINE__);
	while (clusters.Size() >= 2) {
		int best = -1;
		int bestScore = 0;
		for (int i = 0; i + 1 < clusters.Size(); i++) {
			const int score = GetMergeScore(clusters[i], clusters[i + 1]);
			if (score > bestScore) {
				best = i;
				bestScore = score;
			}
		}
		if (best < 0) {
			break;
		}
		CHistogramCluster& left = clusters[best];
		const CHistogramCluster right = clusters[best + 1];
		left.Last = right.Last;
		if (right.PeakCount > left.PeakCount) {
			left.Peak = right.Peak;
			left.PeakCount = right.PeakCount;
		}
		left.Sum += right.Sum;
		left.Total += right.Total;
		clusters.DeleteAt(best + 1);
	}
}

void CSimpleHistogramClustersFinder::TrimClusters()
{
	for (int c = 0; c < clusters.Size(); c++) {
		CHistogramCluster& cluster = clusters[c];
		require(cluster.Total > 0, L"a cluster without counts", __LINE__);
		const int budget = cluster.Total / 100;
		const int low = cluster.PeakCount / 20;
		int dropped = 0;
		while (dropped + histogram[cluster.First] <= budget && histogram[cluster.First] <= low) {
			require(cluster.First < cluster.Last, L"a trim through the whole cluster", __LINE__);
			dropped += histogram[cluster.First];
			cluster.Sum -= static_cast<ZObj::int64>(cluster.First) * histogram[cluster.First];
			cluster.Total -= histogram[cluster.First];
			cluster.First++;
		}
		dropped = 0;
		while (dropped + histogram[cluster.Last] <= budget && histogram[cluster.Last] <= low) {
			require(cluster.Last > cluster.First, L"a trim through the whole cluster", __LINE__);
			dropped += histogram[cluster.Last];
			cluster.Sum -= static_cast<ZObj::int64>(cluster.Last) * histogram[cluster.Last];
			cluster.Total -= histogram[cluster.Last];
			cluster.Last--;
		}
	}
}

void CSimpleHistogramClustersFinder::FindClusters(ZObj::CArray<CHistogramCluster>& out)
{
	SmoothHistogram();
	FindInitialClusters();
	if (total == 0) {
		return;
	}
	MergeClusters();
	for (int c = 0; c < clusters.Size(); c++) {
		measure(clusters[c], histogram);
	}
	TrimClusters();
	out.DeleteAll();
	for (int c = 0; c < clusters.Size(); c++) {
		out.Add(clusters[c]);
	}
}

void CSimpleHistogramClustersFinder::FindClusters(ZObj::CArray<CHistogramCluster>& out, ZObj::CArray<int>& smoothedOut)
{
	FindClusters(out);
	smoothedOut.DeleteAll();
	for (int i = 0; i < smoothed.Size(); i++) {
		smoothedOut.Add(smoothed[i]);
	}
}

} // namespace Image
