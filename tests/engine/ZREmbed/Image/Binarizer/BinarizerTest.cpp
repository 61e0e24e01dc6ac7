#include "../PageFixtures.h"

#include "../../ModelTestSupport.h"

#include <ZREmbed/Image/Binarizer/BinarizationFast.h>
#include <ZREmbed/Image/Binarizer/Binarizer.h>
#include <ZREmbed/Image/Binarizer/BinarizerOutput.h>
#include <ZREmbed/Image/Binarizer/GrayAnalyzer.h>
#include <ZREmbed/Image/Binarizer/GrayBandSimd.h>
#include <ZREmbed/Image/Binarizer/LinearApproximation.h>
#include <ZREmbed/Image/Binarizer/ZeltImageToGreyConverter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace PAVO4;
using ModelTest::Catch;

namespace {

struct TImage {
	std::vector<unsigned char> Pixels;
	CZeltImage Record{};

	TImage(int width, int height, int bits, int byteWidth = 0)
	{
		Record.ImageWidth = width;
		Record.ImageHeight = height;
		Record.BitsPerPixel = bits;
		Record.ImageByteWidth = byteWidth > 0 ? byteWidth : (width * bits + 7) / 8;
		Record.Resolution = 300;
		Pixels.assign(static_cast<size_t>(Record.ImageByteWidth) * height, 0xFF);
		Record.Image = Pixels.data();
	}
	unsigned char* Row(int y) { return Pixels.data() + static_cast<size_t>(y) * Record.ImageByteWidth; }
};

std::vector<std::vector<std::pair<int, int>>> rowsOf(const CRleImage& image)
{
	std::vector<std::vector<std::pair<int, int>>> rows(image.Height());
	const TRleRun* run = image.Rows();
	for (int y = 0; y < image.Height(); y++) {
		for (; !IsRleTerminator(*run); run++) {
			rows[y].push_back({run->Start, run->End});
		}
		run++;
	}
	return rows;
}

CRleImage binarize(bool fast, const CZeltImage& image, const ZObj::CRect& rect, int resolution = 300)
{
	CBinarizationParams params;
	params.SetFastMode(fast);
	CRleImage output;
	BinarizeWithProgress(params, output, image, resolution, rect);
	return output;
}

// Otsu's global threshold of a grey page: the level that maximises the between-class variance.
int otsuThreshold(const std::vector<unsigned char>& pixels)
{
	double histogram[256] = {};
	for (unsigned char p : pixels) {
		histogram[p]++;
	}
	const double total = static_cast<double>(pixels.size());
	double sumAll = 0;
	for (int i = 0; i < 256; i++) {
		sumAll += i * histogram[i];
	}
	double weightBelow = 0;
	double sumBelow = 0;
	double best = -1;
	int threshold = 0;
	for (int t = 0; t < 256; t++) {
		weightBelow += histogram[t];
		sumBelow += t * histogram[t];
		const double weightAbove = total - weightBelow;
		if (weightBelow == 0 || weightAbove == 0) {
			continue;
		}
		const double meanBelow = sumBelow / weightBelow;
		const double meanAbove = (sumAll - sumBelow) / weightAbove;
		const double between = weightBelow * weightAbove * (meanBelow - meanAbove) * (meanBelow - meanAbove);
		if (between > best) {
			best = between;
			threshold = t;
		}
	}
	return threshold;
}

} // namespace

TEST(BinarizerOutputTest, RowsOfRunsAndPackedBits)
{
	// Rows as the producers write them, and what each sink makes of them.
	const std::vector<std::vector<TRleRun>> rows = {{}, {{0, 1}}, {{2, 5}, {9, 17}}, {{3, 40}}};
	CBinarizerRunArray runs;
	CRleBinarizerOutput rle(runs, 40);
	int expectedLength = 0;
	for (const auto& row : rows) {
		TRleRun* out = rle.BeginLine();
		for (size_t i = 0; i < row.size(); i++) {
			out[i] = row[i];
		}
		rle.EndLine(static_cast<int>(row.size()));
		expectedLength += static_cast<int>(row.size()) + 1;
		EXPECT_EQ(expectedLength, runs.Size());
		EXPECT_TRUE(IsRleTerminator(runs.RunAt(runs.Size() - 1)));
	}

	TImage bits(40, 4, 1, 8);
	CZeltImageBinarizerOutput packed(bits.Record);
	for (const auto& row : rows) {
		TRleRun* out = packed.BeginLine();
		for (size_t i = 0; i < row.size(); i++) {
			out[i] = row[i];
		}
		packed.EndLine(static_cast<int>(row.size()));
	}
	for (size_t y = 0; y < rows.size(); y++) {
		for (int x = 0; x < 64; x++) {
			bool ink = false;
			for (const TRleRun& r : rows[y]) {
				ink = ink || (x >= r.Start && x < r.End);
			}
			const bool bit = (bits.Row(static_cast<int>(y))[x / 8] >> (7 - x % 8) & 1) != 0;
			EXPECT_EQ(!ink, bit) << "row " << y << " column " << x;
		}
	}
	// No more rows than the image has.
	EXPECT_TRUE(Catch([&] { packed.EndLine(0); }).Thrown);
}

