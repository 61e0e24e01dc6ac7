#include "../PageFixtures.h"

#include "../../ModelTestSupport.h"

#include <ZREmbed/Image/BigDeskew/IntensityProfile.h>
#include <ZREmbed/Image/BigDeskew/RobertsFilter.h>
#include <ZREmbed/Image/BigDeskew/SkewAngleFinder.h>
#include <ZREmbed/Image/Binarizer/Binarizer.h>
#include <ZREmbed/Image/Deskew/Deskew.h>
#include <ZREmbed/Image/Deskew/SafeHorizontalSkewCorrector.h>
#include <ZREmbed/Image/Toolset/MemoryImage.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace PAVO4;
using ModelTest::Catch;

namespace {

typedef std::vector<std::vector<std::pair<int, int>>> TRows;

CRleImage imageOfRows(const TRows& rows, int width)
{
	std::vector<TRleRun> words;
	for (const auto& row : rows) {
		for (const auto& run : row) {
			words.push_back(TRleRun{static_cast<int16_t>(run.first), static_cast<int16_t>(run.second)});
		}
		words.push_back(RleTerminator());
	}
	const TRleRun none = RleTerminator();
	return CRleImage::FromRows(words.empty() ? &none : words.data(), static_cast<int>(rows.size()), width);
}

TRows rowsOf(const CRleImage& image)
{
	TRows rows(image.Height());
	const TRleRun* run = image.Rows();
	for (int y = 0; y < image.Height(); y++) {
		for (; !IsRleTerminator(*run); run++) {
			rows[y].push_back({run->Start, run->End});
		}
		run++;
	}
	return rows;
}

std::vector<int> stepsOf(const CStepRows& steps)
{
	std::vector<int> out;
	for (int i = 0; i < steps.Size(); i++) {
		out.push_back(steps[i]);
	}
	return out;
}

double degreesOf(const ZObj::rational& slope)
{
	return std::atan(static_cast<double>(slope.Numerator()) / slope.Denominator()) * 180.0 / 3.141592653589793;
}

} // namespace

TEST(SafeShearTest, StepLinesAndTheirSafePlacement)
{
	// Equal run counts on every line: each step moves to the top of its window, the cheapest by the
	// penalty that makes lines above the nominal one weigh less.
	struct TCase {
		int Numerator;
		int Lines;
		std::vector<int> Placed;
	} cases[] = {
		{1, 1000, {}},
		{70, 100, {12, 36, 65}},
		{-70, 100, {12, 36, 65}},
	};
	for (const TCase& c : cases) {
		const CRleImage image = imageOfRows(TRows(c.Lines, {{1, 3}}), 10);
		CStepRows steps;
		ComputeStepLines(steps, image, ZObj::rational(c.Numerator, 2000));
		EXPECT_EQ(c.Placed, stepsOf(steps)) << c.Numerator << "/" << c.Lines;
	}
	// A line without runs between heavy lines draws the step to it.
	TRows rows(100, {{0, 2}, {4, 6}, {8, 9}});
	rows[17] = {};
	rows[18] = {};
	const CRleImage image = imageOfRows(rows, 10);
	CStepRows steps;
	ComputeStepLines(steps, image, ZObj::rational(70, 2000));
	EXPECT_EQ(18, steps[0]);
	EXPECT_TRUE(Catch([&] { ComputeStepLines(steps, image, ZObj::rational(3, 2)); }).Thrown);
}

