#include "BarcodeLocatorTestSupport.h"

#include <ZREmbed/DA/BarcodesFinder/Barcode1DExtractor.h>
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
	// Half bars of a legal code may be only 1.6 times as tall as wide (0.04 by 0.025 inch); squares are not bars.
	const struct {
		int width, height;
		bool bar;
	} halfBars[] = {{4, 6, true}, {7, 12, true}, {4, 4, false}, {6, 7, false}};
	for (const auto& c : halfBars) {
		TCounters solid;
		solid.Black = c.width * c.height;
		solid.Runs = c.height;
		solid.TopEdges = c.width;
		const ZObj::CRect r(0, 0, c.width, c.height);
		EXPECT_EQ(c.bar, CPostnetSymbolsFinder::IsHorizontalCodeBar(*CTestPage::Add(holder, r, 0, solid)))
			<< c.width << "x" << c.height;
		std::swap(solid.Runs, solid.TopEdges);
		const ZObj::CRect t(0, 0, c.height, c.width);
		EXPECT_EQ(c.bar, CPostnetSymbolsFinder::IsVerticalCodeBar(*CTestPage::Add(holder, t, 0, solid)))
			<< c.width << "x" << c.height << " transposed";
	}
	EXPECT_TRUE(CPostnetSymbolsFinder::AreAdjacentBars(TRect16(0, 0, 4, 30), TRect16(8, 18, 12, 30)));
	EXPECT_FALSE(CPostnetSymbolsFinder::AreAdjacentBars(TRect16(0, 0, 4, 30), TRect16(8, 18, 17, 30)));
	EXPECT_FALSE(CPostnetSymbolsFinder::AreAdjacentBars(TRect16(0, 0, 4, 31), TRect16(8, 21, 12, 31)));
}

TEST(PostnetExtractorTest, MailSizeCodeBesideTallerTextIsKept)
{
	// A 150 dpi page: 32 bars 3 wide and 4 apart, full bars 17 tall (0.113 inch), half bars 6, among 64 words of
	// 11 point text 24 pixels tall. The default limit from the text alone (12/10 of 24 = 28) would drop the
	// code; mail codes keep their printed size whatever the text, so the limit stops at a tenth of an inch.
	const int width = 260, height = 40, base = 30;
	CTestPage page(150, width, height);
	std::vector<std::string> rows(height, std::string(width, '.'));
	const std::vector<bool> tall = Pattern(32);
	for (size_t i = 0; i < tall.size(); i++) {
		const int x = 10 + static_cast<int>(i) * 7, barHeight = tall[i] ? 17 : 6;
		TCounters counters;
		counters.Black = 3 * barHeight;
		counters.Runs = barHeight;
		counters.TopEdges = 3;
		counters.Longest = 3;
		CTestPage::Add(page.Root(CBarcodePage::ComponentRoot), ZObj::CRect(x, base - barHeight, x + 3, base), 0,
					   counters);
		for (int y = base - barHeight; y < base; y++) {
			rows[y].replace(x, 3, "###");
		}
	}
	page.SetRows(rows);
	for (int i = 0; i < 64; i++) {
		CTestPage::Add(page.Root(CBarcodePage::WordRoot),
					   ZObj::CRect(300 + 70 * (i % 8), 100 + 30 * (i / 8), 360 + 70 * (i % 8), 124 + 30 * (i / 8)),
					   0x2400);
	}
	const CBarcodeRecognitionParams request = Request(0x1000);
	CPostnetExtractor extractor(request, page.Page, TRect16(0, 0, width, height));
	ZObj::CArray<TBarcodeHypothesis> output;
	extractor.Extract(output, -1, -1);
	ASSERT_EQ(1, output.Size());
	EXPECT_EQ(0x1000, output[0].Request.TypeMask);
	// Widened by 150 / 40 = 3 pixels at both ends.
	EXPECT_TRUE(output[0].Rect == TRect16(7, base - 17, 10 + 31 * 7 + 3 + 3, base))
		<< output[0].Rect.left << " " << output[0].Rect.right;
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
