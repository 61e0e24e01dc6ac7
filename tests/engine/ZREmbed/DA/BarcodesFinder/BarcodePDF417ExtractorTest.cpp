#include "BarcodeLocatorTestSupport.h"

#include <ZREmbed/DA/BarcodesFinder/BarcodePDF417Extractor.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using LocatorTest::CTestPage;
using LocatorTest::TCounters;

namespace {

CBarcodeRecognitionParams Request(int types)
{
	CBarcodeRecognitionParams request;
	CBarcodeRecognitionParams::Init(request, types, 15, 7, false, false, true, 0, '^');
	return request;
}

// A row fragment: `height` rows of thin bars (runs of 2 pixels every 4).
CBarcodeFragment Row(CImageObject& holder, int left, int top, int width, int height)
{
	TCounters counters;
	counters.Runs = width / 4 * height;
	counters.Black = counters.Runs * 2;
	counters.TopEdges = width / 2;
	return CBarcodeFragment(*CTestPage::Add(holder, ZObj::CRect(left, top, left + width, top + height), 0, counters));
}

} // namespace

TEST(BarcodePDF417ExtractorTest, RowsJoinStackedOrSideBySide)
{
	CTestPage page(300);
	const CBarcodeRecognitionParams request = Request(0x20);
	const CBarcodePDF417Extractor extractor(page.Page, TRect16(0, 0, 3000, 3000), request);
	CImageObject holder;
	// One row above the other, touching.
	EXPECT_TRUE(extractor.AreStackedRows(Row(holder, 100, 100, 200, 10), Row(holder, 100, 110, 200, 10)));
	EXPECT_FALSE(extractor.AreStackedRows(Row(holder, 100, 100, 200, 10), Row(holder, 100, 140, 200, 10)));
	struct Case {
		int gap, height2;
		bool strict, tolerant;
	};
	const Case cases[] = {
		{1, 12, true, true},	// heights 10 and 12: 48 < 50
		{1, 13, false, true},	// heights 10 and 13: 52 >= 50, but 13 < 30
		{5, 12, false, true},	// beyond the strict reach (a quarter of the height), within the tolerant one
		{63, 10, false, false}, // 0.21 inch apart: never
	};
	for (const Case& c : cases) {
		const CBarcodeFragment a = Row(holder, 100, 100, 200, 10);
		const CBarcodeFragment b = Row(holder, 300 + c.gap, 100, 200, c.height2);
		EXPECT_EQ(c.strict, extractor.AreSideBySide(a, b, false)) << c.gap << " " << c.height2;
		EXPECT_EQ(c.tolerant, extractor.AreSideBySide(a, b, true)) << c.gap << " " << c.height2;
	}
}

TEST(BarcodePDF417ExtractorTest, FragmentsLookLikeManyNarrowBars)
{
	CTestPage page(300);
	const CBarcodeRecognitionParams request = Request(0x20);
	const CBarcodePDF417Extractor extractor(page.Page, TRect16(0, 0, 3000, 3000), request);
	struct Case {
		int runs, tallestPart;
		bool accepted;
	};
	// 100 rows, 400 wide, half black in runs of about 4: 1799 runs go through the part-height check (at
	// least 20 runs per row of the tallest part), 1800 skip it.
	const Case cases[] = {{1799, 100, false}, {1799, 80, true}, {1800, 100, true}, {100, 10, false}};
	for (const Case& c : cases) {
		CImageObject holder;
		TCounters counters;
		counters.Runs = c.runs;
		counters.Black = 20000;
		counters.TopEdges = 400;
		CImageObject* object = CTestPage::Add(holder, ZObj::CRect(0, 0, 400, 100), 0, counters);
		CTestPage::Add(*object, ZObj::CRect(0, 0, 200, c.tallestPart));
		CTestPage::Add(*object, ZObj::CRect(200, 0, 400, 50));
		EXPECT_EQ(c.accepted, extractor.IsCandidateFragment(CBarcodeFragment(*object)))
			<< c.runs << " " << c.tallestPart;
	}
}
