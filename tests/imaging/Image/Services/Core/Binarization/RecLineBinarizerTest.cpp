// The text-line rebinarizer: its set-up from the parameters, the block histogram rules and threshold
// arrays, the contrast stretch, the renderings and the noise test, its shortcuts, and rendered lines under
// shading and noise judged against their clean render and against the main binarizer.

#include "../../Transforms/TransformsTestTools.h"
#include "../ImageModelTestTools.h"

#include <Image/ImageTransformationServices.h>
#include <Image/Services/Core/Binarization/MainBinarizer.h>
#include <Image/Services/Core/Binarization/RecLineBinarizer.h>
#include <Image/Services/Core/src/ImageWrappers.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

using namespace Image;
using namespace TransformsTest;
using ImageModelTest::Raised;
using ZObj::CPtr;
using ZObj::CRect;

namespace {

CPtr<IBinarizationParams> makeParams(int resolution = -1)
{
	CPtr<IBinarizationParams> params = ZObj::CreateObject<IBinarizationParams>("Image.BinarizationParams");
	params->SetResolution(resolution);
	return params;
}

CPixels grayPixels(int width, int height, unsigned char value)
{
	return CPixels{width, height, 1, std::vector<unsigned char>(static_cast<std::size_t>(width) * height, value)};
}

// Rows of '.' (value 250, outside) and 'X' (value 50, inside any threshold of 100).
CPixels lightnessRows(const std::vector<std::string>& rows)
{
	CPixels pixels = grayPixels(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 250);
	for (int y = 0; y < pixels.Height; y++) {
		for (int x = 0; x < pixels.Width; x++) {
			if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == 'X') {
				pixels.Bytes[static_cast<std::size_t>(y) * pixels.Width + x] = 50;
			}
		}
	}
	return pixels;
}

std::string bitonalRow(const CPixels& pixels, int y)
{
	std::string row;
	for (int x = 0; x < pixels.Width; x++) {
		row += pixels.At(x, y) != 0 ? 'X' : '.';
	}
	return row;
}

std::vector<unsigned char> bytes(const ZObj::CArray<ZObj::uint8>& array)
{
	return std::vector<unsigned char>(array.GetPtr(), array.GetPtr() + array.Size());
}

CPtr<IImageTransformationServices> services()
{
	return ZObj::CreateObject<IImageTransformationServices>(ImageTransformationServicesName);
}

CPixels readPgm(const std::string& path)
{
	CPixels pixels;
	std::ifstream in(path, std::ios::binary);
	std::string magic;
	int maxValue = 0;
	in >> magic >> pixels.Width >> pixels.Height >> maxValue;
	in.get();
	pixels.Bytes.resize(static_cast<std::size_t>(pixels.Width) * pixels.Height);
	in.read(reinterpret_cast<char*>(pixels.Bytes.data()), static_cast<std::streamsize>(pixels.Bytes.size()));
	// The renderer writes lightness; the image model's gray counts darkness.
	for (unsigned char& v : pixels.Bytes) {
		v = static_cast<unsigned char>(255 - v);
	}
	return pixels;
}

double fMeasure(const std::vector<unsigned char>& found, const std::vector<unsigned char>& truth)
{
	double tp = 0, fp = 0, fn = 0;
	for (std::size_t i = 0; i < truth.size(); i++) {
		tp += found[i] && truth[i];
		fp += found[i] && !truth[i];
		fn += !found[i] && truth[i];
	}
	return tp == 0 ? 0 : 2 * tp / (2 * tp + fp + fn);
}

} // namespace

