#include "../BarcodeTestSupport.h"

#include <Barcode/Common/RleImage.h>

#include <gtest/gtest.h>

#include <random>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

TEST(RleImageTest, ValidityFollowsTheInvariants)
{
	struct Case {
		int width;
		std::vector<CRunList> lines;
		bool valid;
	};
	const Case cases[] = {
		{5, {{}}, true},		 {5, {{{0, 3}, {3, 5}}}, false}, {5, {{{0, 3}, {4, 5}}}, true},
		{5, {{{2, 5}}}, true},	 {5, {{{2, 6}}}, false},		 {5, {{{2, 2}}}, false},
		{5, {{{-1, 2}}}, false}, {32767, {{}}, false},			 {32766, {{{0, 32766}}}, true},
	};
	for (const Case& c : cases) {
		CRLEImageHolder image = ImageFromRuns(c.width, c.lines);
		EXPECT_EQ(c.valid, image->IsValid()) << c.width;
		EXPECT_EQ(c.valid, AreRleLinesValid(image->Runs(), c.width, image->LineCount));
	}
	EXPECT_TRUE(CRLEImageData::IsValid(CRLEImageHolder()));
	CRLEImageData* unheld = CRLEImageData::Create(1);
	unheld->Width = 5;
	unheld->LineCount = 1;
	unheld->Runs()[0] = RleLineEnd;
	EXPECT_FALSE(unheld->IsValid()); // nobody holds it
	CRLEImageHolder holder(unheld);
	EXPECT_TRUE(holder->IsValid());
	// A damaged guard is seen.
	holder->Runs()[1] = 0;
	EXPECT_FALSE(holder->IsValid());
}

TEST(RleImageTest, SpareWordsAreIgnoredByLineEndAndEquals)
{
	CRLEImageHolder tight = ImageFromRows({"##..#", "....."});
	CRLEImageHolder spare = ImageFromRows({"##..#", "....."}, 7);
	EXPECT_TRUE(spare->IsValid());
	EXPECT_EQ(4, spare->GetLineDataEnd());
	EXPECT_EQ(11, spare->RunWords);
	EXPECT_TRUE(tight->Equals(*spare));
	EXPECT_TRUE(spare->Equals(*tight));
	EXPECT_EQ(tight->Hash(), spare->Hash());
	EXPECT_FALSE(tight->Equals(*ImageFromRows({"##..#", "....#"})));
}

TEST(RleImageTest, CombinationsAndCounts)
{
	CRLEImageHolder a = ImageFromRows({"##.###..##", "#########."});
	EXPECT_BARCODE_ERROR(CRLEImageData::And(*a, *ImageFromRows({"...........", "..........."})));
	EXPECT_BARCODE_ERROR(CRLEImageData::Or(*a, *ImageFromRows({".........."})));
	CRLEImageHolder b = ImageFromRows({".####..#.#", ".........."});
	EXPECT_EQ((std::vector<std::string>{".#.##....#", ".........."}), RowsOf(*CRLEImageData::And(*a, *b)));
	EXPECT_EQ((std::vector<std::string>{"######.###", "#########."}), RowsOf(*CRLEImageData::Or(*a, *b)));
	EXPECT_EQ((std::vector<std::string>{"#.#..#.##.", "#########."}), RowsOf(*CRLEImageData::Xor(*a, *b)));
	EXPECT_EQ((std::vector<std::string>{"..........", ".........."}), RowsOf(*CRLEImageData::Xor(*a, *a)));
	EXPECT_TRUE(CRLEImageData::Or(*a, *b)->IsValid());
	EXPECT_EQ(16, a->CountBlackPixels());
	EXPECT_EQ(7, a->CountBlackInRect(CRect(2, 0, 6, 2)));
	EXPECT_EQ(0, a->CountBlackInRect(CRect(2, 1, 2, 2)));
	EXPECT_BARCODE_ERROR(a->CountBlackInRect(CRect(0, 0, 11, 1)));
	int count = 0;
	int sum = 0;
	int used = 0;
	a->CountThinRuns(2, count, sum, used);
	EXPECT_EQ(2, count);
	EXPECT_EQ(4, sum);
	EXPECT_EQ(a->GetLineDataEnd(), used);
	EXPECT_BARCODE_ERROR(a->CountThinRuns(-1, count, sum, used));
}