TEST(SafeShearTest, DisplacementsOfPositiveAndNegativeSlopes)
{
	// Three lines with a step at line 1 and at line 2: positive slopes move the first line most.
	struct TCase {
		bool Positive;
		std::vector<int> Shifts;
	} cases[] = {{true, {2, 1, 0}}, {false, {0, 1, 2}}};
	for (const TCase& c : cases) {
		CRleImage image = imageOfRows(TRows(3, {{0, 1}}), 5);
		const CRleImage shared = image;
		CStepRows steps;
		steps.Add(1);
		steps.Add(2);
		std::vector<unsigned char> grey = {10, 11, 12, 13, 14, 20, 21, 22, 23, 24, 30, 31, 32, 33, 34};
		CZeltImage record{5, 3, 5, 8, 300, grey.data()};
		ASSERT_TRUE(ShiftLines(steps, image, &record, c.Positive));
		EXPECT_EQ(7, image.Width());
		const TRows rows = rowsOf(image);
		for (int y = 0; y < 3; y++) {
			EXPECT_EQ((std::vector<std::pair<int, int>>{{c.Shifts[y], c.Shifts[y] + 1}}), rows[y]);
			const int s = c.Shifts[y];
			for (int x = 0; x < 5; x++) {
				EXPECT_EQ(x < s ? 128 : 10 * (y + 1) + x - s, grey[y * 5 + x]) << y << "," << x;
			}
		}
		// The other holder still sees the image as it was.
		EXPECT_EQ(5, shared.Width());
		EXPECT_EQ((std::vector<std::pair<int, int>>{{0, 1}}), rowsOf(shared)[0]);
	}
}

TEST(SafeShearTest, ColumnShiftIsTheRowShiftOfTheTransposedImage)
{
	// Steps at the image's edges, a long shift beyond the height, and both polarities.
	const std::vector<std::vector<int>> stepSets = {
		{}, {1}, {0, 3, 4, 9}, {2, 5, 6, 7, 8, 10}, {1, 2, 3, 4, 5, 6, 7, 8}};
	for (const std::vector<int>& set : stepSets) {
		for (bool positive : {true, false}) {
			const int width = 11;
			const int height = 5;
			std::vector<unsigned char> direct(width * height);
			for (size_t i = 0; i < direct.size(); i++) {
				direct[i] = static_cast<unsigned char>(i * 37 % 251);
			}
			std::vector<unsigned char> transposed = direct;
			CStepRows steps;
			for (int step : set) {
				steps.Add(step);
			}
			CZeltImage record{width, height, width, 8, 300, direct.data()};
			ShiftGreyColumns(steps, record, positive);
			CZeltImage other{width, height, width, 8, 300, transposed.data()};
			Image_PAVO4::TransposeGrayImage(other);
			ShiftGreyRows(steps, other, positive);
			Image_PAVO4::TransposeGrayImage(other);
			EXPECT_EQ(transposed, direct) << set.size() << " steps, positive " << positive;
		}
	}
}

TEST(DeskewTest, SlopesOfAngles)
{
	struct TCase {
		double Degrees;
		int Numerator;
		int Denominator;
	} cases[] = {{2.0, 70, 2000}, {-2.0, -70, 2000}, {0.0, 0, 2000}, {88.0, 0, 1}};
	for (const TCase& c : cases) {
		const ZObj::rational slope = SlopeFromAngle(c.Degrees);
		EXPECT_EQ(c.Numerator, slope.Numerator()) << c.Degrees;
		EXPECT_EQ(c.Denominator, slope.Denominator()) << c.Degrees;
	}
}

TEST(DeskewTest, BlankAndEmptyPagesAreLeftAlone)
{
	for (int height : {0, 400}) {
		CRleImage page = imageOfRows(TRows(height), 600);
		const CRleImageBody* body = page.Body();
		ZObj::rational slope(5, 7);
		DeskewImage(page, nullptr, 300, slope);
		EXPECT_EQ(0, slope.Numerator()) << height;
		EXPECT_EQ(body, page.Body());
	}
}

TEST(DeskewTest, ARefusedShearIsNotReportedAsApplied)
{
	// A page so wide that the row shear would pass the run-length width limit: nothing changes and the
	// slope reported is 0, not the one measured.
	CRleImage page = imageOfRows(TRows(2000, {{0, 4}, {32000, 32100}}), 32500);
	const CRleImage before = page;
	std::vector<unsigned char> grey(static_cast<size_t>(32500) * 2000, 200);
	CZeltImage record{32500, 2000, 32500, 8, 300, grey.data()};
	EXPECT_FALSE(ApplySkewCorrection(page, &record, ZObj::rational(100, 2000)));
	EXPECT_EQ(before.Body(), page.Body());
	EXPECT_EQ(32500, record.ImageWidth);
	EXPECT_EQ(200, grey[12345]);
}

