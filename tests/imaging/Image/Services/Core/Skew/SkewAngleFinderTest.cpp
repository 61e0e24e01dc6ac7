// The skew finder on rendered pages turned by known angles (gray and bitonal), and the rules of its stages:
// working-image sizes, intervals and gray stretch, stripe profiles, intensity-profile scores, band
// candidates and the choice between them.

#include "../../Transforms/TransformsTestTools.h"
#include "../ImageModelTestTools.h"

#include <Image/Services/Core/Skew/SkewAngleFinder.h>
#include <Image/Services/Core/Skew/IntensityProfile.h>
#include <Image/Services/Core/src/ImageWrappers.h>

#include <ZObj/Exceptions.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;

namespace {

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
	// Lightness to the darkness of gray images.
	for (unsigned char& v : pixels.Bytes) {
		v = static_cast<unsigned char>(255 - v);
	}
	return pixels;
}

CPtr<IImage> withResolution(const CPtr<IImage>& image, int horizontal, int vertical)
{
	CPtr<CImageWithModifiedInfo> wrapper(new CImageWithModifiedInfo(image));
	wrapper->SetResolution(horizontal, vertical);
	return CPtr<IImage>(wrapper.Ptr());
}

CPixels bitonalOf(const CPixels& gray)
{
	CPixels bits = gray;
	for (unsigned char& v : bits.Bytes) {
		v = v >= 128;
	}
	return bits;
}

CSkewAngleFinder::CSkewCandidate candidate(double angle, double quality, int inliers)
{
	CSkewAngleFinder::CSkewCandidate c;
	c.Angle = angle;
	c.Quality = CQuality(quality);
	c.Inliers = inliers;
	return c;
}

} // namespace

// Lines that descend to the right by A degrees measure A within a tenth of a degree, on gray pages scanned
// at 200 dpi (1240 x 1600, text of about 9 points) and on the bitonal form of one of them.
TEST(SkewAngleFinderTest, RotatedPagesWithinATenthOfADegree)
{
	const struct {
		double Angle;
		bool AlsoBitonal;
	} pages[] = {{-4.0, false}, {-1.3, false}, {2.5, true}};
	std::string folder = "/tmp/pixolo-skew-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(&folder[0]));
	std::string command = "/usr/bin/python3 " LECTRA_TEST_DATA_DIR "/pages/render_pages.py " + folder + " rotated";
	for (const auto& page : pages) {
		command += " " + std::to_string(page.Angle);
	}
	ASSERT_EQ(0, std::system((command + " >/dev/null 2>&1").c_str())) << "python3 with PIL is needed";
	for (std::size_t i = 0; i < sizeof(pages) / sizeof(pages[0]); i++) {
		const CPixels gray = readPgm(folder + "/rotated_" + std::to_string(i) + ".pgm");
		for (const bool bitonal : {false, true}) {
			if (bitonal && !pages[i].AlsoBitonal) {
				continue;
			}
			const CPtr<IImage> image =
				withResolution(bitonal ? MakeBitonal(bitonalOf(gray)) : MakeImage(gray), 200, 200);
			CSkewAngleFinder finder;
			finder.FindSkew(image, CSkewAngleFinder::HorizontalText);
			ZObj::CArray<double> skews;
			finder.GetSkews(skews);
			ASSERT_EQ(1, skews.Size()) << pages[i].Angle << (bitonal ? " bitonal" : " gray");
			std::printf("page turned %.2f deg (%s): measured %.3f deg\n", pages[i].Angle, bitonal ? "bitonal" : "gray",
						finder.GetMainSkew());
			EXPECT_NEAR(pages[i].Angle, finder.GetMainSkew(), 0.1) << (bitonal ? "bitonal" : "gray");
			EXPECT_TRUE(finder.IsHorizontal());
		}
	}
	std::system(("rm -rf " + folder).c_str());
}

TEST(SkewAngleFinderTest, RequestsAndAborts)
{
	CSkewAngleFinder finder;
	ZObj::CArray<double> skews;
	EXPECT_NE(ImageModelTest::Raised([&] { (void)finder.GetMainSkew(); }), "none");
	// Unequal resolutions and an empty mask are refused before any work.
	const CPtr<IImage> blank = MakeImage(CPixels{200, 200, 1, std::vector<unsigned char>(200 * 200, 0)});
	EXPECT_NE(ImageModelTest::Raised([&] { (void)finder.FindSkew(withResolution(blank, 300, 600), 1); }), "none");
	EXPECT_NE(ImageModelTest::Raised([&] { (void)finder.FindSkew(withResolution(blank, 100, 100), 0); }), "none");
	// A blank page has no content: empty results, not an error.
	CSkewAngleFinder empty;
	empty.FindSkew(withResolution(blank, 100, 100), 3);
	empty.GetSkews(skews);
	EXPECT_EQ(0, skews.Size());
	EXPECT_EQ(0.0, empty.GetMainSkew());
	EXPECT_FALSE(empty.IsHorizontal());
}

