// Histogram clusters: smoothing, cuts at valleys, merges of weak and tiny modes, trimmed tails.

#include <Image/Services/Core/Binarization/SimpleHistogramClustersFinder.h>

#include <ZObj/Exceptions.h>

#include "../ImageModelTestTools.h"

#include <gtest/gtest.h>

using namespace Image;

namespace {

ZObj::CArray<int> histogramOf(std::initializer_list<std::pair<int, int>> bins, int size = 256)
{
	ZObj::CArray<int> histogram;
	histogram.Add(0, size);
	for (const auto& bin : bins) {
		histogram[bin.first] = bin.second;
	}
	return histogram;
}

struct CFound {
	int First, Last, Mean, Total;
};

std::vector<CFound> clustersOf(const ZObj::CArray<int>& histogram)
{
	CSimpleHistogramClustersFinder finder(histogram);
	ZObj::CArray<CHistogramCluster> clusters;
	finder.FindClusters(clusters);
	std::vector<CFound> found;
	for (int i = 0; i < clusters.Size(); i++) {
		found.push_back(CFound{clusters[i].First, clusters[i].Last, clusters[i].GetMean(), clusters[i].Total});
	}
	return found;
}

} // namespace

TEST(SimpleHistogramClustersFinderTest, Clusters)
{
	// One spike: one cluster whose mean is the spike.
	const std::vector<CFound> spike = clustersOf(histogramOf({{100, 5000}}));
	ASSERT_EQ(1u, spike.size());
	EXPECT_EQ(100, spike[0].Mean);
	EXPECT_EQ(5000, spike[0].Total);

	// Two spikes apart stay apart.
	const std::vector<CFound> two = clustersOf(histogramOf({{30, 4000}, {200, 6000}}));
	ASSERT_EQ(2u, two.size());
	EXPECT_EQ(30, two[0].Mean);
	EXPECT_EQ(200, two[1].Mean);

	// A bump of less than 0.5 % between them joins a neighbour (whose trimmed tail it becomes).
	const std::vector<CFound> bump = clustersOf(histogramOf({{30, 4000}, {120, 20}, {200, 6000}}));
	ASSERT_EQ(2u, bump.size());
	EXPECT_EQ(30, bump[0].Mean);
	EXPECT_EQ(200, bump[1].Mean);

	// [0, 9, 0] smooths to [4, 4, 4]: one cluster over the three bins.
	ZObj::CArray<int> small = histogramOf({{1, 9}}, 3);
	CSimpleHistogramClustersFinder finder(small);
	ZObj::CArray<CHistogramCluster> clusters;
	ZObj::CArray<int> smoothed;
	finder.FindClusters(clusters, smoothed);
	ASSERT_EQ(3, smoothed.Size());
	EXPECT_EQ(4, smoothed[0]);
	EXPECT_EQ(4, smoothed[2]);
	ASSERT_EQ(1, clusters.Size());
	EXPECT_EQ(1, clusters[0].GetMean());

	EXPECT_NE(ImageModelTest::Raised([&] { (void)clustersOf(histogramOf({})); }), "none");
	EXPECT_NE(ImageModelTest::Raised([&] { (void)CSimpleHistogramClustersFinder(histogramOf({}, 1)); }), "none");
}