TEST(RobertsFilterTest, OutlinesOfPixelsAndRectangles)
{
	struct TCase {
		int Width;
		TRows Input;
		TRows Output;
	} cases[] = {
		// One pixel becomes the four pixels whose 2 x 2 block holds it.
		{6, {{}, {}, {{3, 4}}, {}, {}}, {{}, {{2, 4}}, {{2, 4}}, {}, {}}},
		// A filled rectangle becomes its outline, shifted up and left on those sides; the last row is white.
		{8, {{}, {{2, 6}}, {{2, 6}}, {{2, 6}}, {}}, {{{1, 6}}, {{1, 2}, {5, 6}}, {{1, 2}, {5, 6}}, {{1, 6}}, {}}},
		// Width 1: every pixel compares with the white pixel beside it.
		{1, {{{0, 1}}, {{0, 1}}, {}}, {{{0, 1}}, {{0, 1}}, {}}},
		{1, {{{0, 1}}, {}}, {{{0, 1}}, {}}},
		// Rows wider than a word carry bits across words; a one-row bar keeps both of its edges.
		{70, {{}, {{30, 40}}, {}}, {{{29, 40}}, {{29, 40}}, {}}},
		{70, {{{31, 33}, {63, 66}}, {}, {}}, {{{30, 33}, {62, 66}}, {}, {}}},
	};
	for (const TCase& c : cases) {
		CRobertsFilter filter(imageOfRows(c.Input, c.Width));
		filter.Apply();
		const CRleImage result = BitImageToRle(filter.Bits());
		EXPECT_EQ(c.Output, rowsOf(result)) << c.Width;
		EXPECT_EQ(c.Width, result.Width());
	}
}

// Packing and unpacking give back the same runs, whatever falls on a word boundary or the row's end.
TEST(RobertsFilterTest, BitImageRoundTrip)
{
	unsigned state = 77;
	for (int width : {1, 7, 31, 32, 33, 63, 64, 65, 100}) {
		TRows rows;
		for (int y = 0; y < 12; y++) {
			std::vector<std::pair<int, int>> row;
			int x = 0;
			while (true) {
				state = state * 1103515245u + 12345u;
				const int gap = static_cast<int>((state >> 16) % 9) + (row.empty() ? 0 : 1);
				const int length = static_cast<int>((state >> 8) % 40) + 1;
				if (x + gap >= width) {
					break;
				}
				const int end = x + gap + length < width ? x + gap + length : width;
				row.push_back({x + gap, end});
				x = end;
			}
			rows.push_back(row);
		}
		rows.push_back({{0, width}});
		rows.push_back({});
		const CRleImage image = imageOfRows(rows, width);
		CBitImage* bits = RleToBitImage(image);
		const CRleImage back = BitImageToRle(*bits);
		delete bits;
		EXPECT_EQ(rows, rowsOf(back)) << width;
	}
}

TEST(RobertsFilterTest, QuarterTurnOfBitsEqualsTheTurnOfRuns)
{
	unsigned state = 2401;
	for (const auto& size :
		 std::vector<std::pair<int, int>>{{1, 1}, {7, 9}, {8, 8}, {9, 17}, {33, 5}, {64, 65}, {100, 31}, {3, 40}}) {
		const int width = size.first;
		const int height = size.second;
		TRows rows(height);
		for (int y = 0; y < height; y++) {
			int start = -1;
			for (int x = 0; x <= width; x++) {
				state = state * 1103515245u + 12345u;
				const bool black = x < width && (state >> 16) % 3 == 0;
				if (black && start < 0) {
					start = x;
				} else if (!black && start >= 0) {
					rows[y].push_back({start, x});
					start = -1;
				}
			}
		}
		CRleImage image = imageOfRows(rows, width);
		CBitImage* bits = RleToBitImage(image);
		CBitImage turnedBits(width, height);
		TurnBitImageRight(*bits, turnedBits);
		delete bits;
		const CRleImage turned = BitImageToRle(turnedBits);
		image.RotateRight();
		EXPECT_EQ(image.Width(), turned.Width());
		EXPECT_EQ(image.Height(), turned.Height());
		EXPECT_EQ(rowsOf(image), rowsOf(turned)) << width << "x" << height;
	}
}