TEST(SkewAngleFinderTest, WorkingImageRules)
{
	struct {
		int Resolution, Length, Minimal;
	} const lengths[] = {{0, 50, 120},	  {100, 1000, 180}, {100, 150, 150},
						 {100, 100, 120}, {300, 100, 360},	{300, 5000, 540}};
	for (const auto& c : lengths) {
		EXPECT_EQ(c.Minimal, CSkewAngleFinder::CalculateMinimalLength(c.Resolution, c.Length)) << c.Resolution;
	}
	std::vector<TRowInterval> intervals;
	CSkewAngleFinder::SplitIntoIntervals(100, 30, intervals);
	ASSERT_EQ(3u, intervals.size());
	EXPECT_EQ(0, intervals[0].Start);
	EXPECT_EQ(35, intervals[1].Start);
	EXPECT_EQ(65, intervals[2].Start);
	EXPECT_EQ(100, intervals[2].End);
	EXPECT_NE(ImageModelTest::Raised([&] { (void)CSkewAngleFinder::SplitIntoIntervals(0, 30, intervals); }), "none");

	const CPtr<IImage> levels = MakeImage(CPixels{4, 1, 1, {200, 100, 1, 0}});
	CSkewAngleFinder::StretchGrayLevels(levels);
	EXPECT_EQ((std::vector<unsigned char>{255, 128, 1, 0}), PixelsOf(levels).Bytes);

	// A page 30 pixels high is too small however wide.
	EXPECT_FALSE(
		CSkewAngleFinder::IsWorkingImageLargeEnough(MakeImage(CPixels{400, 30, 1, std::vector<unsigned char>(12000)})));
	EXPECT_TRUE(
		CSkewAngleFinder::IsWorkingImageLargeEnough(MakeImage(CPixels{400, 31, 1, std::vector<unsigned char>(12400)})));

	// Content rectangles: the blocks of 30 (the remainder shared by the first and last) whose mean passes
	// 8.5, alike for a gray page of 0 and 255 and its bitonal form; a blank page has none.
	CPixels page{100, 70, 1, std::vector<unsigned char>(7000, 0)};
	for (int y = 40; y < 45; y++) {
		for (int x = 36; x < 50; x++) {
			page.Bytes[static_cast<std::size_t>(y) * 100 + x] = 255;
		}
	}
	const ZObj::CRect content = CSkewAngleFinder::FindGrayContentRect(MakeImage(page));
	EXPECT_EQ(ZObj::CRect(35, 35, 65, 70), content);
	EXPECT_EQ(content, CSkewAngleFinder::FindBitonalContentRect(MakeBitonal(bitonalOf(page))));
	const ZObj::CRect blank =
		CSkewAngleFinder::FindGrayContentRect(MakeImage(CPixels{100, 70, 1, std::vector<unsigned char>(7000)}));
	EXPECT_TRUE(blank.left >= blank.right && blank.top >= blank.bottom);
}

TEST(SkewAngleFinderTest, StripeProfiles)
{
	// 44 rows: two stripes, the odd rows split with the smaller half above.
	CPixels ink{10, 44, 1, std::vector<unsigned char>(440, 0)};
	ink.Bytes[7 * 10 + 0] = 1;
	CHorzStripesProfiles flat;
	flat.Build(MakeBitonal(ink), 0);
	ASSERT_EQ(2, flat.GetStripesCount());
	EXPECT_EQ(7, flat.Stripes()[0].Top);
	EXPECT_EQ(22, flat.Stripes()[1].Top);
	EXPECT_EQ(10, flat.GetLength());
	EXPECT_EQ(255.0f, flat.Profile(0)[0]);
	EXPECT_NE(ImageModelTest::Raised([&] { (void)flat.Build(MakeBitonal(ink), 0); }), "none");

	// At +25 degrees the first row of a stripe moves by 3 samples, and the profile grows by 6.
	CHorzStripesProfiles steep;
	steep.Build(MakeBitonal(ink), 25);
	EXPECT_EQ(3.0, steep.GetOffset());
	EXPECT_EQ(16, steep.GetLength());
	for (int x = 0; x < 16; x++) {
		EXPECT_EQ(x == 0 ? 255.0f : 0.0f, steep.Profile(0)[x]) << x;
	}
	CHorzStripesProfiles gray;
	gray.Build(MakeImage(CPixels{10, 15, 1, std::vector<unsigned char>(150, 255)}), -25);
	EXPECT_EQ(3825.0f, gray.Profile(0)[8]);
	EXPECT_LT(gray.Profile(0)[0], 3825.0f);
}

