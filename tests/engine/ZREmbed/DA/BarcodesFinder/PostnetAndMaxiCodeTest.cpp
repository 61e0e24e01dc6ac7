#include "BarcodeLocatorTestSupport.h"

#include <ZREmbed/DA/BarcodesFinder/BarcodePostnetSymbolsFinder.h>
#include <ZREmbed/DA/BarcodesFinder/MaxiCodeExtractor.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using LocatorTest::CTestPage;
using LocatorTest::TCounters;

namespace {

// Postnet bars `width` wide and `gap` apart standing on one line; `tall` gives each bar's height class.
void AddPostnetBars(CImageObject& root, int left, int base, const std::vector<bool>& tall, int width, int gap,
					bool transposed)
{
	for (size_t i = 0; i < tall.size(); i++) {
		const int height = tall[i] ? 30 : 12;
		const int x = left + static_cast<int>(i) * (width + gap);
		ZObj::CRect r(x, base - height, x + width, base);
		TCounters counters;
		counters.Black = width * height;
		counters.Runs = height;
		counters.TopEdges = width;
		counters.Longest = width;
		if (transposed) {
			r = ZObj::CRect(r.top, r.left, r.bottom, r.right);
			std::swap(counters.Runs, counters.TopEdges);
			counters.Longest = height;
		}
		CTestPage::Add(root, r, 0, counters);
	}
}

std::vector<bool> Pattern(size_t count)
{
	std::vector<bool> tall;
	for (size_t i = 0; i < count; i++) {
		tall.push_back(i == 0 || i + 1 == count || (i * 7) % 5 < 2);
	}
	return tall;
}

CBarcodeRecognitionParams Request(int types)
{
	CBarcodeRecognitionParams request;
	CBarcodeRecognitionParams::Init(request, types, 15, 7, false, false, true, 0, '^');
	return request;
}

} // namespace

TEST(PostnetSymbolsFinderTest, ChainsBarsIntoSymbols)
{
	struct Case {
		size_t bars;
		bool transposed;
		int horizontal, vertical;
	};
	for (const Case& c : {Case{52, false, 1, 0}, Case{52, true, 0, 1}, Case{6, false, 1, 0}, Case{5, false, 0, 0}}) {
		CImageObject root;
		AddPostnetBars(root, 100, 200, Pattern(c.bars), 4, 4, c.transposed);
		CPostnetSymbolsFinder finder(root);
		ZObj::CArray<CPostnetSymbolCandidate> horizontal, vertical;
		finder.Find(horizontal, vertical);
		ASSERT_EQ(c.horizontal, horizontal.Size()) << c.bars << (c.transposed ? " transposed" : "");
		ASSERT_EQ(c.vertical, vertical.Size()) << c.bars << (c.transposed ? " transposed" : "");
		const ZObj::CArray<CPostnetSymbolCandidate>& found = c.transposed ? vertical : horizontal;
		if (found.IsEmpty()) {
			continue;
		}
		// The union of the bars, in page coordinates, with the summed counters.
		const int length = static_cast<int>(c.bars) * 8 - 4;
		const TRect16 expected =
			c.transposed ? TRect16(170, 100, 200, 100 + length) : TRect16(100, 170, 100 + length, 200);
		EXPECT_TRUE(found[0].Rect == expected);
		int black = 0;
		for (const CImageObject* bar = root.GetFirstChild(); bar != nullptr; bar = bar->GetNextSibling()) {
			black += bar->PixelCount;
		}
		EXPECT_EQ(black, found[0].BlackPixels);
	}
	// A bar with a hole, or longer than 8 w + 8, is not a Postnet bar; neighbours of too different widths do
	// not chain.
	CImageObject holder;
	TCounters holed;
	holed.Black = 120;
	holed.Runs = 30;
	holed.TopEdges = 4;
	holed.Holes = 1;
	EXPECT_FALSE(
		CPostnetSymbolsFinder::IsHorizontalCodeBar(*CTestPage::Add(holder, ZObj::CRect(0, 0, 4, 30), 0, holed)));
	holed.Holes = 0;
	EXPECT_TRUE(
		CPostnetSymbolsFinder::IsHorizontalCodeBar(*CTestPage::Add(holder, ZObj::CRect(0, 0, 4, 30), 0, holed)));
	EXPECT_FALSE(
		CPostnetSymbolsFinder::IsHorizontalCodeBar(*CTestPage::Add(holder, ZObj::CRect(0, 0, 4, 41), 0, holed)));
	EXPECT_TRUE(CPostnetSymbolsFinder::AreAdjacentBars(TRect16(0, 0, 4, 30), TRect16(8, 18, 12, 30)));
	EXPECT_FALSE(CPostnetSymbolsFinder::AreAdjacentBars(TRect16(0, 0, 4, 30), TRect16(8, 18, 17, 30)));
	EXPECT_FALSE(CPostnetSymbolsFinder::AreAdjacentBars(TRect16(0, 0, 4, 31), TRect16(8, 21, 12, 31)));
}

TEST(MaxiCodeExtractorTest, RequestFinalTestAndJoins)
{
	CTestPage page(150);
	ZObj::CArray<TBarcodeHypothesis> output;
	output.Add(TBarcodeHypothesis{});
	{
		const CBarcodeRecognitionParams request = Request(0x20000);
		CMaxiCodeExtractor extractor(page.Page, TRect16(0, 0, 1000, 1000), request, -1, -1);
		extractor.Extract(output);
		EXPECT_EQ(1, output.Size()); // not requested: untouched
	}
	const CBarcodeRecognitionParams request = Request(0x80000);
	CMaxiCodeExtractor extractor(page.Page, TRect16(0, 0, 1000, 1000), request, -1, -1);
	extractor.Extract(output);
	EXPECT_EQ(0, output.Size());
	struct Case {
		int width, height, runs, edges, black;
		bool passes;
	};
	const Case cases[] = {
		{50, 40, 100, 125, 1000, true},	 // sides 5/4 exactly
		{51, 40, 100, 125, 1000, false}, // a little longer
		{50, 40, 99, 125, 1000, false},	 // too few runs for 40 rows
		{50, 40, 100, 125, 1501, false}, // more than three quarters black
		{50, 40, 100, 125, 333, false},	 // less than a sixth black
	};
	for (const Case& c : cases) {
		CMaxiCodeCandidate candidate;
		candidate.Hull.AddRect(TRect16(10, 10, 10 + c.width, 10 + c.height));
		candidate.Counters.RunCount = c.runs;
		candidate.Counters.TopEdgeCount = c.edges;
		candidate.Counters.BlackPixels = c.black;
		EXPECT_EQ(c.passes, extractor.PassesFinalTest(candidate)) << c.width << "x" << c.height << " " << c.black;
	}
	// Within a fifth of an inch (30 pixels) all corners: joins; partly outside but inside the box: joins.
	const CSkewedRect square(TPoint16(100, 100), TPoint16(200, 100), TPoint16(200, 200), TPoint16(100, 200));
	EXPECT_TRUE(extractor.Joins(square, TRect16(190, 120, 225, 150)));
	EXPECT_FALSE(extractor.Joins(square, TRect16(190, 120, 240, 150)));
	EXPECT_FALSE(extractor.Joins(square, TRect16(300, 300, 340, 340)));
}