TEST(LinearApproximationTest, TablesAndCurves)
{
	const TIntPoint line[] = {{0, 0}, {3, 10}};
	const TIntPoint threePoints[] = {{0, 0}, {10, 50}, {20, 60}};
	struct TCase {
		const TIntPoint* Points;
		int Count;
		int X;
		int Y;
	} forward[] = {{line, 2, 1, 3},	 {line, 2, 2, 6},		   {line, 2, -5, 0},
				   {line, 2, 9, 10}, {threePoints, 3, 10, 50}, {threePoints, 3, 15, 55}};
	for (const TCase& c : forward) {
		EXPECT_EQ(c.Y, InterpolatePiecewiseLinear(c.X, c.Points, c.Count)) << c.X;
	}
	const TIntPoint falling[] = {{10, 100}, {20, 50}};
	const TIntPoint flat[] = {{0, 5}, {10, 7}, {20, 7}, {30, 9}};
	TCase inverse[] = {{falling, 2, 15, 75}, {falling, 2, 10, 100}, {falling, 2, 10, 120},
					   {falling, 2, 20, 10}, {flat, 4, 15, 7},		{flat, 4, 25, 8}};
	for (const TCase& c : inverse) {
		EXPECT_EQ(c.X, InterpolatePiecewiseLinearInverse(c.Y, c.Points, c.Count)) << c.Y;
	}
	const TIntPoint level[] = {{0, 5}, {10, 5}};
	const TIntPoint bent[] = {{0, 5}, {10, 7}, {20, 6}};
	EXPECT_TRUE(Catch([&] { InterpolatePiecewiseLinearInverse(5, level, 2); }).Thrown);
	EXPECT_TRUE(Catch([&] { InterpolatePiecewiseLinearInverse(6, bent, 3); }).Thrown);
	EXPECT_TRUE(Catch([&] { InterpolatePiecewiseLinear(0, line, 1); }).Thrown);

	CPiecewiseLinearFunction curve;
	curve.AddPoint(150, 0.875);
	curve.AddPoint(0, 1.0);
	curve.AddPoint(400, 0.0);
	curve.AddPoint(100, 1.0);
	curve.Finish();
	EXPECT_DOUBLE_EQ(1.0, curve.Evaluate(50));
	EXPECT_DOUBLE_EQ(0.9375, curve.Evaluate(125));
	EXPECT_DOUBLE_EQ(0.0, curve.Evaluate(400));
	EXPECT_LT(curve.Evaluate(500), 0.0);
	EXPECT_DOUBLE_EQ(1.0, curve.Evaluate(-20));
}