TEST(IntensityProfileTest, EnergyAndPeriodicity)
{
	auto score = [](std::vector<int> values, int window, int mode) {
		ZObj::CArray<int> profile;
		for (int v : values) {
			profile.Add(v);
		}
		CIntensityProfile intensity(100.0);
		intensity.SetProfile(profile, window);
		return intensity.GetScore(mode);
	};
	for (int mode = 0; mode < 3; mode++) {
		EXPECT_EQ(0.0, score(std::vector<int>(50, 77), 16, mode));
		EXPECT_EQ(0.0, score({10, 200}, 16, mode));
	}
	std::vector<int> periodic;
	for (int i = 0; i < 256; i++) {
		periodic.push_back(i % 8 < 3 ? 200 : 0);
	}
	const double energy = score(periodic, 64, 1);
	const double weighted = score(periodic, 64, 0);
	EXPECT_GT(energy, 0.0);
	EXPECT_GT(weighted, 0.8 * energy);
	EXPECT_LE(weighted, energy);
	// A single spike: no turning points in its autocorrelation, and nothing periodic.
	std::vector<int> spike(256, 0);
	spike[128] = 255;
	EXPECT_LT(score(spike, 64, 0), 0.1 * score(spike, 64, 1));
	ZObj::CArray<int> empty;
	EXPECT_TRUE(Catch([&] { CIntensityProfile(0.0); }).Thrown);
}

namespace {

// The profile score written plainly, every sum in position order: the score must give exactly these doubles
// however its loops are arranged for speed.
double plainScore(const std::vector<int>& p, int window, double contrast, int mode)
{
	const int n = static_cast<int>(p.size());
	window = window < n ? window : n;
	if (n < 3) {
		return 0;
	}
	std::vector<double> detail(n);
	const int h = window / 2;
	if (n < 2 * h + 1) {
		long long total = 0;
		for (int v : p) {
			total += v;
		}
		for (int i = 0; i < n; i++) {
			detail[i] = p[i] - static_cast<double>(total / n);
		}
	} else {
		std::vector<double> prefix(n + 1, 0.0);
		for (int i = 0; i < n; i++) {
			prefix[i + 1] = prefix[i] + p[i];
		}
		for (int i = 0; i < n; i++) {
			const int lo = i - h < 0 ? 0 : i - h;
			const int hi = i + h > n - 1 ? n - 1 : i + h;
			detail[i] = p[i] - (prefix[hi + 1] - prefix[lo]) / (hi - lo + 1);
		}
	}
	std::vector<double> s(n);
	s[0] = (detail[0] + detail[1]) * 0.5;
	for (int i = 1; i < n - 1; i++) {
		s[i] = (detail[i - 1] + detail[i] + detail[i + 1]) * 0.3333333333333333;
	}
	s[n - 1] = (detail[n - 2] + detail[n - 1]) * 0.5;
	double m2 = 0;
	double m4 = 0;
	for (int i = 0; i < n; i++) {
		const double square = s[i] * s[i];
		m2 += square;
		m4 += square * square;
	}
	m2 /= n;
	m4 /= n;
	if (mode == 1) {
		return m2 / contrast;
	}
	if (m2 <= 0 || m4 <= 0) {
		return 0;
	}
	std::vector<double> ac;
	for (int lag = 0; lag < window; lag += 4) {
		double sum = 0;
		for (int i = 0; i + lag < n; i += 2) {
			sum += 2 * s[i + lag] * s[i];
		}
		if ((n - lag) % 2 == 1) {
			sum += s[n - 1] * s[n - 1 - lag];
		}
		ac.push_back(sum / (n * m2));
	}
	double swing = 0;
	bool found = false;
	double last = 0;
	// Turning points of the sequence, as a walk that remembers whether it is rising.
	if (ac.size() > 2) {
		bool rising = ac[0] < ac[1];
		for (size_t i = 1; i + 1 < ac.size(); i++) {
			const bool turn = rising ? ac[i] > ac[i + 1] : ac[i] < ac[i + 1];
			if (turn) {
				if (found) {
					swing += std::fabs(ac[i] - last);
				}
				rising = !rising;
				last = ac[i];
				found = true;
			}
		}
		if (found) {
			swing += std::fabs(ac.back() - last);
		}
	}
	const double g = swing * swing / (swing * swing + 9.0);
	if (mode == 0) {
		return m2 / contrast * g;
	}
	double q = m2 * m2 / m4;
	q = q < 1 ? q : 1;
	return m2 / contrast * (q >= 0.15 ? 1.0 : q / 0.15 * 0.7 + 0.3) * g;
}

} // namespace

