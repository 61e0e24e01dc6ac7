#include "BarcodeLocatorTestSupport.h"

#include <ZREmbed/DA/BarcodesFinder/BarcodeHypothesesFinder.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using LocatorTest::CTestPage;

namespace {

TBarcodeHypothesis Candidate(int width, int height, int orientations)
{
	TBarcodeHypothesis c{};
	c.Rect = TRect16(100, 100, 100 + width, 100 + height);
	c.Request.OrientationMask = orientations;
	return c;
}

} // namespace

TEST(BarcodeHypothesesFinderTest, AverageTextHeightIsWidthWeighted)
{
	ZObj::CArray<ZObj::CRect> rects;
	int32_t height = 0;
	EXPECT_FALSE(CBarcodeHypothesesFinder::AverageHeight(rects, height));
	rects.Add(ZObj::CRect(0, 0, 10, 11));
	rects.Add(ZObj::CRect(50, 0, 80, 20));
	ASSERT_TRUE(CBarcodeHypothesesFinder::AverageHeight(rects, height));
	EXPECT_EQ(18, height); // 710 / 40 = 17.75
}

TEST(BarcodeHypothesesFinderTest, LimitsFromTextHeightPixelsAndPoints)
{
	struct Case {
		const char* what;
		bool withWords;
		ZObj::rational lengthInHeights, barInHeights;
		int lengthPixels, barPixels;
		ZObj::rational lengthPoints, barPoints;
		int minLength, minBarLength;
	};
	const ZObj::rational unset(-1, 1);
	const Case cases[] = {
		{"nothing set", true, unset, unset, -1, -1, unset, unset, -1, -1},
		// Text height 18: 3/2 of it is 27, 7/10 is 12.6 rounded to 13.
		{"heights", true, ZObj::rational(3, 2), ZObj::rational(7, 10), -1, -1, unset, unset, 27, 13},
		{"no text: set heights give 0", false, ZObj::rational(3, 2), unset, -1, -1, unset, unset, 0, -1},
		{"pixels raise", true, ZObj::rational(1, 1), unset, 40, 12, unset, unset, 40, 12},
		{"pixels below stay", true, ZObj::rational(3, 1), unset, 40, -1, unset, unset, 54, -1},
		// 36 points at 150 dpi are 75 pixels; 9/2 points are 9.375, truncated to 9.
		{"points", false, unset, unset, -1, -1, ZObj::rational(36, 1), ZObj::rational(9, 2), 75, 9},
	};
	for (const Case& c : cases) {
		CTestPage page(150);
		if (c.withWords) {
			CTestPage::Add(page.Root(CBarcodePage::WordRoot), ZObj::CRect(0, 0, 10, 11), 0x400);
			CTestPage::Add(page.Root(CBarcodePage::WordRoot), ZObj::CRect(50, 0, 80, 20), 0x400);
			// Not text (kind 2) and outside the search area: not measured.
			CTestPage::Add(page.Root(CBarcodePage::WordRoot), ZObj::CRect(0, 40, 50, 140), 0x200);
			CTestPage::Add(page.Root(CBarcodePage::WordRoot), ZObj::CRect(1500, 0, 1600, 200), 0x400);
		}
		CBarcodesFinderParams params;
		params.SetMinLengthInHeights(c.lengthInHeights);
		params.SetMinBarLengthInHeights(c.barInHeights);
		params.SetMinLengthInPixels(c.lengthPixels);
		params.SetMinBarLengthInPixels(c.barPixels);
		params.SetMinLengthInPoints(c.lengthPoints);
		params.SetMinBarLengthInPoints(c.barPoints);
		CBarcodeHypothesesFinder finder(page.Page, params, TRect16(0, 0, 1000, 1000));
		EXPECT_EQ(c.minLength, finder.MinLength()) << c.what;
		EXPECT_EQ(c.minBarLength, finder.MinBarLength()) << c.what;
	}
}

TEST(BarcodeHypothesesFinderTest, SizeFilterByReadingDirection)
{
	struct Case {
		int width, height, orientations, minLength, minBar;
		bool kept;
	};
	const Case cases[] = {
		{30, 8, 15, 20, 10, false}, // min(w, h) = 8 < 10
		{30, 8, 5, 20, 10, false},	// h = 8 is the bar length
		{30, 8, 10, 20, 10, false}, // h = 8 is the length
		{30, 12, 5, 30, 12, true},	// exactly at both limits
		{12, 30, 10, 30, 12, true}, {29, 12, 5, 30, 12, false}, {30, 8, 15, 0, 8, true},
	};
	for (const Case& c : cases) {
		ZObj::CArray<TBarcodeHypothesis> candidates;
		candidates.Add(Candidate(5, 5, 5));
		candidates.Add(Candidate(c.width, c.height, c.orientations));
		candidates.Add(Candidate(100, 100, 5));
		CBarcodeHypothesesFinder::FilterBySize(candidates, c.minLength, c.minBar);
		ASSERT_EQ(c.kept ? 2 : 1, candidates.Size()) << c.width << "x" << c.height << " mask " << c.orientations;
		EXPECT_EQ(100, candidates.Last().Rect.Width()); // the order of the others stays
	}
}

TEST(BarcodeHypothesesFinderTest, EmptyPageGivesNoCandidate)
{
	CTestPage page(150);
	CBarcodesFinderParams params;
	CBarcodeHypothesesFinder finder(page.Page, params, TRect16(0, 0, 1000, 1000));
	CBarcodeRecognitionParams request;
	CBarcodeRecognitionParams::Init(request, 0xFFFFF, 15, 7, false, false, true, 0, '^');
	ZObj::CArray<TBarcodeHypothesis> candidates;
	candidates.Add(Candidate(10, 10, 5));
	finder.FindHypotheses(request, candidates);
	EXPECT_EQ(0, candidates.Size());
}