TEST(SkewAngleFinderTest, IntensityProfileScores)
{
	EXPECT_EQ(1, CQuality(0.5).Numerator());
	EXPECT_EQ(2, CQuality(0.5).Denominator());
	EXPECT_EQ(985, CQuality(1 / std::sqrt(2.0)).Numerator());
	EXPECT_EQ(1393, CQuality(1 / std::sqrt(2.0)).Denominator());

	const std::vector<float> flat(300, 7.0f);
	for (int kind = 0; kind <= 2; kind++) {
		EXPECT_EQ(0, CIntensityProfile(flat, 10, 5, 20).GetQuality(kind).Numerator());
	}
	// A square wave of period 8 on a long profile scores high on every measure.
	std::vector<float> wave(800);
	for (std::size_t i = 0; i < wave.size(); i++) {
		wave[i] = (i / 4) % 2 ? 40.0f : 0.0f;
	}
	CIntensityProfile profile(wave, 20, 400, 20);
	EXPECT_GT(profile.GetQuality(CIntensityProfile::QK_All).Value(), 0.5);
	EXPECT_EQ(40u, profile.Correlation().size());
	EXPECT_NE(ImageModelTest::Raised([&] { (void)profile.GetQuality(3); }), "none");
	EXPECT_NEAR(0.986, SaturateQuality(0.7 + 0.3 * (2.0 / 3) / 0.15), 0.001);

	// The least-squares parabola of exact parabola samples is that parabola.
	double values[7];
	for (int i = 0; i < 7; i++) {
		const double u = (i - 3) * 0.2;
		values[i] = -2 * u * u + 0.5 * u + 0.8;
	}
	double a = 0, b = 0, c = 0;
	CBandSkewAnalyzer::FitParabola(values, 7, 0.2, a, b, c);
	EXPECT_NEAR(-2, a, 1e-9);
	EXPECT_NEAR(0.5, b, 1e-9);
	EXPECT_NEAR(0.8, c, 1e-9);
}

TEST(SkewAngleFinderTest, CandidatesAndTheirChoice)
{
	// Of six analysed bands, one inlier is too few; two are enough.
	EXPECT_EQ(0, CSkewAngleFinder::CalculateCandidateQuality(0, CQuality(1, 1), 100, 1, 6, 100).Numerator());
	EXPECT_GT(CSkewAngleFinder::CalculateCandidateQuality(0, CQuality(1, 1), 100, 2, 6, 100).Value(), 0.8);

	struct {
		std::vector<CSkewAngleFinder::CSkewCandidate> Horizontal;
		int PageWidth;
		double Main;
		std::vector<double> Skews;
	} const cases[] = {
		// Level within the snap angle (0.0924 degree on 2480 pixels; 0.2 degree on 1000).
		{{candidate(0.05, 0.5, 3)}, 2480, 0, {0}},
		{{candidate(0.15, 0.5, 3)}, 1000, 0, {0}},
		{{candidate(0.15, 0.5, 3)}, 2480, 0.15, {0.15}},
		// Close qualities, both supported: the mean.
		{{candidate(1.0, 0.6, 3), candidate(2.0, 0.5, 3)}, 2480, 1.5, {1.0, 2.0}},
		// A clearly better one leads the list.
		{{candidate(1.0, 0.5, 3), candidate(2.0, 0.9, 3)}, 2480, 2.0, {2.0, 1.0}},
		// Equal qualities, one poorly supported: the second angle, the order kept.
		{{candidate(1.0, 0.5, 2), candidate(2.0, 0.5, 10)}, 2480, 2.0, {1.0, 2.0}},
	};
	for (const auto& c : cases) {
		CSkewAngleFinder finder;
		finder.CombineDirections(c.Horizontal, {}, c.PageWidth, 1000);
		EXPECT_NEAR(c.Main, finder.GetMainSkew(), 1e-12);
		ZObj::CArray<double> skews;
		finder.GetSkews(skews);
		ASSERT_EQ(static_cast<int>(c.Skews.size()), skews.Size());
		for (int i = 0; i < skews.Size(); i++) {
			EXPECT_EQ(c.Skews[static_cast<std::size_t>(i)], skews[i]);
		}
		EXPECT_TRUE(finder.IsHorizontal());
	}
	// Equal best qualities in both directions choose horizontal text; a better vertical list wins.
	CSkewAngleFinder tie;
	tie.CombineDirections({candidate(1.0, 0.5, 3)}, {candidate(3.0, 0.5, 3)}, 2480, 2480);
	EXPECT_TRUE(tie.IsHorizontal());
	CSkewAngleFinder vertical;
	vertical.CombineDirections({candidate(1.0, 0.5, 3)}, {candidate(3.0, 0.6, 3)}, 2480, 2480);
	EXPECT_FALSE(vertical.IsHorizontal());
	EXPECT_EQ(3.0, vertical.GetMainSkew());
}