TEST(ZeltImageToGreyConverterTest, InkScaleOfEveryDepth)
{
	// (blue, green, red) -> 255 - luma; 8-bit rows are complemented.
	struct TCase {
		unsigned char B, G, R;
		int Ink;
	} cases[] = {{255, 255, 255, 0}, {0, 0, 0, 255}, {0, 0, 255, 179}, {255, 0, 0, 227}};
	for (int bits : {24, 32}) {
		TImage image(16, 1, bits);
		for (int i = 0; i < 4; i++) {
			unsigned char* p = image.Row(0) + i * (bits / 8);
			p[0] = cases[i].B;
			p[1] = cases[i].G;
			p[2] = cases[i].R;
		}
		CZeltImageToGreyConverter converter(image.Record, ZObj::CRect(0, 0, 13, 1));
		CGreyRowBuffer out;
		converter.GetGreyRows(0, 1, out);
		ASSERT_EQ(16, out.Size());
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(cases[i].Ink, out[i]) << bits << " bits, pixel " << i;
		}
		converter.GetGreyRows(0, 0, out);
		EXPECT_EQ(0, out.Size());
	}
	TImage grey(8, 1, 8);
	grey.Row(0)[3] = 40;
	CZeltImageToGreyConverter greyConverter(grey.Record, ZObj::CRect(0, 0, 8, 1));
	CGreyRowBuffer out;
	greyConverter.GetGreyRows(0, 1, out);
	EXPECT_EQ(215, out[3]);
	EXPECT_EQ(0, out[0]);
	EXPECT_TRUE(Catch([&] { CZeltImageToGreyConverter(grey.Record, ZObj::CRect(3, 0, 8, 1)); }).Thrown);
	EXPECT_TRUE(Catch([&] { greyConverter.GetGreyRows(0, 2, out); }).Thrown);
}