TEST(IntensityProfileTest, ScoresEqualThePlainSums)
{
	unsigned state = 24;
	auto next = [&state](unsigned range) {
		state = state * 1103515245u + 12345u;
		return static_cast<int>((state >> 8) % range);
	};
	for (int round = 0; round < 300; round++) {
		// Windows of at least two lags, as every band has.
		const int n = round < 100 ? 5 + round % 40 : 5 + next(round < 280 ? 300 : 1500);
		const int window = 5 + next(static_cast<unsigned>(n + 4));
		const int period = 3 + next(20);
		std::vector<int> values(n);
		for (int i = 0; i < n; i++) {
			values[i] = (i % period < period / 3 ? 255 * 6 : 0) + next(400);
		}
		for (int mode = 0; mode < 3; mode++) {
			ZObj::CArray<int> profile;
			for (int v : values) {
				profile.Add(v);
			}
			CIntensityProfile intensity(37.5);
			intensity.SetProfile(profile, window);
			ASSERT_EQ(plainScore(values, window, 37.5, mode), intensity.GetScore(mode))
				<< "n " << n << ", window " << window << ", mode " << mode;
		}
	}
}

TEST(BandSkewAnalyzerTest, PeaksAndParabolas)
{
	struct TCase {
		std::vector<double> Scores;
		double EndRatio;
		int Best;
	} cases[] = {
		{{0.1, 0.3, 1.0, 0.3, 0.1}, 0.5, 2},
		{{0.1, 0.3, 0.6, 0.8, 1.0}, 0.5, -1},
		{{0.1, 1.0, 0.2, 0.65, 0.6, 0.1}, 0.5, -1},
		{{0.1, 1.0, 0.25, 0.5, 0.25, 0.1}, 0.5, 1},
		{{0.0, 0.0, 0.0}, 0.5, -1},
	};
	for (const TCase& c : cases) {
		EXPECT_EQ(c.Best,
				  CBandSkewAnalyzer::PickBestPeak(c.Scores.data(), static_cast<int>(c.Scores.size()), c.EndRatio));
	}
	// The least-squares parabola of exact parabola values gives its coefficients back.
	std::vector<double> values;
	for (int i = 0; i < 7; i++) {
		const double x = (i - 3) * 0.5;
		values.push_back(-2.0 * x * x + 0.75 * x + 3.0);
	}
	double a = 0;
	double b = 0;
	double c = 0;
	CBandSkewAnalyzer::FitParabola(values.data(), 7, 0.5, a, b, c);
	EXPECT_NEAR(-2.0, a, 1e-9);
	EXPECT_NEAR(0.75, b, 1e-9);
	EXPECT_NEAR(3.0, c, 1e-9);
	EXPECT_TRUE(Catch([&] { CBandSkewAnalyzer::FitParabola(values.data(), 6, 0.5, a, b, c); }).Thrown);
}