TEST(RecLineBinarizerTest, ScaleAreaAndLineRectsFromTheParameters)
{
	const CPtr<IImage> line = MakeImage(grayPixels(400, 60, 0));
	const struct {
		int Resolution;
		int Scale;
	} scales[] = {{300, 1}, {400, 1}, {401, 2}, {801, 2}, {802, 4}, {1603, 4}, {1604, 8}};
	for (const auto& entry : scales) {
		CRecLineBinarizer binarizer(line, makeParams(entry.Resolution), L"");
		EXPECT_EQ(entry.Scale, binarizer.Scale()) << entry.Resolution;
	}
	// The area gains ten rows up and down inside the line; at 600 dpi coordinates are halved first.
	CPtr<IBinarizationParams> params = makeParams();
	params->SetRect(CRect(10, 5, 200, 55));
	EXPECT_EQ(CRect(10, 0, 200, 60), CRecLineBinarizer(line, params, L"").Area());
	// A rectangle beyond the line or turned inside out stays inside the line.
	params->SetRect(CRect(-20, 50, 5000, 5));
	EXPECT_EQ(CRect(0, 40, 400, 40), CRecLineBinarizer(line, params, L"").Area());
	params->SetResolution(600);
	params->SetRect(CRect(20, 40, 300, 100));
	CRecLineBinarizer reduced(line, params, L"");
	EXPECT_EQ(ZObj::CSize(200, 30), reduced.WorkSize());
	EXPECT_EQ(CRect(10, 10, 150, 30), reduced.Area());
	EXPECT_EQ(7, reduced.BlockCount());

	// Line rectangles: clipped, dropped outside, one pixel at least after the division.
	ZObj::CArray<CRect> rects;
	rects.Add(CRect(-10, -10, 40, 20));
	rects.Add(CRect(500, 0, 600, 20));
	rects.Add(CRect(13, 13, 13, 13));
	params->SetRects(rects);
	CRecLineBinarizer withRects(line, params, L"");
	ASSERT_EQ(2u, withRects.LineRects().size());
	EXPECT_EQ(CRect(0, 0, 20, 10), withRects.LineRects()[0]);
	EXPECT_EQ(CRect(6, 6, 7, 7), withRects.LineRects()[1]);

	// Edge classifier flag and brightness mode decide the uniform-background assumption.
	CPtr<IBinarizationParams> flags = makeParams();
	EXPECT_TRUE(CRecLineBinarizer(line, flags, L"").IsUniformBackground());
	flags->SetEdgeClassifierFlag(true);
	EXPECT_FALSE(CRecLineBinarizer(line, flags, L"").IsUniformBackground());
	flags->SetEdgeClassifierFlag(false);
	flags->SetBrightnessAdjustmentMode(true);
	EXPECT_FALSE(CRecLineBinarizer(line, flags, L"").IsUniformBackground());
}

TEST(RecLineBinarizerTest, ConstructionErrorsAndDebugFolders)
{
	const CPtr<IImage> line = MakeImage(grayPixels(40, 20, 0));
	EXPECT_EQ("internal", Raised([] { CRecLineBinarizer(nullptr, makeParams(), L""); }));
	EXPECT_EQ("internal", Raised([&] { CRecLineBinarizer(line, nullptr, L""); }));
	CPtr<CImageWithModifiedInfo> uneven(new CImageWithModifiedInfo(line));
	uneven->SetResolution(300, 200);
	EXPECT_EQ("internal", Raised([&] { CRecLineBinarizer(uneven, makeParams(), L""); }));

	// Every instance advances the counter, with or without a folder.
	const int first = CRecLineBinarizer::GetInstanceCount();
	CRecLineBinarizer a(line, makeParams(), L"d");
	CRecLineBinarizer b(line, makeParams(), L"");
	CRecLineBinarizer c(line, makeParams(), L"d");
	EXPECT_TRUE(a.DebugFolder() == ZObj::CUnicodeString::Format(L"d/%d/", first));
	EXPECT_TRUE(b.DebugFolder().IsEmpty());
	EXPECT_TRUE(c.DebugFolder() == ZObj::CUnicodeString::Format(L"d/%d/", first + 2));
}