TEST(RleImageTest, EdgeCountsMatchPixelWindows)
{
	int q1 = 0;
	int q3d = 0;
	int perimeter = 0;
	ImageFromRuns(10, {{{0, 10}}})->CountEdges(q1, q3d, perimeter);
	EXPECT_EQ(4, q1);
	EXPECT_EQ(0, q3d);
	EXPECT_EQ(22, perimeter);
	// Random images against the 2x2 windows counted pixel by pixel.
	std::mt19937 random(7);
	for (int round = 0; round < 40; round++) {
		const int width = 1 + static_cast<int>(random() % 12);
		const int height = 1 + static_cast<int>(random() % 6);
		const std::vector<std::string> rows = RandomRows(random, width, height);
		auto pixel = [&](int x, int y) { return x >= 0 && y >= 0 && x < width && y < height && rows[y][x] == '#'; };
		int e1 = 0;
		int e3 = 0;
		int ep = 0;
		for (int y = 0; y <= height; y++) {
			for (int x = 0; x <= width; x++) {
				const bool a = pixel(x - 1, y - 1), b = pixel(x, y - 1), c = pixel(x - 1, y), d = pixel(x, y);
				const int black = a + b + c + d;
				e1 += black == 1;
				e3 += black == 3 ? 1 : (black == 2 && a == d) ? 2 : 0;
				ep += (x < width && pixel(x, y - 1) != pixel(x, y)) + (y < height && pixel(x - 1, y) != pixel(x, y));
			}
		}
		CRLEImageHolder image = ImageFromRows(rows);
		image->CountEdges(q1, q3d, perimeter);
		EXPECT_EQ(e1, q1) << round;
		EXPECT_EQ(e3, q3d) << round;
		EXPECT_EQ(ep, perimeter) << round;
	}
}

TEST(RleImageTest, LineHelpers)
{
	CRLEImageHolder line = ImageFromRuns(20, {{{2, 5}, {7, 12}, {14, 20}}});
	TRunWord out[16];
	struct ClipCase {
		int left, right, shift;
		CRunList expected;
	};
	const ClipCase clips[] = {{5, 10, -5, {{2, 5}}}, {4, 15, -4, {{0, 1}, {3, 8}, {10, 11}}}, {6, 6, 0, {}}};
	for (const ClipCase& c : clips) {
		ClipRleLines(line->Runs(), c.left, c.right, out, c.shift, 1);
		CRunList got;
		for (TRunWord* w = out; *w != RleLineEnd; w++) {
			got.emplace_back(RunStart(*w), RunEnd(*w));
		}
		EXPECT_EQ(c.expected, got) << c.left << ".." << c.right;
	}
	// Complement, mirror and the run filters, each on the same line of width 20.
	struct Case {
		const char* name;
		TRunWord* (*apply)(const TRunWord*, TRunWord*);
		CRunList expected;
	};
	const Case cases[] = {
		{"complement",
		 [](const TRunWord* s, TRunWord* d) { return ComplementRleLines(s, d, 20, 1); },
		 {{0, 2}, {5, 7}, {12, 14}}},
		{"mirror",
		 [](const TRunWord* s, TRunWord* d) { return MirrorRleLines(s, d, 20, 1); },
		 {{0, 6}, {8, 13}, {15, 18}}},
		{"keep > 3",
		 [](const TRunWord* s, TRunWord* d) { return KeepRunsLongerThan(s, d, 3, 1); },
		 {{7, 12}, {14, 20}}},
		{"close 2", [](const TRunWord* s, TRunWord* d) { return CloseRleGaps(s, d, 2, 1); }, {{2, 20}}},
		{"close 1",
		 [](const TRunWord* s, TRunWord* d) { return CloseRleGaps(s, d, 1, 1); },
		 {{2, 5}, {7, 12}, {14, 20}}},
		{"extend 2", [](const TRunWord* s, TRunWord* d) { return ExtendRunEnds(s, d, 2, 1); }, {{2, 22}}},
		{"extend 1",
		 [](const TRunWord* s, TRunWord* d) { return ExtendRunEnds(s, d, 1, 1); },
		 {{2, 6}, {7, 13}, {14, 21}}},
		{"extend capped 3",
		 [](const TRunWord* s, TRunWord* d) { return ExtendRunEndsCapped(s, d, 3, 1); },
		 {{2, 6}, {7, 13}, {14, 23}}},
		{"shorten long 3",
		 [](const TRunWord* s, TRunWord* d) { return ShortenLongRuns(s, d, 3, 1); },
		 {{7, 9}, {14, 17}}},
		{"shorten ends 4",
		 [](const TRunWord* s, TRunWord* d) { return ShortenRunEnds(s, d, 4, 1); },
		 {{2, 3}, {7, 8}, {14, 16}}},
		{"halve inner",
		 [](const TRunWord* s, TRunWord* d) { return HalveRleCoordinatesInner(s, d, 1); },
		 {{1, 2}, {4, 6}, {7, 10}}},
		{"halve outer",
		 [](const TRunWord* s, TRunWord* d) { return HalveRleCoordinatesOuter(s, d, 1); },
		 {{1, 6}, {7, 10}}},
		{"double",
		 [](const TRunWord* s, TRunWord* d) { return DoubleRleCoordinates(s, d, 1); },
		 {{4, 10}, {14, 24}, {28, 40}}},
	};
	for (const Case& c : cases) {
		TRunWord* end = c.apply(line->Runs(), out);
		CRunList got;
		for (TRunWord* w = out; *w != RleLineEnd; w++) {
			got.emplace_back(RunStart(*w), RunEnd(*w));
		}
		EXPECT_EQ(c.expected, got) << c.name;
		EXPECT_EQ(out + got.size() + 1, end) << c.name;
	}
	// A white line complements to the full width.
	CRLEImageHolder white = ImageFromRuns(5, {{}});
	ComplementRleLines(white->Runs(), out, 5, 1);
	EXPECT_EQ(MakeRun(0, 5), out[0]);
}

