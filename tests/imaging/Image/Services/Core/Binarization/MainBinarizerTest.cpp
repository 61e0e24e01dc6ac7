// The main binarizer against Otsu's global threshold on rendered pages under uneven light with noise, its
// shortcuts (bitonal, tiny, blank pages), its reduction of high-resolution pages and the level propagation
// rules.

#include "../../Transforms/TransformsTestTools.h"
#include "../ImageModelTestTools.h"

#include <Image/Services/Core/Binarization/MainBinarizer.h>
#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/Services/Core/src/ImageWrappers.h>

#include <ZObj/Exceptions.h>

#include <cstdlib>
#include <fstream>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;

namespace {

// Pages of lightness (255 paper) from the shared page renderer, as darkness images of the image model.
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
	for (unsigned char& v : pixels.Bytes) {
		v = static_cast<unsigned char>(255 - v);
	}
	return pixels;
}

CPixels crop(const CPixels& page, int left, int width)
{
	CPixels part{width, page.Height, 1, std::vector<unsigned char>(static_cast<std::size_t>(width) * page.Height)};
	for (int y = 0; y < page.Height; y++) {
		std::copy_n(&page.Bytes[static_cast<std::size_t>(y) * page.Width + left], width,
					&part.Bytes[static_cast<std::size_t>(y) * width]);
	}
	return part;
}

std::string renderPages(const std::string& arguments)
{
	char folder[] = "/tmp/pixolo-pages-XXXXXX";
	if (mkdtemp(folder) == nullptr) {
		return std::string();
	}
	const std::string command = std::string("/usr/bin/python3 " LECTRA_TEST_DATA_DIR "/pages/render_pages.py ") +
								folder + " " + arguments + " >/dev/null 2>&1";
	return std::system(command.c_str()) == 0 ? std::string(folder) : std::string();
}

// Otsu's threshold of a darkness histogram: ink is above it.
int otsuThreshold(const CPixels& pixels)
{
	double histogram[256] = {};
	for (unsigned char v : pixels.Bytes) {
		histogram[v]++;
	}
	const double total = static_cast<double>(pixels.Bytes.size());
	double sum = 0;
	for (int i = 0; i < 256; i++) {
		sum += i * histogram[i];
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
		const double m0 = sumBelow / weightBelow;
		const double m1 = (sum - sumBelow) / weightAbove;
		const double between = weightBelow * weightAbove * (m0 - m1) * (m0 - m1);
		if (between > best) {
			best = between;
			threshold = t;
		}
	}
	return threshold;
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

CPtr<IImage> binarize(const CPtr<IImage>& image, int resolution = -1, ICompoundCoordinatesConverter* chain = nullptr)
{
	CPtr<IImageTransformer> binarizer = ZObj::CreateObject<IImageTransformer>("Image.MainBinarizer");
	CPtr<IBinarizationParams> params = ZObj::CreateObject<IBinarizationParams>("Image.BinarizationParams");
	params->SetResolution(resolution);
	return binarizer->Transform(image, params, chain);
}

CPtr<IImage> withResolution(const CPtr<IImage>& image, int horizontal, int vertical)
{
	CPtr<CImageWithModifiedInfo> wrapper(new CImageWithModifiedInfo(image));
	wrapper->SetResolution(horizontal, vertical);
	return CPtr<IImage>(wrapper.Ptr());
}

// Dark bars of text size on light paper that darkens to the right.
CPixels barsPage(int width, int height)
{
	CPixels pixels;
	pixels.Width = width;
	pixels.Height = height;
	pixels.Bytes.resize(static_cast<std::size_t>(width) * height);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const bool ink =
				y % 40 >= 10 && y % 40 < 30 && x % 16 < 4 && x > 20 && x < width - 20 && y > 20 && y < height - 20;
			pixels.Bytes[static_cast<std::size_t>(y) * width + x] =
				static_cast<unsigned char>(ink ? 220 : 10 + 60 * x / width + (x * 7 + y * 13) % 5);
		}
	}
	return pixels;
}

} // namespace

// The pixel F-measure of ours and of Otsu's global threshold against the clean page's ink, on pages lit from
// three corners with a shadow band and noise.
TEST(MainBinarizerTest, BeatsOtsuOnShadedNoisyPages)
{
	const std::string folder = renderPages("lighting");
	ASSERT_FALSE(folder.empty()) << "python3 with PIL and NumPy is needed (scripts/install-deps.sh)";
	for (int k = 0; k < 3; k++) {
		// A strip of the whole height through the shadow band: the light falls off along it and across it.
		const CPixels clean = crop(readPgm(folder + "/clean_" + std::to_string(k) + ".pgm"), 560, 400);
		const CPixels degraded = crop(readPgm(folder + "/degraded_" + std::to_string(k) + ".pgm"), 560, 400);
		ASSERT_EQ(clean.Width, degraded.Width);
		std::vector<unsigned char> truth(clean.Bytes.size());
		for (std::size_t i = 0; i < truth.size(); i++) {
			truth[i] = clean.Bytes[i] >= 128;
		}
		const CPixels ours = PixelsOf(binarize(withResolution(MakeImage(degraded), 150, 150)));
		const int t = otsuThreshold(degraded);
		std::vector<unsigned char> otsu(truth.size());
		for (std::size_t i = 0; i < truth.size(); i++) {
			otsu[i] = degraded.Bytes[i] > t;
		}
		const double oursF = fMeasure(ours.Bytes, truth);
		const double otsuF = fMeasure(otsu, truth);
		std::printf("page %d: F-measure ours %.4f, Otsu %.4f\n", k, oursF, otsuF);
		EXPECT_GT(oursF, otsuF) << k;
		EXPECT_GT(oursF, 0.8) << k;
	}
	std::system(("rm -rf " + folder).c_str());
}