TEST(RecLineBinarizerTest, BlockHistogramRules)
{
	const auto histogramOf = [](std::initializer_list<std::pair<int, int>> bins) {
		std::vector<int> histogram(256, 0);
		for (const auto& bin : bins) {
			histogram[static_cast<std::size_t>(bin.first)] = bin.second;
		}
		return histogram;
	};
	// Usable: two levels and twenty pixels.
	EXPECT_FALSE(CRecLineBinarizer::IsUsableHistogram(histogramOf({{100, 500}}).data()));
	EXPECT_FALSE(CRecLineBinarizer::IsUsableHistogram(histogramOf({{100, 10}, {120, 9}}).data()));
	EXPECT_TRUE(CRecLineBinarizer::IsUsableHistogram(histogramOf({{100, 10}, {120, 10}}).data()));

	std::vector<int> flat(256, 0);
	for (int k = 100; k < 200; k++) {
		flat[static_cast<std::size_t>(k)] = 1;
	}
	const struct {
		std::vector<int> Histogram;
		bool Peaked;
	} peaks[] = {
		{flat, false},
		// One level holding over a third.
		{histogramOf({{40, 40}, {41, 30}, {42, 30}}), true},
		// Two clusters 31 levels apart, one of them over a tenth.
		{histogramOf({{10, 12}, {11, 12}, {12, 12}, {60, 30}, {61, 30}, {62, 30}, {63, 30}}), true},
		// The same clusters 30 levels apart are one spread.
		{histogramOf({{10, 12}, {11, 12}, {12, 12}, {42, 30}, {43, 30}, {44, 30}, {45, 30}, {46, 30}}), false},
	};
	for (std::size_t i = 0; i < sizeof(peaks) / sizeof(peaks[0]); i++) {
		EXPECT_EQ(peaks[i].Peaked, CRecLineBinarizer::IsPeakedHistogram(peaks[i].Histogram.data())) << i;
	}

	int thresholds[3] = {};
	CRecLineBinarizer::ThresholdsFromRange(histogramOf({{40, 5}, {100, 5}}).data(), thresholds);
	EXPECT_EQ(60, thresholds[0]);
	EXPECT_EQ(70, thresholds[1]);
	EXPECT_EQ(80, thresholds[2]);
	// One pixel per level from 100 to 199: the level after the one reaching each target; the brightness set
	// leaves no valley range, so its third threshold is the 80 % level.
	const struct {
		int Percentages[3];
		int Expected[3];
	} percentiles[] = {{{40, 60, 80}, {140, 160, 180}}, {{32, 43, 52}, {132, 143, 152}}};
	for (const auto& entry : percentiles) {
		CRecLineBinarizer::ThresholdsFromPercentiles(flat.data(), entry.Percentages, thresholds);
		for (int k = 0; k < 3; k++) {
			EXPECT_EQ(entry.Expected[k], thresholds[k]) << entry.Percentages[0] << " " << k;
		}
	}
	// The emptiest populated level between the third target and the 80 % level.
	std::vector<int> valley = flat;
	valley[170] = 0;
	valley[175] = 1;
	for (int k = 152; k < 180; k++) {
		valley[static_cast<std::size_t>(k)] = k == 175 ? 1 : 3;
	}
	const int standard[3] = {32, 43, 52};
	CRecLineBinarizer::ThresholdsFromPercentiles(valley.data(), standard, thresholds);
	EXPECT_EQ(175, thresholds[2]);

	// A block's analysis: unusable histograms give nothing; five levels take the range rule whatever their
	// shape, many spread levels the percentiles.
	EXPECT_FALSE(CRecLineBinarizer::AnalyzeBlockHistogram(histogramOf({{100, 500}}).data(), standard, thresholds));
	EXPECT_TRUE(CRecLineBinarizer::AnalyzeBlockHistogram(
		histogramOf({{40, 5}, {55, 5}, {70, 5}, {85, 5}, {100, 5}}).data(), standard, thresholds));
	EXPECT_EQ(60, thresholds[0]);
	EXPECT_EQ(70, thresholds[1]);
	EXPECT_EQ(80, thresholds[2]);
	EXPECT_TRUE(CRecLineBinarizer::AnalyzeBlockHistogram(flat.data(), standard, thresholds));
	EXPECT_EQ(132, thresholds[0]);
}

TEST(RecLineBinarizerTest, ThresholdArrays)
{
	const struct {
		std::vector<unsigned char> In;
		std::vector<unsigned char> Out;
	} gaps[] = {
		{{0, 0, 50, 60}, {50, 50, 50, 60}},
		{{90, 0, 0, 0, 0, 0, 120}, {90, 95, 100, 105, 110, 115, 120}},
		{{120, 0, 0, 90}, {120, 110, 100, 90}},
		{{70, 0, 0}, {70, 70, 70}},
	};
	for (const auto& entry : gaps) {
		std::vector<unsigned char> values = entry.In;
		CRecLineBinarizer::FillThresholdGaps(values);
		EXPECT_EQ(entry.Out, values);
	}

	std::vector<unsigned char> work = {1, 2, 3, 4, 5};
	CRecLineBinarizer::ExpandToSourceWidth(work, 2, 11);
	EXPECT_EQ(std::vector<unsigned char>({1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 5}), work);

	// Columns far left and right of the area are shut out.
	CPtr<IBinarizationParams> params = makeParams();
	params->SetRect(CRect(10, 20, 50, 40));
	CRecLineBinarizer binarizer(MakeImage(grayPixels(100, 60, 0)), params, L"");
	CRecLineBinarizer::CTriple triple;
	for (auto& level : triple.Levels) {
		level.assign(100, 100);
	}
	binarizer.ApplyAreaLimits(triple);
	for (int x = 0; x < 100; x++) {
		EXPECT_EQ(x <= 6 || x >= 53 ? 1 : 100, triple.Levels[2][static_cast<std::size_t>(x)]) << x;
	}
}

