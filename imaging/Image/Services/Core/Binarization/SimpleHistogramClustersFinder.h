#pragma once
// Splits a histogram of counts into clusters of neighbouring bins around one mode each: the histogram is
// smoothed and cut at the valleys between its maxima, weakly separated or tiny neighbours are merged, and
// thin tails are trimmed from the clusters measured on the unsmoothed counts.

#include <ZObj/Array.h>
#include <ZObj/Types.h>

namespace Image {

struct CHistogramCluster {
	int First = 0;
	// Inclusive.
	int Last = 0;
	int Peak = 0;
	int PeakCount = 0;
	ZObj::int64 Sum = 0;
	int Total = 0;

	// The mean bin, halves rounded up; a cluster without counts is an internal error.
	int GetMean() const;
	int Width() const { return Last + 1 - First; }
};

class CSimpleHistogramClustersFinder {
public:
	// At least two bins (internal error otherwise).
	explicit CSimpleHistogramClustersFinder(const ZObj::CArray<int>& histogram);
	explicit CSimpleHistogramClustersFinder(const int (&histogram)[256]);

	// Once per object. An empty histogram leaves `clusters` as it was.
	void FindClusters(ZObj::CArray<CHistogramCluster>& clusters);
	void FindClusters(ZObj::CArray<CHistogramCluster>& clusters, ZObj::CArray<int>& smoothedHistogram);

	// The score of merging a cluster with its right neighbour; not positive when they stay apart.
	int GetMergeScore(const CHistogramCluster& left, const CHistogramCluster& right) const;
	bool IsDistinctPeak(const CHistogramCluster& cluster) const;

private:
	ZObj::CArray<int> histogram;
	ZObj::CArray<int> smoothed;
	int total = 0;
	ZObj::CArray<CHistogramCluster> clusters;

	void SmoothHistogram();
	void FindInitialClusters();
	void MergeClusters();
	void measure(CHistogramCluster& cluster, const ZObj::CArray<int>& counts) const;
	void TrimClusters();
};

} // namespace Image
