#include "../../Rle/RleTestSupport.h"

#include <ZREmbed/DA/BarcodesFinder/BarcodesFinder.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace DAEmbed_PAVO4;

namespace {

PAVO4::CBarcodeTextLine* Line(const ZObj::CRect& rect, int type = 0x8)
{
	TPavoChar letter{};
	letter.Code = 'A';
	letter.Confidence = 1;
	return new PAVO4::CBarcodeTextLine(rect, type, &letter, 1);
}

CBarcodeRecognitionParams Request(int unknownLetter)
{
	CBarcodeRecognitionParams params;
	CBarcodeRecognitionParams::Init(params, 0xFFFFF, 15, 7, false, false, true, 0, unknownLetter);
	return params;
}

} // namespace

TEST(BarcodesFinderTest, ParametersStartUnsetAndCompareAsNumbers)
{
	CBarcodesFinderParams params;
	EXPECT_FALSE(IsSetLimit(params.GetMinLengthInHeights()));
	EXPECT_FALSE(IsSetLimit(params.GetMinBarLengthInPoints()));
	EXPECT_EQ(-1, params.GetMinLengthInPixels());
	EXPECT_EQ(-1, params.GetMinBarLengthInPixels());
	CBarcodesFinderParams copy(params);
	EXPECT_TRUE(copy == params);
	params.SetMinLengthInHeights(ZObj::rational(2, 4));
	copy.SetMinLengthInHeights(ZObj::rational(1, 2));
	EXPECT_TRUE(copy == params);
	copy.SetMinBarLengthInPixels(12);
	EXPECT_TRUE(copy != params);
	EXPECT_TRUE(IsSetLimit(params.GetMinLengthInHeights()));
}

TEST(BarcodesFinderTest, SearchBoxSpansTheBands)
{
	PAVO4::CRectRegion empty;
	EXPECT_TRUE(CDABarcodesFinder::SearchBox(empty) == TRect16());
	PAVO4::CRectRegion bands;
	bands.AddRect(ZObj::CRect(10, 5, 50, 20));
	bands.AddRect(ZObj::CRect(0, 20, 30, 40));
	bands.AddRect(ZObj::CRect(20, 40, 90, 60));
	EXPECT_TRUE(CDABarcodesFinder::SearchBox(bands) == TRect16(0, 5, 90, 60));
}

TEST(BarcodesFinderTest, OverlappingLinesKeepTheLarger)
{
	struct Case {
		const char* what;
		std::vector<ZObj::CRect> lines;
		std::vector<int> kept; // left edges of the remaining lines, in order
	};
	const Case cases[] = {
		// 10 x 10 and 20 x 10 sharing 5 x 10 = half the smaller area: both stay.
		{"exactly half", {ZObj::CRect(0, 0, 10, 10), ZObj::CRect(5, 0, 25, 10)}, {0, 5}},
		{"a little more", {ZObj::CRect(0, 0, 10, 10), ZObj::CRect(4, 0, 24, 10)}, {4}},
		{"equal areas: the later goes", {ZObj::CRect(0, 0, 10, 10), ZObj::CRect(2, 0, 12, 10)}, {0}},
		// The last is compared with its nearest predecessor first: C (area 100) removes B (64), then A (400)
		// removes C, which moved to B's place.
		{"three", {ZObj::CRect(100, 0, 120, 20), ZObj::CRect(104, 4, 112, 12), ZObj::CRect(103, 3, 113, 13)}, {100}},
		{"apart", {ZObj::CRect(0, 0, 10, 10), ZObj::CRect(40, 0, 50, 10), ZObj::CRect(80, 0, 90, 10)}, {0, 40, 80}},
	};
	for (const Case& c : cases) {
		PAVO4::CTextLayout layout;
		for (const ZObj::CRect& r : c.lines) {
			layout.Barcodes.Add(Line(r));
		}
		CDABarcodesFinder::RemoveOverlappingLines(layout);
		std::vector<int> kept;
		for (int i = 0; i < layout.Barcodes.Size(); i++) {
			kept.push_back(layout.Barcodes[i].Rect.left);
		}
		EXPECT_EQ(c.kept, kept) << c.what;
	}
}

TEST(BarcodesFinderTest, AcceptsReadingsButLoneOrdinaryLetters)
{
	struct Case {
		int type;
		std::vector<std::pair<unsigned, unsigned char>> letters; // code, flag byte
		bool accepted;
	};
	const Case cases[] = {
		{0, {{'1', 1}, {'2', 1}}, false}, {0x8, {{'1', 0}}, false}, {0x8, {{'1', 0}, {'2', 0}}, true},
		{0x8, {{'1', 3}}, true},		  {0x8, {{'^', 0}}, true},	{0x8, {}, true},
	};
	const CBarcodeRecognitionParams request = Request('^');
	for (const Case& c : cases) {
		std::vector<TPavoChar> letters;
		for (const auto& l : c.letters) {
			TPavoChar letter{};
			letter.Code = l.first;
			letter.Confidence = l.second;
			letters.push_back(letter);
		}
		PAVO4::CBarcodeTextLine line(ZObj::CRect(0, 0, 10, 10), c.type, letters.data(),
									 static_cast<int>(letters.size()));
		EXPECT_EQ(c.accepted, CDABarcodesFinder::IsAcceptedLine(request, line)) << c.type << " " << letters.size();
	}
}

