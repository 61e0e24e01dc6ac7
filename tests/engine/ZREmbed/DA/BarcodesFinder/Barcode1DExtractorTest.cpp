#include "BarcodeLocatorTestSupport.h"

#include <ZREmbed/DA/BarcodesFinder/Barcode1DExtractor.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using LocatorTest::CTestPage;
using LocatorTest::TCounters;

namespace {

// A word of `count` solid vertical bars `barWidth` wide, `gap` apart and `height` high, its bars as children.
CImageObject* AddBarWord(CImageObject& root, int left, int top, int count, int barWidth, int gap, int height)
{
	const int width = count * barWidth + (count - 1) * gap;
	TCounters counters;
	counters.Black = count * barWidth * height;
	counters.Runs = count * height;
	counters.TopEdges = count * barWidth;
	counters.Longest = barWidth;
	CImageObject* word = CTestPage::Add(root, ZObj::CRect(left, top, left + width, top + height), 0, counters);
	for (int i = 0; i < count; i++) {
		const int x = left + i * (barWidth + gap);
		CTestPage::Add(*word, ZObj::CRect(x, top, x + barWidth, top + height));
	}
	return word;
}

CBarcodeRecognitionParams Request(int types, int orientations)
{
	CBarcodeRecognitionParams request;
	CBarcodeRecognitionParams::Init(request, types, orientations, 7, false, false, true, 0, '^');
	return request;
}

} // namespace

TEST(Barcode1DExtractorTest, BarWordsNeedTallBars)
{
	CTestPage page(300);
	const CBarcodeRecognitionParams request = Request(0x8, 15);
	CBarcode1DExtractor extractor(request, page.Page, TRect16(0, 0, 2000, 2000));
	ZObj::CArray<TBarcodeHypothesis> output;
	extractor.Extract(output, -1, -1);
	ASSERT_EQ(18, extractor.MinBarSize());
	CImageObject holder;
	EXPECT_TRUE(extractor.IsHorizontalBarWord(*AddBarWord(holder, 0, 0, 20, 3, 3, 60)));
	EXPECT_FALSE(extractor.IsHorizontalBarWord(*AddBarWord(holder, 0, 100, 20, 3, 3, 15)));
	EXPECT_FALSE(extractor.IsVerticalBarWord(*AddBarWord(holder, 0, 200, 20, 3, 3, 60)));
}

TEST(Barcode1DExtractorTest, HalvesOfOneCodeMergeSideBySide)
{
	CImageObject holder;
	// Each half: W = 117, R = 1200, K = 60; pitch 117 * 60 / 1200 = 5; placed 6 pixels apart.
	CBarcode left(*AddBarWord(holder, 0, 0, 20, 3, 3, 60), 0, 0);
	CBarcode right(*AddBarWord(holder, 123, 0, 20, 3, 3, 60), 0, 0);
	CBarcodeBuilder strict(false, 300);
	EXPECT_TRUE(strict.CanMerge(left, right));
	// The same half below itself: same centre x, so only the stacking rule joins them.
	CBarcode below(*AddBarWord(holder, 0, 70, 20, 3, 3, 60), 0, 0);
	EXPECT_FALSE(strict.CanMerge(left, below));
	struct Case {
		std::vector<const CBarcode*> parts;
		TRect16 grouped;
	};
	const Case cases[] = {{{&left, &right}, TRect16(0, 0, 240, 60)}, {{&below, &left}, TRect16(0, 0, 117, 130)}};
	for (const Case& c : cases) {
		CBarcodeList list;
		for (const CBarcode* part : c.parts) {
			list.AddLast(new CBarcode(*part));
		}
		strict.Build(list);
		ASSERT_EQ(1, list.Count());
		EXPECT_TRUE(list.First()->Rect == c.grouped);
		EXPECT_EQ(40, list.First()->Bars.Size());
		EXPECT_EQ(3600 * 2, list.First()->BlackPixels);
	}
	// A lone tall bar has no gap: any positive gap to it is wide.
	CBarcode bar(*CTestPage::Add(holder, ZObj::CRect(300, 0, 303, 60)), 0, 0);
	EXPECT_EQ(0, bar.MaxBarGap());
	EXPECT_EQ(60, bar.TypicalBarHeight());
}

TEST(Barcode1DExtractorTest, TrimKeepsTheDensestBandOfRows)
{
	struct Case {
		std::vector<std::pair<int, int>> barRows; // covered rows [top, bottom) of 10-pixel-wide bars
		int top, bottom;
	};
	const Case cases[] = {
		{{{0, 40}}, 0, 40},
		// Rows high, low, high, high, high, low: the band of rows 2 to 4.
		{{{0, 1}, {2, 5}}, 2, 5},
		{{{0, 60}}, 0, 60},
	};
	for (const Case& c : cases) {
		CImageObject holder;
		const int height = c.barRows.size() == 2 ? 6 : 60;
		CBarcode candidate(*CTestPage::Add(holder, ZObj::CRect(0, 0, 40, height)), 0, 0);
		ZObj::CArray<TRect16> bars;
		for (const auto& rows : c.barRows) {
			bars.Add(TRect16(0, rows.first, 10, rows.second));
		}
		bars.Add(TRect16(500, 0, 510, 60)); // elsewhere on the page
		CBarcode1DExtractor::TrimToCoveredRows(candidate, bars);
		EXPECT_EQ(c.top, candidate.Rect.top);
		EXPECT_EQ(c.bottom, candidate.Rect.bottom);
		EXPECT_EQ(0, candidate.Rect.left);
		EXPECT_EQ(40, candidate.Rect.right);
	}
}

TEST(Barcode1DExtractorTest, ExtractsABarWordForTheRequestedDirections)
{
	struct Case {
		int types, orientations;
		int records;
		int typeMask, orientationMask;
	};
	const Case cases[] = {
		{0xFFFFF, 15, 1, 0x42FDF, 5},
		{0x8, 1, 1, 0x8, 1},
		{0x8, 2, 0, 0, 0}, // only vertical reading: the upright bars give nothing
	};
	for (const Case& c : cases) {
		CTestPage page(300);
		AddBarWord(page.Root(CBarcodePage::WordRoot), 100, 100, 20, 3, 3, 60);
		const CBarcodeRecognitionParams request = Request(c.types, c.orientations);
		CBarcode1DExtractor extractor(request, page.Page, TRect16(0, 0, 2000, 2000));
		ZObj::CArray<TBarcodeHypothesis> output;
		output.Add(TBarcodeHypothesis{});
		extractor.Extract(output, -1, -1);
		ASSERT_EQ(c.records, output.Size()) << c.types << " " << c.orientations;
		if (c.records == 1) {
			// Widened by 300 / 40 = 7 pixels at both ends for the quiet zones.
			EXPECT_TRUE(output[0].Rect == TRect16(93, 100, 224, 160));
			EXPECT_EQ(c.typeMask, output[0].Request.TypeMask);
			EXPECT_EQ(c.orientationMask, output[0].Request.OrientationMask);
			EXPECT_EQ(1200, output[0].RunCount);
		}
	}
	// A request without linear bits leaves the output untouched.
	CTestPage page(300);
	const CBarcodeRecognitionParams request = Request(0x20 | 0x1000 | 0x4000, 15);
	CBarcode1DExtractor extractor(request, page.Page, TRect16(0, 0, 2000, 2000));
	ZObj::CArray<TBarcodeHypothesis> output;
	output.Add(TBarcodeHypothesis{});
	extractor.Extract(output, -1, -1);
	EXPECT_EQ(1, output.Size());
}