TEST(BinarizerTest, BilevelInputIsCopiedInEitherMode)
{
	// 1-bit input: the 0 bits inside the rectangle, left aligned down to 8; rows outside stay empty.
	TImage image(40, 6, 1);
	const int inkColumns[] = {2, 9, 10, 11, 20, 38, 39};
	for (int y = 1; y < 5; y++) {
		for (int x : inkColumns) {
			image.Row(y)[x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
		}
	}
	for (bool fast : {true, false}) {
		const CRleImage output = binarize(fast, image.Record, ZObj::CRect(13, 2, 40, 4));
		ASSERT_EQ(40, output.Width());
		ASSERT_EQ(6, output.Height());
		const auto rows = rowsOf(output);
		const std::vector<std::pair<int, int>> inside = {{9, 12}, {20, 21}, {38, 40}};
		const std::vector<std::pair<int, int>> none;
		for (int y = 0; y < 6; y++) {
			EXPECT_EQ((y >= 2 && y < 4 ? inside : none), rows[y]) << fast << " row " << y;
		}
	}
}

TEST(BinarizerTest, UniformPagesHaveNoInk)
{
	// A uniform page has no contrast anywhere: no tile or cell puts a threshold below its grey.
	for (int greyLevel : {0, 128, 250}) {
		TImage image(200, 150, 8);
		std::fill(image.Pixels.begin(), image.Pixels.end(), static_cast<unsigned char>(greyLevel));
		const CRleImage fastOutput = binarize(true, image.Record, ZObj::CRect(0, 0, 200, 150));
		EXPECT_EQ(0, fastOutput.CountBlack()) << greyLevel;
		if (greyLevel > 64) {
			// Cells that nothing decides take level 47 (ink-scale 188): a uniform page darker than grey 67 is ink.
			const CRleImage adaptive = binarize(false, image.Record, ZObj::CRect(0, 0, 200, 150));
			EXPECT_EQ(0, adaptive.CountBlack()) << greyLevel;
		}
	}
}

TEST(BinarizerTest, RectanglesAndDepthsAreCheckedBeforeReading)
{
	TImage image(64, 40, 8);
	struct TCase {
		ZObj::CRect Rect;
		int Bits;
		int ByteWidth;
		bool Fails;
	} cases[] = {
		{ZObj::CRect(0, 0, 64, 40), 8, 64, false},	{ZObj::CRect(0, 0, 65, 40), 8, 64, true},
		{ZObj::CRect(0, -1, 64, 40), 8, 64, true},	{ZObj::CRect(0, 0, 64, 41), 8, 64, true},
		{ZObj::CRect(16, 10, 16, 20), 8, 64, true}, {ZObj::CRect(8, 10, 30, 10), 8, 64, true},
		{ZObj::CRect(0, 0, 64, 40), 16, 64, true},	{ZObj::CRect(0, 0, 64, 40), 24, 64, true},
		{ZObj::CRect(0, 0, 64, 40), 8, 63, true},
	};
	for (const TCase& c : cases) {
		CZeltImage record = image.Record;
		record.BitsPerPixel = c.Bits;
		record.ImageByteWidth = c.ByteWidth;
		for (bool fast : {true, false}) {
			const ModelTest::TCaught caught = Catch([&] { binarize(fast, record, c.Rect); });
			EXPECT_EQ(c.Fails, caught.Thrown) << fast << " " << c.Rect.left << "," << c.Rect.top << "," << c.Rect.right
											  << "," << c.Rect.bottom << " bits " << c.Bits;
			if (caught.Thrown) {
				EXPECT_EQ(ZObj::EK_Internal, caught.Kind);
			}
		}
	}
}

TEST(BinarizerTest, ColourDepthsAgreeAndRunsStayInTheRectangle)
{
	// The same page as 24 and 32-bit colour (a fourth byte ignored) and as grey of the same luma.
	TImage colour24(120, 90, 24);
	TImage colour32(120, 90, 32);
	TImage grey(120, 90, 8);
	for (int y = 0; y < 90; y++) {
		for (int x = 0; x < 120; x++) {
			const bool ink = (x / 6 + y / 9) % 3 == 0 && x > 12;
			const unsigned char b = ink ? 40 : 220;
			const unsigned char g = ink ? 30 : 230;
			const unsigned char r = ink ? 60 : 210;
			unsigned char* p24 = colour24.Row(y) + 3 * x;
			unsigned char* p32 = colour32.Row(y) + 4 * x;
			p24[0] = p32[0] = b;
			p24[1] = p32[1] = g;
			p24[2] = p32[2] = r;
			p32[3] = static_cast<unsigned char>(x * 7);
			grey.Row(y)[x] = static_cast<unsigned char>((29 * b + 150 * g + 77 * r) >> 8);
		}
	}
	const ZObj::CRect rect(13, 5, 100, 80);
	for (bool fast : {true, false}) {
		const CRleImage a = binarize(fast, colour24.Record, rect);
		const CRleImage b = binarize(fast, colour32.Record, rect);
		const CRleImage c = binarize(fast, grey.Record, rect);
		EXPECT_EQ(rowsOf(a), rowsOf(b)) << fast;
		EXPECT_EQ(rowsOf(a), rowsOf(c)) << fast;
		EXPECT_GT(a.CountBlack(), 0);
		const auto rows = rowsOf(a);
		for (int y = 0; y < 90; y++) {
			for (const auto& run : rows[y]) {
				EXPECT_TRUE(y >= 5 && y < 80 && run.first >= 8 && run.second <= 100) << y;
			}
		}
		// Two calls give the same image.
		EXPECT_EQ(rowsOf(a), rowsOf(binarize(fast, colour24.Record, rect)));
	}
}

TEST(BinarizerTest, TileStatisticsOfTheFastBinarizer)
{
	// Tiles of 32 x 32: a rectangle 32 pixels wide has one tile column, and no tile evaluates itself.
	TImage image(96, 64, 8);
	for (int y = 0; y < 64; y++) {
		for (int x = 0; x < 96; x++) {
			image.Row(y)[x] = ((x / 4 + y / 4) % 2 == 0) ? 20 : 230;
		}
	}
	CFastBinarizer binarizer;
	CRleImage output;
	binarizer.BinarizeFast(output, image.Record, ZObj::CRect(0, 0, 96, 64));
	ASSERT_EQ(3, binarizer.TilesAcross());
	ASSERT_EQ(2, binarizer.TilesDown());
	const TThresholdTile& first = binarizer.Tile(0, 0);
	EXPECT_EQ((255 - 20 + 255 - 230) / 2, first.Mean);
	EXPECT_EQ(105, first.Deviation);
	EXPECT_TRUE(first.HasContrast);
	EXPECT_FALSE(binarizer.Tile(0, 2).HasContrast);
	EXPECT_FALSE(binarizer.Tile(1, 0).HasContrast);

	CFastBinarizer narrow;
	narrow.BinarizeFast(output, image.Record, ZObj::CRect(0, 0, 32, 64));
	EXPECT_EQ(1, narrow.TilesAcross());
	EXPECT_FALSE(narrow.Tile(0, 0).HasContrast);
}

TEST(BinarizerTest, FastBinarizerKernelsMatchThePlainLoops)
{
	// Seeded random pages of odd sizes, grey and colour, with padded rows and rectangles off the origin:
	// the vector kernels give the plain loops' tiles and runs exactly.
	struct TCase {
		int Width;
		int Height;
		int Bits;
		int Padding;
		ZObj::CRect Rect;
	} cases[] = {
		{1, 1, 8, 0, {0, 0, 1, 1}},			 {7, 5, 8, 3, {0, 0, 7, 5}},		{33, 31, 8, 0, {0, 0, 33, 31}},
		{95, 70, 8, 5, {0, 0, 95, 70}},		 {129, 67, 8, 0, {11, 3, 129, 66}}, {250, 97, 8, 7, {0, 0, 250, 97}},
		{161, 131, 24, 1, {5, 2, 160, 131}}, {67, 45, 32, 0, {0, 0, 67, 45}},
	};
	unsigned state = 12;
	const auto next = [&state] {
		state = state * 1103515245u + 12345u;
		return static_cast<int>(state >> 16);
	};
	for (const TCase& c : cases) {
		TImage image(c.Width, c.Height, c.Bits, (c.Width * c.Bits + 7) / 8 + c.Padding);
		// Patches of paper and ink levels under noise, so that tiles both keep and inherit thresholds.
		const int paper = 150 + next() % 100;
		for (int y = 0; y < c.Height; y++) {
			for (int x = 0; x < c.Width * c.Bits / 8; x++) {
				const int patch = ((x / 9) * 7 + (y / 6) * 3) % 5;
				const int level = patch == 0 ? 30 + (x + y) % 40 : paper - 3 * patch;
				const int v = level + next() % 21 - 10;
				image.Row(y)[x] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
			}
		}
		CFastBinarizer vector;
		CFastBinarizer plain(false);
		CRleImage fromVector;
		CRleImage fromPlain;
		vector.BinarizeFast(fromVector, image.Record, c.Rect);
		plain.BinarizeFast(fromPlain, image.Record, c.Rect);
		EXPECT_EQ(rowsOf(fromPlain), rowsOf(fromVector)) << c.Width << " x " << c.Height << ", " << c.Bits;
		ASSERT_EQ(plain.TilesAcross(), vector.TilesAcross());
		ASSERT_EQ(plain.TilesDown(), vector.TilesDown());
		for (int i = 0; i < plain.TilesDown(); i++) {
			for (int j = 0; j < plain.TilesAcross(); j++) {
				const TThresholdTile& a = plain.Tile(i, j);
				const TThresholdTile& b = vector.Tile(i, j);
				EXPECT_EQ((std::vector<int>{a.Threshold, a.Deviation, a.BlockDeviation, a.Mean, a.Asymmetry,
											a.HorizontalGradient, a.VerticalGradient, a.HasContrast}),
						  (std::vector<int>{b.Threshold, b.Deviation, b.BlockDeviation, b.Mean, b.Asymmetry,
											b.HorizontalGradient, b.VerticalGradient, b.HasContrast}))
					<< c.Width << " x " << c.Height << " tile " << i << ", " << j;
			}
		}
	}
}

TEST(BinarizerTest, GreyClusterBandsAndProgress)
{
	// Bands follow the resolution (75 rows at 300 dpi, 16 at 10 dpi); progress reaches 100 and a refusal
	// cancels with the user exception, leaving the holder as it was.
	struct TGeometry {
		int Resolution;
		int CellWidth;
		int BandHeight;
	} geometries[] = {{300, 80, 75}, {200, 56, 50}, {10, 16, 16}, {0, 16, 16}, {-5, 16, 16}};
	TImage image(120, 100, 8);
	for (const TGeometry& g : geometries) {
		CGraySource source(image.Record, g.Resolution, ZObj::CRect(0, 0, 120, 100));
		EXPECT_EQ(g.CellWidth, source.CellWidth()) << g.Resolution;
		EXPECT_EQ(g.BandHeight, source.BandHeight()) << g.Resolution;
	}
	static std::vector<int> seen;
	static int refuseAt = 0;
	seen.clear();
	struct TCallback {
		static int Call(void*, int percent, int, void*)
		{
			seen.push_back(percent);
			return refuseAt > 0 && percent >= refuseAt ? 0 : 1;
		}
	};
	for (int y = 0; y < 100; y++) {
		for (int x = 0; x < 120; x++) {
			image.Row(y)[x] = (x % 10 < 3 && y % 20 < 12) ? 30 : 220;
		}
	}
	CProgressCallback callback;
	callback.Init(nullptr, &TCallback::Call);
	CBinarizationParams params;
	params.SetFastMode(false);
	{
		CProgressStage stage;
		stage.InitRoot(callback);
		CRleImage output;
		Binarize(params, output, image.Record, 10, ZObj::CRect(0, 0, 120, 100), stage);
		ASSERT_FALSE(seen.empty());
		EXPECT_EQ(100, seen.back());
		EXPECT_GT(output.CountBlack(), 0);
	}
	refuseAt = 50;
	seen.clear();
	{
		CProgressStage stage;
		stage.InitRoot(callback);
		CRleImage output;
		const ModelTest::TCaught caught =
			Catch([&] { Binarize(params, output, image.Record, 10, ZObj::CRect(0, 0, 120, 100), stage); });
		EXPECT_TRUE(caught.Thrown);
		EXPECT_EQ(ZObj::EK_User, caught.Kind);
		EXPECT_TRUE(output.IsNull());
	}
	refuseAt = 0;
}

TEST(BinarizerTest, TextUnderUnevenLightingKeepsItsGlyphs)
{
	// Pages rendered with PIL, then lit unevenly and noised; each binarizer's ink is compared with the
	// clean render, beside Otsu's global threshold on the same degraded page.
	const std::string folder = PageTest::RenderPages("lighting");
	ASSERT_FALSE(folder.empty()) << "python3 with PIL and numpy is needed (scripts/install-deps.sh)";
	for (int k = 0; k < 3; k++) {
		PageTest::TGreyPage clean = PageTest::ReadPgm(folder + "/clean_" + std::to_string(k) + ".pgm");
		PageTest::TGreyPage degraded = PageTest::ReadPgm(folder + "/degraded_" + std::to_string(k) + ".pgm");
		ASSERT_GT(clean.Width, 0);
		std::vector<unsigned char> truth(clean.Pixels.size());
		for (size_t i = 0; i < truth.size(); i++) {
			truth[i] = clean.Pixels[i] < 128;
		}
		const int otsu = otsuThreshold(degraded.Pixels);
		std::vector<unsigned char> global(truth.size());
		for (size_t i = 0; i < global.size(); i++) {
			global[i] = degraded.Pixels[i] <= otsu;
		}
		const double otsuF = PageTest::FMeasure(global, truth);
		const CZeltImage record = degraded.Record(200);
		const ZObj::CRect whole(0, 0, degraded.Width, degraded.Height);
		const double fastF = PageTest::FMeasure(PageTest::InkMask(binarize(true, record, whole, 200)), truth);
		const double adaptiveF = PageTest::FMeasure(PageTest::InkMask(binarize(false, record, whole, 200)), truth);
		std::printf("page %d: F-measure tile-threshold %.4f, grey-cluster %.4f, Otsu %.4f\n", k, fastF, adaptiveF,
					otsuF);
		EXPECT_GT(fastF, 0.85) << k;
		EXPECT_GT(adaptiveF, 0.85) << k;
		EXPECT_GT(fastF, otsuF) << k;
		EXPECT_GT(adaptiveF, otsuF) << k;
	}
}

TEST(BinarizerTest, UniformBandsTakeALevelAbovePaper)
{
	// A uniform grey page (ink value 45, level 11): one cluster per cell, labelled paper, no edge contrast.
	// No cell decides by its own scores, so the fallback puts the level just above the paper cluster's
	// outer end, and the thresholds are flat.
	TImage image(200, 120, 8);
	std::fill(image.Pixels.begin(), image.Pixels.end(), static_cast<unsigned char>(210));
	CGraySource source(image.Record, 200, ZObj::CRect(0, 0, 200, 120));
	CGrayAnalyzer analyzer(source, true);
	analyzer.LoadBand(0, 50);
	analyzer.LoadBand(50, 50);
	for (int band = 0; band < 2; band++) {
		analyzer.AnalyseBand();
		for (int i = 0; i < analyzer.Current->Cells.Size(); i++) {
			const CGrayCell& cell = analyzer.Current->Cells[i];
			ASSERT_EQ(1, cell.ClusterCount) << band << " cell " << i;
			EXPECT_EQ(CL_Paper, cell.Clusters[0].Label[0]);
			EXPECT_LE(cell.Clusters[0].Start, 11);
			EXPECT_GE(cell.Clusters[0].End, 11);
			EXPECT_EQ(cell.Clusters[0].OuterEnd + 1, cell.Level);
		}
		const int level = analyzer.Current->Cells[0].Level;
		for (int x = 0; x < 200; x++) {
			EXPECT_EQ(4 * level, analyzer.Current->Thresholds[x]);
		}
		analyzer.LoadBand(100, 20);
	}
}

TEST(BinarizerTest, GreyBandSumsMatchPlainReference)
{
	// The per-pixel form of the band statistics against the plain one that adds every pair and quad where it
	// is met: odd sizes, partial last cells, one-row batches, noise and few-level pages full of ties.
	std::mt19937 random(12);
	for (int round = 0; round < 40; round++) {
		const int width = 1 + static_cast<int>(random() % 90);
		const int height = 1 + static_cast<int>(random() % 40);
		const int levels = round % 3 == 0 ? 256 : 2 + static_cast<int>(random() % 6);
		TImage image(width, height, 8);
		std::vector<unsigned char> palette(levels);
		for (unsigned char& value : palette) {
			value = static_cast<unsigned char>(random() % 256);
		}
		for (unsigned char& pixel : image.Pixels) {
			pixel = palette[random() % levels];
		}
		CGraySource source(image.Record, 10 + static_cast<int>(random() % 200), ZObj::CRect(0, 0, width, height));
		CGrayBand fast;
		CGrayBand plain;
		fast.Init(source.CellCount(), width);
		plain.Init(source.CellCount(), width);
		std::vector<unsigned char> rows(static_cast<size_t>(width) * height);
		for (int y = 0; y < height; y++) {
			source.GetRow(y, rows.data() + static_cast<size_t>(y) * width);
		}
		// Batches overlap by one row, as the analyzer loads them.
		const int batch = 2 + static_cast<int>(random() % 6);
		for (int start = 0;;) {
			const int count = std::min(batch, height - start);
			const unsigned char* first = rows.data() + static_cast<size_t>(start) * width;
			fast.AccumulateRows(first, width, count, start == 0, source);
			plain.AccumulateRowsPlain(first, width, count, start == 0, source);
			if (start + count >= height) {
				break;
			}
			start += count - 1;
		}
		fast.FoldCounters();
		plain.FoldCounters();
		for (int pass = 0; pass < 2; pass++) {
			for (int c = 0; c < source.CellCount(); c++) {
				const CGrayCell& a = fast.Cells[c];
				const CGrayCell& b = plain.Cells[c];
				const std::string where =
					"round " + std::to_string(round) + " pass " + std::to_string(pass) + " cell " + std::to_string(c);
				ASSERT_TRUE(std::equal(std::begin(a.GreyHistogram), std::end(a.GreyHistogram), b.GreyHistogram))
					<< where;
				ASSERT_TRUE(std::equal(std::begin(a.FlatHistogram), std::end(a.FlatHistogram), b.FlatHistogram))
					<< where;
				ASSERT_TRUE(std::equal(std::begin(a.EdgeCount), std::end(a.EdgeCount), b.EdgeCount)) << where;
				ASSERT_TRUE(std::equal(std::begin(a.EdgeContrast), std::end(a.EdgeContrast), b.EdgeContrast)) << where;
				ASSERT_TRUE(std::equal(std::begin(a.EulerCount), std::end(a.EulerCount), b.EulerCount)) << where;
			}
			fast.FinishStatistics();
			plain.FinishStatistics();
		}
	}
}

TEST(BinarizerTest, GreyRowBitsMatchComparison)
{
	// The threshold comparison's bit row, at widths around the vector and word sizes, with equal values
	// (a pixel at its threshold is ink).
	std::mt19937 random(7);
	for (int width = 1; width <= 200; width++) {
		std::vector<unsigned char> row(width);
		std::vector<unsigned char> thresholds(width);
		for (int x = 0; x < width; x++) {
			row[x] = static_cast<unsigned char>(random() % 4 * 85);
			thresholds[x] = static_cast<unsigned char>(random() % 4 * 85);
		}
		std::vector<uint64_t> bits((width + 63) / 64, ~0ull);
		GrayBand::BitsAtLeast(row.data(), thresholds.data(), width, bits.data());
		for (int x = 0; x < 64 * static_cast<int>(bits.size()); x++) {
			const bool expected = x < width && row[x] >= thresholds[x];
			ASSERT_EQ(expected, (bits[x / 64] >> (x % 64) & 1) != 0) << "width " << width << " x " << x;
		}
	}
}