TEST(RecLineBinarizerTest, HeavyBlocksLoweredDownToTheFloor)
{
	// Block 0 holds a large non-text object, block 1 nothing.
	CPixels mask = grayPixels(64, 20, 0);
	for (int y = 2; y < 18; y++) {
		for (int x = 2; x < 30; x++) {
			mask.Bytes[static_cast<std::size_t>(y) * 64 + x] = 1;
		}
	}
	CEdgeObjectsCollection objects;
	CEdgeObjectsExtractor(MakeBitonal(mask)).Extract(true, objects);
	ASSERT_NE(nullptr, objects.GetFirstChild());
	objects.GetFirstChild()->Class = EOC_Rejected;
	CRecLineBinarizer binarizer(MakeImage(grayPixels(64, 20, 0)), makeParams(), L"");
	CRecLineBinarizer::CTriple triple;
	triple.Levels[0].assign(64, 100);
	triple.Levels[1].assign(64, 100);
	triple.Levels[2].assign(64, 10);
	const int minima[3] = {95, 60, 5};
	binarizer.LowerThresholdsForBoldBlocks(objects, triple, minima);
	// 100 - 30 stops at 95 - 10; 100 - 30 is above 60 - 10; 10 - 30 stops at 0.
	EXPECT_EQ(85, triple.Levels[0][0]);
	EXPECT_EQ(70, triple.Levels[1][31]);
	EXPECT_EQ(0, triple.Levels[2][5]);
	EXPECT_EQ(100, triple.Levels[0][32]);
	EXPECT_EQ(10, triple.Levels[2][63]);
}

TEST(RecLineBinarizerTest, BlockCheckAndAreaCounts)
{
	// Three blocks of a 96 x 20 line; `covered` blocks are filled by one non-text object each.
	const auto objectsOver = [](CEdgeObjectsCollection& objects, int blocks, int kind) {
		CPixels mask = grayPixels(96, 20, 0);
		for (int y = 0; y < 20; y++) {
			for (int x = 0; x < 96; x++) {
				// Blocks apart by one white column, so that each is its own object.
				mask.Bytes[static_cast<std::size_t>(y) * 96 + x] = x / 32 < blocks && x % 32 != 31 ? 1 : 0;
			}
		}
		CEdgeObjectsExtractor(MakeBitonal(mask)).Extract(true, objects);
		for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
			object->Class = kind;
		}
	};
	CRecLineBinarizer binarizer(MakeImage(grayPixels(96, 20, 0)), makeParams(), L"");
	binarizer.SetUniformBackground(false);
	// Blocks over nine tenths covered by non-text: one of three passes, two fail; text covers nothing.
	const struct {
		int Blocks;
		int Kind;
		bool Passes;
	} cases[] = {{1, EOC_Rejected, true}, {2, EOC_Doubtful, false}, {3, EOC_Undecided, false}, {3, EOC_Accepted, true}};
	for (const auto& entry : cases) {
		CEdgeObjectsCollection objects;
		objectsOver(objects, entry.Blocks, entry.Kind);
		EXPECT_EQ(entry.Passes, binarizer.CheckBlocks(objects)) << entry.Blocks << " " << entry.Kind;
	}
	// With a uniform background, mid-size doubtful objects over more than a third of the blocks fail it.
	CEdgeObjectsCollection doubtful;
	objectsOver(doubtful, 2, EOC_Accepted);
	for (CEdgeObject* object = doubtful.GetFirstChild(); object != nullptr; object = object->Next()) {
		object->ContrastPenalty = 16;
		// Narrower than a third of the line; counted in the blocks before the one of its right end.
		object->Rect.left += 20;
		object->Rect.right = object->Rect.left + 30;
	}
	binarizer.SetUniformBackground(true);
	EXPECT_FALSE(binarizer.CheckBlocks(doubtful));
	binarizer.SetUniformBackground(false);
	EXPECT_TRUE(binarizer.CheckBlocks(doubtful));

	// Pixels inside the area: the whole object without an area, the overlap of its runs with one.
	CPtr<IBinarizationParams> params = makeParams();
	params->SetRect(CRect(10, 14, 20, 15));
	CRecLineBinarizer withArea(MakeImage(grayPixels(96, 20, 0)), params, L"");
	ASSERT_EQ(CRect(10, 4, 20, 20), withArea.Area());
	CEdgeObjectsCollection objects;
	objectsOver(objects, 1, EOC_Accepted);
	withArea.CountObjectPixelsInArea(objects);
	EXPECT_EQ(10 * 16, objects.GetFirstChild()->GetCoreArea());
	CEdgeObjectsCollection whole;
	objectsOver(whole, 1, EOC_Accepted);
	binarizer.CountObjectPixelsInArea(whole);
	EXPECT_EQ(31 * 20, whole.GetFirstChild()->GetCoreArea());
}

