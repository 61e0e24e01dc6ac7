#include "BarcodeLocatorTestSupport.h"

#include <ZREmbed/DA/BarcodesFinder/Square2DBarcodeExtractor.h>

#include <gtest/gtest.h>

#include <random>

using namespace DAEmbed_PAVO4;
using namespace DAEmbed_PAVO4::SquareModules;
using LocatorTest::CTestPage;
using LocatorTest::TCounters;

namespace {

CBarcodeRecognitionParams Request(int types)
{
	CBarcodeRecognitionParams request;
	CBarcodeRecognitionParams::Init(request, types, 15, 7, false, false, true, 0, '^');
	return request;
}

TBarcodeHypothesis Record(const TRect16& rect, int runs, int edges, int black)
{
	TBarcodeHypothesis r{};
	r.Rect = rect;
	r.RunCount = runs;
	r.TopEdgeCount = edges;
	r.BlackPixels = black;
	return r;
}

// Rows of a module grid: `modules` x `modules` random modules of `size` pixels at (x, y) on a white page.
std::vector<std::string> ModuleGrid(int width, int height, int x0, int y0, int modules, int size, unsigned seed)
{
	std::mt19937 random(seed);
	std::vector<std::string> rows(height, std::string(width, '.'));
	for (int my = 0; my < modules; my++) {
		for (int mx = 0; mx < modules; mx++) {
			if (random() % 2 == 0) {
				continue;
			}
			for (int y = 0; y < size; y++) {
				for (int x = 0; x < size; x++) {
					rows[y0 + my * size + y][x0 + mx * size + x] = '#';
				}
			}
		}
	}
	return rows;
}

} // namespace

TEST(Square2DBarcodeExtractorTest, ModuleGridSequences)
{
	EXPECT_TRUE(HaveCommonModuleGrid({6, 12, 18}, {6, 12, 18}));
	EXPECT_FALSE(MatchGridSequences({6, 12}, {6, 12}));
	EXPECT_FALSE(HaveCommonModuleGrid({}, {6, 12, 18}));
	struct Case {
		int32_t values[5];
		bool regular;
	};
	const Case cases[] = {
		{{6, 6, 6, 6, 6}, true},  {{5, 6, 6, 7, 6}, true},		{{4, 6, 6, 9, 6}, false},	   {{3, 4, 4, 5, 4}, true},
		{{3, 4, 4, 5, 6}, false}, {{12, 14, 13, 12, 16}, true}, {{12, 20, 13, 12, 16}, false},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(c.regular, IsRegularSequence(c.values)) << c.values[0] << "," << c.values[1] << "...";
	}
	TPeakList snapped = {5, 11, 14, 21, 31};
	SnapToGrid(snapped, 10);
	EXPECT_EQ((TPeakList{11, 21, 31}), snapped);
}

TEST(Square2DBarcodeExtractorTest, PeaksOfRunHistograms)
{
	struct Case {
		TRunHistogram histogram;
		TPeakList peaks;
	};
	const Case cases[] = {
		{{0, 0, 1, 2, 3, 9}, {}}, // the largest counter at the last length: no peak
		{{0, 0, 0, 1, 2, 40, 3, 1, 0, 2, 20, 2, 0, 0}, {5, 10}},
		{{0, 0, 0, 0, 30, 2, 1, 1, 1, 1, 1, 1}, {4}},
	};
	for (const Case& c : cases) {
		TPeakList peaks;
		FindPeaks(c.histogram, peaks);
		RemoveWeakPeaks(peaks, c.histogram);
		EXPECT_EQ(c.peaks, peaks);
	}
	// First black peak 3 and first white peak 7: rejected even with the hint (2 * 3 < 7).
	TRunHistogram black(20, 0), white(20, 0);
	black[3] = 50;
	white[7] = 50;
	EXPECT_FALSE(VerifyModuleStructure(black, white, true));
	// Four-pixel modules: even lengths high, odd low.
	TRunHistogram b4 = {0, 0, 0, 0, 40, 2, 30, 1, 20, 1, 10, 1, 0}, w4 = {0, 0, 0, 0, 40, 2, 30, 1, 0, 0, 0, 0, 0};
	EXPECT_TRUE(HasFourPixelModules(b4, w4));
	EXPECT_TRUE(VerifyModuleStructure(b4, w4, false));
}

TEST(Square2DBarcodeExtractorTest, FragmentShapeAndDensity)
{
	CImageObject holder;
	TCounters counters;
	counters.Black = 200;
	counters.Runs = 25;
	counters.TopEdges = 100;
	const CBarcodeFragment wide(*CTestPage::Add(holder, ZObj::CRect(0, 0, 40, 10), 0, counters));
	CTestPage page(150);
	struct Case {
		int types;
		bool accepted;
	};
	// 40 x 10 passes the aspect step only when DataMatrix is requested.
	for (const Case& c : {Case{0x10000, true}, Case{0x20000, false}, Case{0x38000, true}}) {
		const CBarcodeRecognitionParams request = Request(c.types);
		CSquare2DBarcodeExtractor extractor(page.Page, TRect16(0, 0, 2000, 2000), request, -1, -1);
		EXPECT_EQ(c.accepted, extractor.IsCandidateFragment(wide)) << c.types;
	}
}