TEST(BarcodesFinderTest, CandidatesAreClippedToThePage)
{
	struct Case {
		TRect16 candidate;
		ZObj::CRect page;
	};
	// Factor 2 on a 1000 x 800 page.
	const Case cases[] = {
		{TRect16(10, 20, 110, 70), ZObj::CRect(20, 40, 220, 140)},
		{TRect16(-7, 350, 30, 420), ZObj::CRect(0, 700, 60, 800)},
		{TRect16(480, 10, 520, 30), ZObj::CRect(960, 20, 1000, 60)},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.page, CDABarcodesFinder::PageRect(c.candidate, 2, 1000, 800));
	}
	const ZObj::CRect outside = CDABarcodesFinder::PageRect(TRect16(600, 10, 640, 30), 2, 1000, 800);
	EXPECT_TRUE(outside.right <= outside.left);
}

TEST(BarcodesFinderTest, OnlySmallMatrixCandidatesAreReadAgainEnlarged)
{
	struct Case {
		int types;
		ZObj::CRect rect;
		int resolution;
		bool enlarged;
	};
	const Case cases[] = {
		{0x20000, ZObj::CRect(10, 10, 64, 64), 150, true},	   // a QR code of an inch or less
		{0x38000, ZObj::CRect(0, 0, 150, 40), 150, true},	   // one inch wide exactly
		{0x38000, ZObj::CRect(0, 0, 151, 40), 150, false},	   // larger symbols have modules enough
		{0x8 | 0x1000, ZObj::CRect(0, 0, 60, 20), 150, false}, // linear codes and Postnet
		{0x80000, ZObj::CRect(0, 0, 100, 100), 150, false},	   // MaxiCode's modules are large
		{0x20000, ZObj::CRect(0, 0, 20000, 20), 30000, false}, // twice as wide no longer fits a row
	};
	for (const Case& c : cases) {
		CBarcodeRecognitionParams params;
		CBarcodeRecognitionParams::Init(params, c.types, 15, 7, false, false, true, 0, '^');
		EXPECT_EQ(c.enlarged, CDABarcodesFinder::IsWorthEnlarging(params, c.rect, c.resolution))
			<< std::hex << c.types << std::dec << " " << c.rect.right - c.rect.left;
	}
}

TEST(BarcodesFinderTest, ThinningTakesTheLeftAndTopPixelOfEveryShape)
{
	std::mt19937 random(424242);
	for (int trial = 0; trial < 60; trial++) {
		const int width = 1 + static_cast<int>(random() % 24), height = 1 + static_cast<int>(random() % 12);
		const RleTest::TBitmap source = RleTest::RandomBitmap(random, width, height, 30 + trial % 50);
		const RleTest::TBitmap thin =
			RleTest::BitmapOf(CDABarcodesFinder::ThinLeftAndTop(RleTest::ImageOf(source, width)));
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				const bool expected = source[y][x] && x > 0 && source[y][x - 1] && (y == 0 || source[y - 1][x]);
				ASSERT_EQ(expected, static_cast<bool>(thin[y][x])) << "trial " << trial << " at " << x << "," << y;
			}
		}
	}
}

TEST(BarcodesFinderTest, OneFailingCandidateDoesNotLoseTheOthers)
{
	ZObj::CArray<TBarcodeHypothesis> candidates;
	for (int i = 0; i < 4; i++) {
		TBarcodeHypothesis c{};
		c.Rect = TRect16(i * 100, 0, i * 100 + 50, 50);
		c.Request = Request('^');
		candidates.Add(c);
	}
	PAVO4::CTextLayout layout;
	CDABarcodesFinder::ReadCandidates(
		candidates,
		[](const TBarcodeHypothesis& c) -> PAVO4::CBarcodeTextLine* {
			switch (c.Rect.left) {
			case 100:
				ZOBJ_INTERNAL_ERROR();
			case 200:
				return nullptr; // wholly outside the page
			default:
				return Line(c.Rect.ToRect());
			}
		},
		layout);
	ASSERT_EQ(2, layout.Barcodes.Size());
	EXPECT_EQ(0, layout.Barcodes[0].Rect.left);
	EXPECT_EQ(300, layout.Barcodes[1].Rect.left);
}