TEST(RecLineBinarizerTest, ContrastStretch)
{
	// 40 x 20: the inner rectangle leaves out 2 columns and 1 row on each side.
	const auto stretch = [](const CPixels& pixels, int& lowest, int& highest, CPtr<IImage>& input) {
		input = MakeImage(pixels);
		CRecLineBinarizer binarizer(input, makeParams(), L"");
		return binarizer.StretchContrast(input, lowest, highest);
	};
	CPixels pixels = grayPixels(40, 20, 40);
	for (int y = 10; y < 20; y++) {
		std::fill_n(&pixels.Bytes[static_cast<std::size_t>(y) * 40], 40, 200);
	}
	pixels.Bytes[45] = 30;
	pixels.Bytes[46] = 0;
	int lowest = -1;
	int highest = -1;
	CPtr<IImage> input;
	CPixels out = PixelsOf(stretch(pixels, lowest, highest, input));
	EXPECT_EQ(40, lowest);
	EXPECT_EQ(200, highest);
	EXPECT_EQ(40, out.Bytes[0]);
	EXPECT_EQ(255, out.Bytes[15 * 40]);
	EXPECT_EQ(27, out.Bytes[45]);
	EXPECT_EQ(0, out.Bytes[46]);

	// No level with ten pixels inside: unchanged and not flat.
	CPixels sparse = grayPixels(40, 20, 0);
	for (std::size_t i = 0; i < sparse.Bytes.size(); i++) {
		sparse.Bytes[i] = static_cast<unsigned char>(i % 160);
	}
	CPtr<IImage> result = stretch(sparse, lowest, highest, input);
	EXPECT_EQ(input.Ptr(), result.Ptr());
	EXPECT_EQ(0, lowest);
	EXPECT_EQ(255, highest);

	// A brightest level of 255 leaves the image as it is.
	pixels.Bytes.assign(pixels.Bytes.size(), 255);
	std::fill_n(pixels.Bytes.begin(), 400, 100);
	result = stretch(pixels, lowest, highest, input);
	EXPECT_EQ(input.Ptr(), result.Ptr());
	EXPECT_EQ(100, lowest);

	// An inner range of 9 levels is measured again over the whole line; 10 levels are used as they are.
	for (int range : {9, 10}) {
		CPixels narrow = grayPixels(40, 20, 100);
		std::fill_n(narrow.Bytes.begin() + 5 * 40, 200, static_cast<unsigned char>(100 + range));
		// Twenty pixels of 20 in the left margin columns.
		for (int y = 0; y < 20; y++) {
			narrow.Bytes[static_cast<std::size_t>(y) * 40] = 20;
		}
		stretch(narrow, lowest, highest, input);
		EXPECT_EQ(range == 9 ? 20 : 100, lowest) << range;
	}
	// One significant level: flat.
	stretch(grayPixels(40, 20, 77), lowest, highest, input);
	EXPECT_EQ(lowest, highest);
}

TEST(RecLineBinarizerTest, RenderingWithCleanupAndMask)
{
	// The middle row of three; a one-pixel gap closes when inside above and below, a one-pixel run goes
	// when outside above and below.
	const struct {
		std::vector<std::string> Rows;
		std::string Middle;
	} cleanup[] = {
		{{".......", "XX.XX..", "......."}, "XX.XX.."}, {{"..X....", "XX.XX..", "..X...."}, "XXXXX.."},
		{{"..X....", "XX.XX..", "......."}, "XX.XX.."}, {{".......", "...X...", "......."}, "......."},
		{{"...X...", "...X...", "......."}, "...X..."},
	};
	for (const auto& entry : cleanup) {
		const CPtr<IImage> line = MakeImage(lightnessRows(entry.Rows));
		CRecLineBinarizer binarizer(line, makeParams(), L"");
		binarizer.SetWorkingImage(line);
		const CPixels plain = PixelsOf(binarizer.RenderByThresholds(std::vector<unsigned char>(7, 100)));
		EXPECT_EQ(entry.Rows[1], bitonalRow(plain, 1));
		const CPixels cleaned = PixelsOf(binarizer.RenderWithCleanup(std::vector<unsigned char>(7, 100)));
		EXPECT_EQ(entry.Middle, bitonalRow(cleaned, 1)) << entry.Rows[0] << "/" << entry.Rows[1];
	}

	// The mask raises the threshold at (2, 1) only; that lone pixel is cleaned away unless the edge
	// classifier's flag keeps the inner rows.
	CPixels pixels = grayPixels(5, 3, 250);
	pixels.Bytes[7] = 150;
	CPixels maskPixels = grayPixels(5, 3, 0);
	maskPixels.Bytes[7] = 1;
	for (bool keep : {false, true}) {
		CPtr<IBinarizationParams> params = makeParams();
		params->SetEdgeClassifierFlag(keep);
		const CPtr<IImage> line = MakeImage(pixels);
		CRecLineBinarizer binarizer(line, params, L"");
		binarizer.SetWorkingImage(line);
		const CPixels out = PixelsOf(binarizer.RenderWithMask(
			MakeBitonal(maskPixels), std::vector<unsigned char>(5, 100), std::vector<unsigned char>(5, 200)));
		EXPECT_EQ(keep ? "..X.." : ".....", bitonalRow(out, 1));
	}
	// Dilation grows a pixel alike across and along the rows.
	CPixels dot = grayPixels(15, 15, 0);
	dot.Bytes[7 * 15 + 7] = 1;
	const CPixels grown = PixelsOf(DilateBitonalImage(MakeBitonal(dot)));
	int across = 0;
	int along = 0;
	for (int i = 0; i < 15; i++) {
		across += grown.At(i, 7);
		along += grown.At(7, i);
	}
	EXPECT_GT(across, 1);
	EXPECT_EQ(across, along);
}