TEST(MainBinarizerTest, Shortcuts)
{
	// A bitonal source comes back as the same object.
	const CPtr<IImage> bitonal = MakeBitonal(RandomBitonal(20, 10, 1));
	EXPECT_EQ(bitonal.Ptr(), binarize(bitonal).Ptr());

	// Too small to analyse: a fixed threshold in the middle of the gray range.
	CPixels tiny;
	tiny.Width = 3;
	tiny.Height = 2;
	tiny.Bytes = {0, 126, 127, 128, 200, 255};
	const CPixels small = PixelsOf(binarize(MakeImage(tiny)));
	EXPECT_EQ((std::vector<unsigned char>{0, 0, 1, 1, 1, 1}), small.Bytes);

	// A blank page holds no text object: the fast binarizer's (empty) result.
	CPixels blank;
	blank.Width = 120;
	blank.Height = 90;
	blank.Bytes.assign(120 * 90, 12);
	const CPixels empty = PixelsOf(binarize(MakeImage(blank)));
	EXPECT_EQ(std::vector<unsigned char>(120 * 90, 0), empty.Bytes);

	// The resolution of the page must be one number when the parameters do not give it.
	EXPECT_NE(ImageModelTest::Raised([&] { (void)binarize(withResolution(MakeImage(blank), 300, 200)); }), "none");
	EXPECT_EQ(120 * 90,
			  static_cast<int>(PixelsOf(binarize(withResolution(MakeImage(blank), 300, 200), 300)).Bytes.size()));
}

TEST(MainBinarizerTest, AppendsOneIdentityConverter)
{
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter);
	binarize(MakeImage(barsPage(160, 120)), -1, chain);
	ASSERT_EQ(1, chain->GetConverterCount());
	EXPECT_EQ(ZObj::CSize(160, 120), chain->GetSourceSize());
	EXPECT_EQ(ZObj::CSize(160, 120), chain->GetTargetSize());
	ZObj::CPoint point(37, 55);
	chain->MapPointForward(point, false);
	EXPECT_EQ(37, point.x);
	EXPECT_EQ(55, point.y);
}

// Bars on a darkening page come out as bars at 300 dpi, and at 600 dpi, where they are analysed at half size
// and rendered at the page's own.
TEST(MainBinarizerTest, BarsAtTwoResolutions)
{
	for (const int resolution : {300, 600}) {
		const CPixels page = barsPage(resolution == 600 ? 640 : 320, resolution == 600 ? 480 : 240);
		const CPtr<IImage> image = withResolution(MakeImage(page), resolution, resolution);
		CPtr<IBinarizationParams> params(new CBinarizationParams);
		CMainBinarizer::CRun run(image, params);
		EXPECT_EQ(resolution == 600 ? 2 : 1, run.ScaleFactor());
		EXPECT_EQ(page.Width / run.ScaleFactor(), run.WorkingSize().cx);
		EXPECT_EQ(ZObj::CSize(page.Width / run.ScaleFactor() / 2, page.Height / run.ScaleFactor() / 2),
				  run.LevelSize());
		const CPixels result = PixelsOf(run.Binarize());
		ASSERT_EQ(page.Width, result.Width);
		int wrong = 0;
		for (std::size_t i = 0; i < page.Bytes.size(); i++) {
			wrong += (page.Bytes[i] >= 200) != (result.Bytes[i] != 0);
		}
		EXPECT_LT(wrong, static_cast<int>(page.Bytes.size()) / 100) << resolution;
	}
}

TEST(MainBinarizerTest, LevelRowFillAndMerge)
{
	struct {
		std::vector<unsigned char> Row;
		int MaxGap;
		std::vector<unsigned char> Filled;
		bool Complete;
	} const cases[] = {
		// Between two levels a ramp in Q15, at the ends the level of the open side.
		{{90, 0, 0, 0, 0, 0, 120}, 64, {90, 95, 100, 105, 110, 115, 120}, true},
		{{0, 0, 50, 0, 60, 0}, 64, {50, 50, 50, 55, 60, 60}, true},
		// A hole longer than the gap stays.
		{{10, 0, 0, 0, 20}, 2, {10, 0, 0, 0, 20}, false},
		{{0, 0, 0}, 64, {0, 0, 0}, false},
	};
	for (const auto& c : cases) {
		std::vector<unsigned char> row = c.Row;
		EXPECT_EQ(c.Complete, CMainBinarizer::CRun::FillRowHoles(row.data(), static_cast<int>(row.size()), c.MaxGap));
		EXPECT_EQ(c.Filled, row);
	}
	// Merging: short holes are filled within the row, long ones and empty rows copied from the source row.
	const std::vector<unsigned char> source = {7, 7, 7, 7, 7, 7};
	std::vector<unsigned char> longHole = {40, 0, 0, 0, 0, 80};
	CMainBinarizer::CRun::MergeRow(source.data(), longHole.data(), 6, 3);
	EXPECT_EQ((std::vector<unsigned char>{40, 7, 7, 7, 7, 80}), longHole);
	std::vector<unsigned char> shortHole = {40, 0, 80, 0, 0, 0};
	CMainBinarizer::CRun::MergeRow(source.data(), shortHole.data(), 6, 3);
	EXPECT_EQ((std::vector<unsigned char>{40, 60, 80, 80, 80, 80}), shortHole);
	std::vector<unsigned char> none(6, 0);
	CMainBinarizer::CRun::MergeRow(source.data(), none.data(), 6, 3);
	EXPECT_EQ(source, none);
}
