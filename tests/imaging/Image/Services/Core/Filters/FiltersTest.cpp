#include "../../Transforms/TransformsTestTools.h"

#include <Image/Services/Core/Filters/LevelMaps.h>
#include <Image/Services/Core/Filters/TextureSmoothFilter.h>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;

// Random and smooth pictures against NumPy; the published single-pixel values; small images come back as
// they are.
TEST(FiltersTest, TextureSmoothing)
{
	// One reference run for every picture.
	std::vector<CPixels> sources;
	for (const ZObj::CSize size : {ZObj::CSize(47, 29), ZObj::CSize(3, 3), ZObj::CSize(40, 5)}) {
		for (bool smooth : {false, true}) {
			sources.push_back(RandomPixels(size.cx, size.cy, 1, 12, smooth));
		}
	}
	std::vector<CReferenceJob> jobs;
	for (const CPixels& source : sources) {
		jobs.push_back({"texture", &source, ""});
	}
	const std::vector<CPixels> expected = References(jobs);
	for (std::size_t i = 0; i < sources.size(); i++) {
		const CPtr<IImage> result = CTextureSmoothFilter(MakeImage(sources[i])).Smooth(false);
		EXPECT_EQ(PixelsOf(result).Bytes, expected[i].Bytes) << sources[i].Width << "x" << sources[i].Height;
	}
	CPixels dot = RandomPixels(9, 9, 1, 1);
	std::fill(dot.Bytes.begin(), dot.Bytes.end(), 200);
	dot.Bytes[4 * 9 + 4] = 0;
	const CPixels smoothed = PixelsOf(CTextureSmoothFilter(MakeImage(dot)).Smooth(true));
	EXPECT_EQ(smoothed.At(4, 4), 78);
	EXPECT_EQ(smoothed.At(3, 3), 198);
	EXPECT_EQ(smoothed.At(0, 0), 200);
	EXPECT_EQ(CTextureSmoothFilter::Weight(0), 25);
	EXPECT_EQ(CTextureSmoothFilter::Weight(-2), 23);
	EXPECT_EQ(CTextureSmoothFilter::Weight(255), 1);
	const CPtr<IImage> narrow = MakeImage(RandomPixels(2, 100, 1, 1));
	EXPECT_EQ(CTextureSmoothFilter(narrow).Smooth(false).Ptr(), narrow.Ptr());
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { CTextureSmoothFilter(MakeImage(RandomPixels(5, 5, 3, 1))); }));
}

TEST(FiltersTest, LevelMapsResolveAndFillGaps)
{
	CLevelMapPair pair;
	Clear(pair.First);
	Clear(pair.Second);
	for (int i = 0; i < 30; i++) {
		AddSample(pair, 100, 120);
	}
	for (int i = 0; i < 2; i++) {
		AddSample(pair, 100, 80);
	}
	CLevelMapPair comparable;
	CopyPair(comparable, pair);
	AddSample(comparable, 100, 80);
	Resolve(pair);
	EXPECT_EQ(GetValue(pair.First, 100), 120);
	EXPECT_EQ(GetCount(pair.First, 101), 30);
	Resolve(comparable);
	EXPECT_TRUE(IsEmpty(comparable.First));
	EXPECT_EQ(GetValue(comparable.First, 100), -1);

	// Bins 10 (count 20) and 16 (count 25) survive, 30 (count 19) does not; gaps close from both sides.
	CLevelMapPair gaps;
	Clear(gaps.First);
	Clear(gaps.Second);
	const int samples[][3] = {{40, 50, 20}, {64, 70, 25}, {120, 130, 19}};
	for (const auto& s : samples) {
		for (int i = 0; i < s[2]; i++) {
			AddSample(gaps, s[0], s[1]);
		}
	}
	Resolve(gaps);
	const int expected[] = {-1, -1, -1, -1, -1, -1, -1, -1, 50, 50, 50, 50, 50, -1, 70, 70, 70, 70, 70, -1};
	for (int bin = 0; bin < 20; bin++) {
		EXPECT_EQ(GetValue(gaps.First, 4 * bin), expected[bin]) << bin;
	}
	EXPECT_EQ(GetValue(gaps.First, 4 * 30), -1);
	// Bin 13 lies 1 from bin 12 and 1 from bin 14: the upper one wins.
	CLevelMap map = gaps.First;
	map.Values[12] = 11;
	map.Values[14] = 22;
	EXPECT_EQ(GetNearestValue(map, 4 * 13), 22);
	EXPECT_EQ(GetNearestValue(map, 4 * 40), 70);

	CLevelMap a;
	CLevelMap b;
	Clear(a);
	Clear(b);
	b.Values[5] = 9;
	b.Counts[5] = 7;
	MergeFrom(a, b);
	EXPECT_EQ(a.Counts[5], 3);
	SetAround(a, 4 * 1, 77);
	EXPECT_EQ(a.Values[0], 77);
	EXPECT_EQ(a.Values[3], 77);
	EXPECT_EQ(a.Values[4], 0);
	EXPECT_EQ(a.Counts[5], 3);
	CLevelMap c;
	Clear(c);
	MergeAround(c, b, 4 * 5, 33);
	EXPECT_EQ(c.Values[5], 9);
	EXPECT_EQ(c.Counts[5], 7);
	EXPECT_EQ(c.Values[7], 33);
	EXPECT_EQ(c.Counts[8], 0);
}