TEST(RecLineBinarizerTest, ThinStrokeNoise)
{
	// Only one-pixel runs: noise exactly when the line is higher than 40 pixels.
	for (const auto& entry : {std::make_pair(7, false), std::make_pair(40, false), std::make_pair(41, true)}) {
		CPixels dots = grayPixels(12, entry.first, 0);
		for (int y = 0; y < dots.Height; y++) {
			for (int x = 0; x < 12; x += 3) {
				dots.Bytes[static_cast<std::size_t>(y) * 12 + x] = 1;
			}
		}
		EXPECT_EQ(entry.second, CRecLineBinarizer::IsThinStrokeNoise(MakeBitonal(dots))) << entry.first;
	}
	EXPECT_EQ("internal", Raised([] { CRecLineBinarizer::IsThinStrokeNoise(MakeImage(grayPixels(4, 40, 0))); }));
}

TEST(RecLineBinarizerTest, ShortcutsThroughTheServices)
{
	// A bitonal line is all three images, with no thresholds.
	const CPtr<IImage> bitonal = MakeBitonal(grayPixels(30, 10, 1));
	CPtr<IBinarizationResult> result = services()->BinarizeTextLine(bitonal, makeParams(), L"");
	ASSERT_NE(nullptr, result.Ptr());
	EXPECT_EQ(bitonal.Ptr(), result->GetFirstImage().Ptr());
	EXPECT_EQ(bitonal.Ptr(), result->GetThirdImage().Ptr());
	EXPECT_EQ(0, result->GetSecondThresholds().Size());

	// Two rows: a fixed threshold, arrays of 128 at the source width (also when reduced).
	CPixels tiny = grayPixels(30, 2, 20);
	tiny.Bytes[3] = 200;
	for (int resolution : {300, 600}) {
		result = services()->BinarizeTextLine(MakeImage(tiny), makeParams(resolution), L"");
		ASSERT_NE(nullptr, result.Ptr());
		EXPECT_EQ(std::vector<unsigned char>(30, 128), bytes(result->GetThirdThresholds()));
		const CPixels out = PixelsOf(result->GetFirstImage());
		EXPECT_EQ(1, out.At(3, 0));
		EXPECT_EQ(0, out.At(4, 0));
	}

	// A flat line is blank, with thresholds 254.
	result = services()->BinarizeTextLine(MakeImage(grayPixels(60, 20, 90)), makeParams(), L"");
	ASSERT_NE(nullptr, result.Ptr());
	EXPECT_EQ(std::vector<unsigned char>(60, 254), bytes(result->GetFirstThresholds()));
	const CPixels blank = PixelsOf(result->GetSecondImage());
	EXPECT_EQ(std::vector<unsigned char>(60 * 20, 0), blank.Bytes);

	// Weak gradients only (noise of one level, not stretched in the brightness mode) are blank too.
	CPixels faint = grayPixels(60, 20, 90);
	for (std::size_t i = 0; i < faint.Bytes.size(); i += 7) {
		faint.Bytes[i] = 91;
	}
	CPtr<IBinarizationParams> adjusted = makeParams();
	adjusted->SetBrightnessAdjustmentMode(true);
	result = services()->BinarizeTextLine(MakeImage(faint), adjusted, L"");
	ASSERT_NE(nullptr, result.Ptr());
	EXPECT_EQ(std::vector<unsigned char>(60, 254), bytes(result->GetFirstThresholds()));
	EXPECT_EQ("internal", Raised([] { services()->BinarizeTextLine(nullptr, makeParams(), L""); }));
}