TEST(SkewAngleFinderTest, LineShiftsAndRobustMeans)
{
	int shifts[5];
	CSkewAngleFinder::ComputeLineShifts(0.0, 5, shifts);
	EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0}), std::vector<int>(shifts, shifts + 5));
	CSkewAngleFinder::ComputeLineShifts(45.0, 5, shifts);
	EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), std::vector<int>(shifts, shifts + 5));
	CSkewAngleFinder::ComputeLineShifts(-45.0, 5, shifts);
	EXPECT_EQ((std::vector<int>{4, 3, 2, 1, 0}), std::vector<int>(shifts, shifts + 5));
	const double values[] = {1.0, 1.1, 0.9, 1.0, 8.0};
	const double weights[] = {1, 1, 1, 1, 1};
	double mean = 0;
	double variance = 0;
	double meanWeight = 0;
	ASSERT_TRUE(CSkewAngleFinder::RobustMean(values, weights, 5, mean, variance, meanWeight));
	EXPECT_NEAR(1.0, mean, 1e-9);
	EXPECT_DOUBLE_EQ(1.0, meanWeight);
	EXPECT_TRUE(CSkewAngleFinder::CheckImageSize(152, 152, 150));
	EXPECT_FALSE(CSkewAngleFinder::CheckImageSize(151, 400, 150));
}

TEST(DeskewTest, RenderedPagesTurnedByKnownAngles)
{
	// Text pages rendered by PIL and turned: the deskew's measurement (the stripe estimate on such pages)
	// finds the angle within 0.1 degree (largest errors seen 0.085 at +5 and 0.071 at +0.3 degrees over
	// 13 angles), and straightening makes the page measure level. The angle search, the fallback for pages
	// the estimate declines, works on 8-line stripes and comes within 0.1 as well (0.04 at most over 28
	// angles from -5 to 5 at 150, 200 and 300 dpi). The rendered pages (1240 x 1600, text 26 pixels high)
	// are letter pages at 150 dpi.
	const int Resolution = 150;
	const std::vector<double> angles = {-5.0, -3.1, -1.5, -0.6, 0.3, 3.7, 5.0};
	std::string arguments = "rotated";
	for (double a : angles) {
		arguments += " " + std::to_string(a);
	}
	const std::string folder = PageTest::RenderPages(arguments);
	ASSERT_FALSE(folder.empty()) << "python3 with PIL and numpy is needed (scripts/install-deps.sh)";
	for (size_t i = 0; i < angles.size(); i++) {
		PageTest::TGreyPage page = PageTest::ReadPgm(folder + "/rotated_" + std::to_string(i) + ".pgm");
		ASSERT_GT(page.Width, 0);
		const CZeltImage record = page.Record(Resolution);
		CBinarizationParams params;
		params.SetFastMode(true);
		CRleImage binary;
		BinarizeWithProgress(params, binary, record, Resolution, ZObj::CRect(0, 0, page.Width, page.Height));
		const ZObj::rational slope = ComputeSkewSlope(binary, Resolution);
		std::printf("turned %+.2f: stripe estimate %+.3f degrees\n", angles[i], degreesOf(slope));
		EXPECT_NEAR(angles[i], degreesOf(slope), 0.1) << angles[i];
		// The angle search (used when the estimate declines) on two of the pages: it is the slow one.
		if (i == 2 || i == 5) {
			CSkewAngleFinder finder(binary, Resolution, 1);
			finder.FindSkew();
			std::printf("turned %+.2f: angle search %+.3f degrees\n", angles[i], finder.GetAngle());
			EXPECT_NEAR(angles[i], finder.GetAngle(), 0.1) << angles[i];
		}

		std::vector<unsigned char> grey = page.Pixels;
		CZeltImage greyRecord{page.Width, page.Height, page.Width, 8, Resolution, grey.data()};
		CRleImage straightened = binary;
		ZObj::rational applied;
		DeskewImage(straightened, &greyRecord, Resolution, applied);
		EXPECT_EQ(slope.Numerator(), applied.Numerator());
		EXPECT_NEAR(0.0, degreesOf(ComputeSkewSlope(straightened, Resolution)), 0.1) << angles[i];
	}
}