TEST(RleImageTest, MarginsCoverageAndProfiles)
{
	CRLEImageHolder image = ImageFromRows({"......", "..##..", ".#...#", "......"});
	int top = 0, bottom = 0, minLeft = 0, maxRight = 0;
	MeasureRleMargins(image->Runs(), top, bottom, minLeft, maxRight, image->LineCount);
	EXPECT_EQ((std::vector<int>{1, 1, 1, 6}), (std::vector<int>{top, bottom, minLeft, maxRight}));
	CRLEImageHolder white = ImageFromRows({"...", "..."});
	MeasureRleMargins(white->Runs(), top, bottom, minLeft, maxRight, 2);
	EXPECT_EQ((std::vector<int>{2, 0, 0x7FFFFFFF, 0}), (std::vector<int>{top, bottom, minLeft, maxRight}));

	ZObj::int16 counters[6];
	CountCoverage(image->Runs(), counters, 6, 4, 0);
	EXPECT_EQ((std::vector<int>{0, 1, 1, 1, 0, 1}), std::vector<int>(counters, counters + 6));
	int32 columnRuns[6];
	CountColumnRuns(ImageFromRows({"#.#", "#..", "..#", "#.#"})->Runs(), columnRuns, 3, 4);
	EXPECT_EQ((std::vector<int>{2, 0, 2}), std::vector<int>(columnRuns, columnRuns + 3));

	CRleLineProfile profiles[4];
	ComputeLineProfiles(image->Runs(), profiles, 6, 4);
	// Run counts 0, 1, 2, 0 pass the median filter as 0, 1, 1, 0.
	EXPECT_EQ(6, profiles[0].LeftMargin);
	EXPECT_EQ(2, profiles[1].LeftMargin);
	EXPECT_EQ(2, profiles[1].RightMargin);
	EXPECT_EQ(1, profiles[2].RunCount);
	EXPECT_EQ(2, profiles[2].BlackLength);
	int runs = 0, sum = 0;
	EXPECT_EQ(4, CountBlackInSpan(image->Runs(), 1, 6, runs, sum, 4));
	EXPECT_EQ(3, runs);
	int lines = 0;
	CountRleLines(image->Runs(), image->Runs() + image->GetLineDataEnd(), lines);
	EXPECT_EQ(4, lines);
	EXPECT_EQ(nullptr, SkipRleLines(image->Runs(), image->Runs() + image->RunWords, 5));
}

TEST(RleImageTest, DetachCopiesOnlySharedImages)
{
	CRLEImageHolder image = ImageFromRows({"#.#"});
	CRLEImageData* original = image.Ptr();
	EXPECT_EQ(original, CRLEImageData::Detach(image));
	CRLEImageHolder other = image;
	CRLEImageData* copy = CRLEImageData::Detach(image);
	EXPECT_NE(original, copy);
	EXPECT_TRUE(copy->Equals(*other));
	CRLEImageHolder empty;
	EXPECT_BARCODE_ERROR(CRLEImageData::Detach(empty));
}

TEST(RleImageTest, RoundingOfFractions)
{
	struct Case {
		int n, d, halfUp, halfToZero;
	};
	const Case cases[] = {{5, 2, 3, 2},	   {-5, 2, -2, -2}, {7, 2, 4, 3},  {4, 3, 1, 1},
						  {-4, 3, -1, -1}, {0, 7, 0, 0},	{-1, 2, 0, 0}, {1, 2, 1, 0}};
	for (const Case& c : cases) {
		EXPECT_EQ(c.halfUp, RoundHalfUp(c.n, c.d)) << c.n << "/" << c.d;
		EXPECT_EQ(c.halfToZero, RoundHalfToZero(c.n, c.d)) << c.n << "/" << c.d;
	}
}