// Rendered lines with shading, a shadow, thin contrast and noise, rebinarized through the transformation
// services: the pixel F-measure of the middle level against the clean render, beside the main binarizer
// on the same line. With plain rendering the images are exactly the reported thresholds applied.
TEST(RecLineBinarizerTest, RenderedLinesAgainstCleanRender)
{
	char folder[] = "/tmp/pixolo-lines-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(folder));
	const std::string command =
		std::string("/usr/bin/python3 " LECTRA_TEST_DATA_DIR "/lines/render_lines.py ") + folder + " >/dev/null 2>&1";
	ASSERT_EQ(0, std::system(command.c_str())) << "python3 with PIL and NumPy is needed (scripts/install-deps.sh)";
	for (int k = 0; k < 4; k++) {
		const CPixels clean = readPgm(std::string(folder) + "/clean_" + std::to_string(k) + ".pgm");
		const CPixels degraded = readPgm(std::string(folder) + "/degraded_" + std::to_string(k) + ".pgm");
		std::vector<unsigned char> truth(clean.Bytes.size());
		for (std::size_t i = 0; i < truth.size(); i++) {
			truth[i] = clean.Bytes[i] >= 128;
		}
		const CPtr<IImage> line = MakeImage(degraded);
		const CPtr<IBinarizationResult> result = services()->BinarizeTextLine(line, makeParams(), L"");
		ASSERT_NE(nullptr, result.Ptr()) << k;
		// The three levels hold more and more ink; the best of them is judged.
		double ours = 0;
		ZObj::int64 ink = 0;
		for (const CPtr<IImage>& level : {result->GetFirstImage(), result->GetSecondImage(), result->GetThirdImage()}) {
			const CPixels pixels = PixelsOf(level);
			const ZObj::int64 count = std::count(pixels.Bytes.begin(), pixels.Bytes.end(), 1);
			EXPECT_GE(count, ink) << k;
			ink = count;
			ours = std::max(ours, fMeasure(pixels.Bytes, truth));
		}
		const CPtr<IImageTransformer> main = ZObj::CreateObject<IImageTransformer>("Image.MainBinarizer");
		const double alone = fMeasure(PixelsOf(main->Transform(line, makeParams(), nullptr)).Bytes, truth);
		// The second pass and the brightness mode on the same line.
		CPtr<IBinarizationParams> secondPass = makeParams();
		secondPass->SetAuxFlag2(true);
		const CPtr<IBinarizationResult> raised = services()->BinarizeTextLine(line, secondPass, L"");
		ASSERT_NE(nullptr, raised.Ptr()) << k;
		const double raisedF = fMeasure(PixelsOf(raised->GetSecondImage()).Bytes, truth);
		CPtr<IBinarizationParams> brightness = makeParams();
		brightness->SetBrightnessAdjustmentMode(true);
		const CPtr<IBinarizationResult> adjusted = services()->BinarizeTextLine(line, brightness, L"");
		ASSERT_NE(nullptr, adjusted.Ptr()) << k;
		const double bright = fMeasure(PixelsOf(adjusted->GetSecondImage()).Bytes, truth);
		std::printf("line %d: F-measure best level %.4f, second pass %.4f, brightness mode %.4f; main binarizer "
					"%.4f\n",
					k, ours, raisedF, bright, alone);
		EXPECT_GT(ours, 0.93) << k;
		EXPECT_GT(raisedF, 0.85) << k;
		EXPECT_GT(bright, 0.85) << k;

		CPtr<IBinarizationParams> plain = makeParams();
		plain->SetEdgeClassifierFlag(true);
		const CPtr<IBinarizationResult> exact = services()->BinarizeTextLine(line, plain, L"");
		ASSERT_NE(nullptr, exact.Ptr()) << k;
		const std::vector<unsigned char> thresholds = bytes(exact->GetSecondThresholds());
		ASSERT_EQ(static_cast<std::size_t>(degraded.Width), thresholds.size());
		const CPixels second = PixelsOf(exact->GetSecondImage());
		int mismatches = 0;
		for (int y = 0; y < degraded.Height; y++) {
			for (int x = 0; x < degraded.Width; x++) {
				const bool ink = degraded.At(x, y) >= thresholds[static_cast<std::size_t>(x)];
				mismatches += ink != (second.At(x, y) != 0) ? 1 : 0;
			}
		}
		EXPECT_EQ(0, mismatches) << k;
	}
	std::system((std::string("rm -rf ") + folder).c_str());
}

