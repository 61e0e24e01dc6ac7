#include "BarcodeLocatorTestSupport.h"

#include <ZREmbed/DA/BarcodesFinder/Barcode2DExtractor.h>

#include <gtest/gtest.h>

#include <random>

using namespace DAEmbed_PAVO4;
using LocatorTest::CTestPage;
using LocatorTest::TCounters;

TEST(Barcode2DExtractorTest, OverlappingCandidatesMergeIntoTheLater)
{
	struct Case {
		std::vector<TRect16> records;
		std::vector<TRect16> merged;
	};
	const Case cases[] = {
		// C overlaps A, and C grown by A overlaps B: one record with C's place in the order.
		{{TRect16(0, 0, 10, 10), TRect16(20, 0, 30, 10), TRect16(5, 5, 25, 8)}, {TRect16(0, 0, 30, 10)}},
		// Touching is not overlapping; empty rectangles never merge.
		{{TRect16(0, 0, 10, 10), TRect16(10, 0, 20, 10), TRect16()},
		 {TRect16(0, 0, 10, 10), TRect16(10, 0, 20, 10), TRect16()}},
	};
	for (const Case& c : cases) {
		ZObj::CArray<TBarcodeHypothesis> records;
		for (const TRect16& r : c.records) {
			TBarcodeHypothesis record{};
			record.Rect = r;
			records.Add(record);
		}
		CBarcode2DExtractor::MergeOverlappingCandidates(records);
		ASSERT_EQ(static_cast<int>(c.merged.size()), records.Size());
		for (size_t i = 0; i < c.merged.size(); i++) {
			EXPECT_TRUE(records[static_cast<int>(i)].Rect == c.merged[i]) << i;
		}
	}
}

TEST(Barcode2DExtractorTest, FragmentsAbsorbTransposeAndMeet)
{
	CImageObject holder;
	TCounters counters;
	counters.Black = 30;
	counters.Runs = 10;
	counters.TopEdges = 4;
	counters.Longest = 5;
	CImageObject* word = CTestPage::Add(holder, ZObj::CRect(0, 0, 20, 10), 0, counters);
	CTestPage::Add(*word, ZObj::CRect(0, 0, 8, 10));
	CTestPage::Add(*word, ZObj::CRect(12, 0, 20, 10));
	CBarcodeFragment fragment(*word);
	EXPECT_EQ(2, fragment.ComponentRects.Size());
	EXPECT_EQ(200, fragment.RegionArea());
	// An empty fragment changes only the counters, the region and the parts.
	CBarcodeFragment empty(*CTestPage::Add(holder, ZObj::CRect(5, 5, 5, 5), 0, counters));
	fragment.Absorb(empty);
	EXPECT_TRUE(fragment.Rect == TRect16(0, 0, 20, 10));
	EXPECT_EQ(60, fragment.BlackPixels);
	EXPECT_EQ(3, fragment.ComponentRects.Size());
	fragment.Transpose();
	EXPECT_TRUE(fragment.Rect == TRect16(0, 0, 10, 20));
	EXPECT_EQ(8, fragment.RunCount);
	EXPECT_EQ(20, fragment.TopEdgeCount);
	fragment.Transpose();
	// Three pixels apart: near with a reach of 4, not with 3.
	const CBarcodeFragment right(*CTestPage::Add(holder, ZObj::CRect(23, 0, 40, 10), 0, counters));
	EXPECT_TRUE(CBarcodeFragment::IsNear(fragment, right, 4, 0));
	EXPECT_FALSE(CBarcodeFragment::IsNear(fragment, right, 3, 0));
	EXPECT_FALSE(CBarcodeFragment::IsNear(fragment, right, 0, 4));
}

TEST(Barcode2DExtractorTest, SidewaysNearnessMatchesTheGrownRegion)
{
	// Fragments of a few random rectangles each: nearness with a sideways reach must agree with meeting the
	// region grown by that reach (the definition), in both argument orders.
	std::mt19937 random(20240817);
	auto fragmentOf = [&random](CImageObject& holder) {
		PAVO4::CRectRegion region;
		const int count = 1 + static_cast<int>(random() % 5);
		for (int i = 0; i < count; i++) {
			const int left = static_cast<int>(random() % 60), top = static_cast<int>(random() % 60);
			region.AddRect(ZObj::CRect(left, top, left + 1 + static_cast<int>(random() % 12),
									   top + 1 + static_cast<int>(random() % 12)));
		}
		CImageObject* object = CTestPage::Add(holder, region.GetBoundingRect());
		object->Region = region;
		return CBarcodeFragment(*object);
	};
	CImageObject holder;
	int near = 0;
	for (int trial = 0; trial < 400; trial++) {
		const CBarcodeFragment a = fragmentOf(holder);
		const CBarcodeFragment b = fragmentOf(holder);
		const int reach = 1 + static_cast<int>(random() % 8);
		for (const auto& pair : {std::make_pair(&a, &b), std::make_pair(&b, &a)}) {
			const CBarcodeFragment& x = *pair.first;
			const CBarcodeFragment& y = *pair.second;
			PAVO4::CRectRegion grown(y.Region);
			grown.Inflate(reach, 0);
			const ZObj::CRect boxX = x.Rect.ToRect(), boxY = y.Rect.ToRect();
			const ZObj::CRect wideX(boxX.left - reach, boxX.top, boxX.right + reach, boxX.bottom);
			const ZObj::CRect wideY(boxY.left - reach, boxY.top, boxY.right + reach, boxY.bottom);
			const bool expected =
				y.Region.IntersectsRect(wideX) && x.Region.IntersectsRect(wideY) && grown.IntersectsRegion(x.Region);
			ASSERT_EQ(expected, CBarcodeFragment::IsNear(x, y, reach, 0)) << "trial " << trial;
			near += expected ? 1 : 0;
		}
	}
	// Both answers occur often enough for the comparison to mean something.
	EXPECT_GT(near, 100);
	EXPECT_LT(near, 700);
}