TEST(SkewAngleFinderTest, RenderedPageAt200Dpi)
{
	// The same page rendered a third larger, searched at 100 dpi. The located angles were pulled towards
	// zero (here by 0.086 degree, by 0.18 at worst) while the band profiles' padding weighed in their
	// energy; without that pull the search comes within half the 0.1 degree aim.
	const int Resolution = 200;
	const double Angle = -4.26;
	const std::string folder = PageTest::RenderPages("rotated:1.3333 " + std::to_string(Angle));
	ASSERT_FALSE(folder.empty()) << "python3 with PIL and numpy is needed (scripts/install-deps.sh)";
	PageTest::TGreyPage page = PageTest::ReadPgm(folder + "/rotated_0.pgm");
	ASSERT_GT(page.Width, 0);
	const CZeltImage record = page.Record(Resolution);
	CBinarizationParams params;
	params.SetFastMode(true);
	CRleImage binary;
	BinarizeWithProgress(params, binary, record, Resolution, ZObj::CRect(0, 0, page.Width, page.Height));
	CSkewAngleFinder finder(binary, Resolution, 1);
	finder.FindSkew();
	EXPECT_NEAR(Angle, finder.GetAngle(), 0.05);
}

TEST(StripeEstimateTest, GeometryAndShiftMinima)
{
	// Stripe geometry of a 300 dpi A4 page; all lines of a wide strip, the middle three fifths otherwise.
	const CRleImage a4 = imageOfRows(TRows(3508), 2480);
	CSafeHorizontalSkewCorrector page(a4, 300);
	EXPECT_EQ(137, page.StripeWidth());
	EXPECT_EQ(18, page.StripeCount());
	EXPECT_EQ(27, page.MaxShift());

	// Minimum of a difference curve: the vertex of a parabola or of a V, none for a curve that keeps falling.
	struct TCase {
		std::vector<long long> Curve; // displacements -M .. M
		int Start;
		bool Found;
		double X;
	} cases[] = {
		{{}, 0, true, 0.0},
		{{}, 2, true, 0.0},
		{{}, 0, false, 0.0},
		{{}, 0, true, 0.0},
	};
	const int m = page.MaxShift();
	for (int s = -m; s <= m; s++) {
		cases[0].Curve.push_back(static_cast<long long>((s - 3) * (s - 3) * 4 + 10));
		cases[1].Curve.push_back(static_cast<long long>((2 * s + 5) * (2 * s + 5) + 7));
		cases[2].Curve.push_back(static_cast<long long>(1000 - 10 * s));
		// Sums of absolute differences: a V whose vertex lies between two displacements.
		cases[3].Curve.push_back(static_cast<long long>(std::fabs(10.0 * s - 13.0) * 100));
	}
	cases[0].X = 3.0;
	cases[1].X = -2.5;
	cases[3].X = 1.3; // a parabola through the three lowest points would say 1.21
	for (const TCase& c : cases) {
		for (int s = -m; s <= m; s++) {
			page.Difference(s, 0) = c.Curve[s + m];
		}
		double x = 0;
		double w = 0;
		EXPECT_EQ(c.Found, page.FindShiftMinimum(0, c.Start, x, w));
		if (c.Found) {
			EXPECT_NEAR(c.X, x, 1e-9);
			EXPECT_GT(w, 0.0);
		}
	}
	double x = 0;
	double w = 0;
	EXPECT_FALSE(page.FindShiftMinimum(0, m, x, w)) << "a start at the limit finds nothing";
	// Too few populated stripes: no slope, the preset one stays.
	ZObj::rational slope(0, 1);
	EXPECT_FALSE(page.GetSkew(slope, false));
	EXPECT_EQ(1, slope.Denominator());
}