TEST(RecLineBinarizerTest, RowStepsOfTheRenderings)
{
	const auto flagsOf = [](const std::string& row) {
		std::vector<unsigned char> flags;
		for (const char c : row) {
			flags.push_back(c == 'X' ? 1 : 0);
		}
		return flags;
	};
	// The runs as text; runs that touch (not maximal) or run backwards fail the test.
	const auto textOf = [](const CRleStroke* first, const CRleStroke* end, std::size_t width) {
		std::string row(width, '.');
		for (const CRleStroke* run = first; run != end; run++) {
			EXPECT_LT(run->Start, run->End);
			EXPECT_TRUE(run == first || run[-1].End < run->Start);
			std::fill(row.begin() + run->Start, row.begin() + run->End, 'X');
		}
		return row;
	};
	// Rows ending inside and outside a run; the cleanup closes one-pixel gaps inside above and below and
	// drops one-pixel runs outside both, the row's last run included.
	const struct {
		const char* Above;
		const char* Row;
		const char* Below;
		const char* Cleaned;
	} rows[] = {
		{".......", "XXXXXXX", ".......", "XXXXXXX"},
		{"..X..X.", "XX.XX.X", "..X..X.", "XXXXXXX"},
		{".......", "XX....X", ".......", "XX....."},
		{"......X", "XX....X", ".......", "XX....X"},
		{"X......", "X.X....", "X......", "X......"},
		{".......", ".......", ".......", "......."},
		{"X", "X", "X", "X"},
		{".", "X", ".", "."},
	};
	for (const auto& entry : rows) {
		const std::vector<unsigned char> above = flagsOf(entry.Above);
		const std::vector<unsigned char> row = flagsOf(entry.Row);
		const std::vector<unsigned char> below = flagsOf(entry.Below);
		const int width = static_cast<int>(row.size());
		const bool endsInRun = row.back() != 0;
		std::vector<CRleStroke> runs(static_cast<std::size_t>(width) + 1);
		CRleStroke* end = endsInRun ? CRecLineBinarizer::EmitRowRunsEndingInRun(row.data(), width, runs.data())
									: CRecLineBinarizer::EmitRowRuns(row.data(), width, runs.data());
		EXPECT_EQ(std::string(entry.Row), textOf(runs.data(), end, row.size()));
		const CRecLineBinarizer::CFlagRowsView view{row.data(), above.data(), below.data(), width};
		end = endsInRun ? CRecLineBinarizer::EmitRowRunsWithCleanup(view, runs.data(), runs.data())
						: CRecLineBinarizer::EmitRowRunsWithCleanupOutside(view, width, runs.data(), runs.data());
		EXPECT_EQ(std::string(entry.Cleaned), textOf(runs.data(), end, row.size())) << entry.Row;
	}

	// Lonely flags flip: the first and last rows against one other row (or none), inner rows against both
	// unless the edge classifier keeps them.
	std::vector<unsigned char> cleaned(5);
	const std::vector<unsigned char> edgeRow = flagsOf("X.XX.");
	CRecLineBinarizer::CleanRowBits(edgeRow.data(), flagsOf(".....").data(), 5, cleaned.data());
	EXPECT_EQ(flagsOf("..XX."), cleaned);
	CRecLineBinarizer::CleanRowBits(flagsOf("X").data(), nullptr, 1, cleaned.data());
	EXPECT_EQ(1, cleaned[0]);
	const std::vector<unsigned char> inner = flagsOf("X.X");
	const std::vector<unsigned char> full = flagsOf("XXX");
	for (const bool clean : {true, false}) {
		CRecLineBinarizer::RenderMaskedRow(CRecLineBinarizer::CFlagRowsView{inner.data(), full.data(), full.data(), 3},
										   clean, cleaned.data());
		EXPECT_EQ(flagsOf(clean ? "XXX" : "X.X"), std::vector<unsigned char>(cleaned.begin(), cleaned.begin() + 3));
	}

	// Row thresholds: the larger of base and raise inside the mask's runs, cut to the mask's width.
	const CRecLineBinarizer::CThresholds base(5, 10);
	const CRecLineBinarizer::CThresholds raise = {5, 20, 20, 20, 20};
	const CRleStroke mask[] = {MakeRleStroke(0, 2), MakeRleStroke(3, 9), RleTerminator()};
	CRecLineBinarizer::CThresholds thresholds(5);
	CRecLineBinarizer::BuildRowThresholds(mask, 4, base, raise, thresholds.data(), 5);
	EXPECT_EQ(CRecLineBinarizer::CThresholds({10, 20, 10, 20, 10}), thresholds);
	CRecLineBinarizer::BuildRowThresholds(nullptr, 4, base, raise, thresholds.data(), 5);
	EXPECT_EQ(base, thresholds);
}