TEST(Square2DBarcodeExtractorTest, ImplausibleAndUnverifiedCandidates)
{
	CTestPage page(150);
	const CBarcodeRecognitionParams request = Request(0x20000);
	CSquare2DBarcodeExtractor extractor(page.Page, TRect16(0, 0, 2000, 2000), request, -1, -1);
	struct Case {
		TBarcodeHypothesis record;
		bool kept;
	};
	const Case cases[] = {
		{Record(TRect16(0, 0, 60, 60), 179, 200, 1000), false},
		{Record(TRect16(0, 0, 60, 60), 200, 200, 1000), true},
		{Record(TRect16(0, 0, 60, 60), 200, 200, 899), false},
		{Record(TRect16(0, 0, 100, 100), 300, 300, 1000), true},
		{Record(TRect16(0, 0, 100, 100), 400, 199, 5000), false},
		{Record(TRect16(0, 0, 100, 100), 299, 300, 5000), false},
	};
	for (const Case& c : cases) {
		ZObj::CArray<TBarcodeHypothesis> records;
		records.Add(c.record);
		extractor.RemoveImplausibleCandidates(records);
		EXPECT_EQ(c.kept ? 1 : 0, records.Size()) << c.record.RunCount << " " << c.record.BlackPixels;
	}
	// Below 128 pixels of width plus height nothing is verified outside the extension; a white page
	// rejects what it verifies, and a rectangle lower than 5 pixels without reading the page.
	ZObj::CArray<TBarcodeHypothesis> records;
	records.Add(Record(TRect16(0, 0, 64, 63), 400, 400, 2000));
	records.Add(Record(TRect16(0, 0, 64, 64), 400, 400, 2000));
	extractor.FilterCandidates(records, false);
	ASSERT_EQ(1, records.Size());
	EXPECT_EQ(63, records[0].Rect.bottom);
	EXPECT_TRUE(extractor.IsRejectedCandidate(Record(TRect16(0, 0, 50, 4), 0, 0, 0), false));
}

TEST(Square2DBarcodeExtractorTest, VerifiesModuleGridsOnThePage)
{
	struct Case {
		int moduleSize;
		bool grid; // a module grid, else a page of specks
		bool accepted;
	};
	for (const Case& c : {Case{5, true, true}, Case{8, true, true}, Case{3, false, false}}) {
		CTestPage page(150, 400, 400);
		std::vector<std::string> rows = ModuleGrid(400, 400, 20, 20, 25, c.moduleSize, 11);
		if (!c.grid) {
			std::mt19937 random(3);
			for (std::string& row : rows) {
				for (char& pixel : row) {
					pixel = random() % 5 == 0 ? '#' : '.';
				}
			}
		}
		page.SetRows(rows);
		const CBarcodeRecognitionParams request = Request(0x20000);
		CSquare2DBarcodeExtractor extractor(page.Page, TRect16(0, 0, 400, 400), request, -1, -1);
		const int side = 25 * c.moduleSize;
		const TBarcodeHypothesis record = Record(TRect16(20, 20, 20 + side, 20 + side), 0, 0, 0);
		EXPECT_EQ(!c.accepted, extractor.IsRejectedCandidate(record, true)) << c.moduleSize;
		// Asked again: the verdict comes from the cache.
		EXPECT_EQ(!c.accepted, extractor.IsRejectedCandidate(record, false)) << c.moduleSize;
	}
}

TEST(Square2DBarcodeExtractorTest, ReducedPagesVerifyAtFullSize)
{
	// One module grid, 2 pixels a module in the working image and 4 on the page behind it: the working image
	// alone does not show the grid, the full-size page does.
	const int side = 25 * 2;
	const TBarcodeHypothesis record = Record(TRect16(10, 10, 10 + side, 10 + side), 0, 0, 0);
	const CBarcodeRecognitionParams request = Request(0x20000);
	for (const bool withFullSize : {false, true}) {
		CTestPage page(150, 200, 200);
		page.SetRows(ModuleGrid(200, 200, 10, 10, 25, 2, 5));
		if (withFullSize) {
			page.SetFullRows(ModuleGrid(400, 400, 20, 20, 25, 4, 5), 2);
		}
		CSquare2DBarcodeExtractor extractor(page.Page, TRect16(0, 0, 200, 200), request, -1, -1);
		EXPECT_EQ(!withFullSize, extractor.IsRejectedCandidate(record, true)) << withFullSize;
	}
	// Rectangles the full-size coordinates cannot hold, and pages without a full-size image, give nothing.
	CTestPage page(150, 200, 200);
	TRunHistogram black, white;
	EXPECT_FALSE(BuildFullSizeRunHistograms(page.Page, record.Rect, black, white));
	page.SetFullRows(ModuleGrid(400, 400, 20, 20, 25, 4, 5), 2);
	EXPECT_TRUE(BuildFullSizeRunHistograms(page.Page, record.Rect, black, white));
	EXPECT_EQ(static_cast<size_t>(2 * side + 1), black.size());
	EXPECT_FALSE(BuildFullSizeRunHistograms(page.Page, TRect16(20000, 0, 20010, 10), black, white));
	EXPECT_TRUE(black.empty() && white.empty());
}
