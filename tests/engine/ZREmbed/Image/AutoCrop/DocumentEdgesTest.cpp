#include <ZREmbed/Image/AutoCrop/DocumentCrop.h>
#include <ZREmbed/Image/AutoCrop/DocumentEdges.h>
#include <ZREmbed/Image/AutoCrop/FastMedianFilter.h>

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Image_PAVO4;

namespace {

bool raisesInternalError(void (*action)())
{
	try {
		action();
	} catch (ZObj::CException* exception) {
		delete exception;
		return true;
	}
	return false;
}

// A grey or colour (blue, green, red) picture read from a PGM or PPM file.
struct TPicture {
	int Width = 0;
	int Height = 0;
	int Channels = 0;
	std::vector<unsigned char> Pixels;

	CZeltImage Record() { return CZeltImage{Width, Height, Width * Channels, 8 * Channels, 200, Pixels.data()}; }
};

TPicture readPicture(const std::string& path)
{
	TPicture picture;
	std::ifstream in(path, std::ios::binary);
	std::string magic;
	int maxValue = 0;
	in >> magic >> picture.Width >> picture.Height >> maxValue;
	in.get();
	if ((magic != "P5" && magic != "P6") || maxValue != 255) {
		return TPicture();
	}
	picture.Channels = magic == "P5" ? 1 : 3;
	picture.Pixels.resize(static_cast<size_t>(picture.Width) * picture.Height * picture.Channels);
	in.read(reinterpret_cast<char*>(picture.Pixels.data()), static_cast<std::streamsize>(picture.Pixels.size()));
	if (picture.Channels == 3) {
		for (size_t i = 0; i < picture.Pixels.size(); i += 3) {
			std::swap(picture.Pixels[i], picture.Pixels[i + 2]);
		}
	}
	return picture;
}

std::vector<int> readNumbers(const std::string& path)
{
	std::vector<int> numbers;
	std::ifstream in(path);
	int value = 0;
	while (in >> value) {
		numbers.push_back(value);
	}
	return numbers;
}

std::string makeFolder()
{
	char folder[] = "/tmp/lectra-capture-XXXXXX";
	return mkdtemp(folder) == nullptr ? std::string() : std::string(folder);
}

bool runScript(const std::string& arguments)
{
	const std::string command = std::string("/usr/bin/python3 " LECTRA_TEST_DATA_DIR "/capture/make_photos.py ") +
								arguments + " >/dev/null 2>&1";
	return std::system(command.c_str()) == 0;
}

void removeFolder(const std::string& folder)
{
	const std::string command = "rm -rf '" + folder + "'";
	EXPECT_EQ(std::system(command.c_str()), 0);
}

// Largest corner distance between two quadrangles.
double cornerError(const TDocumentQuadrangle& found, const std::vector<int>& truth)
{
	double worst = 0;
	for (int i = 0; i < 8; i += 2) {
		worst =
			std::max(worst, std::hypot(double(found.Points[i] - truth[i]), double(found.Points[i + 1] - truth[i + 1])));
	}
	return worst;
}

std::vector<unsigned char> bruteForceMedian(const std::vector<unsigned char>& image, int width, int height, int r)
{
	std::vector<unsigned char> result(image.size());
	std::vector<unsigned char> window;
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			window.clear();
			for (int dy = -r; dy <= r; dy++) {
				for (int dx = -r; dx <= r; dx++) {
					const int sx = std::clamp(x + dx, 0, width - 1);
					const int sy = std::clamp(y + dy, 0, height - 1);
					window.push_back(image[static_cast<size_t>(sy) * width + sx]);
				}
			}
			std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
			result[static_cast<size_t>(y) * width + x] = window[window.size() / 2];
		}
	}
	return result;
}

} // namespace

TEST(FastMedianFilterTest, MatchesTheMedianOfTheReplicatedWindow)
{
	struct TCase {
		int Width, Height, Radius;
	};
	const TCase cases[] = {{3, 3, 1}, {7, 7, 3}, {31, 9, 3}, {9, 40, 2}, {150, 112, 3}, {5, 5, 2}};
	std::mt19937 random(5);
	for (const TCase& c : cases) {
		std::vector<unsigned char> image(static_cast<size_t>(c.Width) * c.Height);
		for (unsigned char& v : image) {
			v = static_cast<unsigned char>(random() % 256);
		}
		const std::vector<unsigned char> expected = bruteForceMedian(image, c.Width, c.Height, c.Radius);
		ApplyMedianFilter(image.data(), c.Width, c.Height, c.Radius);
		EXPECT_EQ(image, expected) << c.Width << "x" << c.Height << " r " << c.Radius;
	}
	// A single bright pixel goes; a bright border column stays.
	std::vector<unsigned char> spike = {0, 0, 0, 0, 255, 0, 0, 0, 0};
	ApplyMedianFilter(spike.data(), 3, 3, 1);
	EXPECT_EQ(spike, std::vector<unsigned char>(9, 0));
	std::vector<unsigned char> column = {0, 0, 255, 0, 0, 255, 0, 0, 255};
	ApplyMedianFilter(column.data(), 3, 3, 1);
	EXPECT_EQ(column[2], 255);
	EXPECT_EQ(column[5], 255);
}

TEST(FastMedianFilterTest, RefusesWindowsLargerThanTheImage)
{
	EXPECT_TRUE(raisesInternalError([] {
		std::vector<unsigned char> image(7 * 6);
		ApplyMedianFilter(image.data(), 7, 6, 3);
	}));
	EXPECT_TRUE(raisesInternalError([] {
		std::vector<unsigned char> image(9);
		ApplyMedianFilter(image.data(), 3, 3, 0);
	}));
}

TEST(DocumentEdgesTest, EdgeCodesAndMaps)
{
	struct TCase {
		int Gx, Gy, Code;
	};
	const TCase codes[] = {
		{0, 0, 1}, {10, 4, 4 * 10 + 0}, {4, 10, 4 * 10 + 2}, {10, -10, 4 * 14 + 3}, {255, 255, 4 * 63 + 1}};
	for (const TCase& c : codes) {
		EXPECT_EQ(EdgeCode(c.Gx, c.Gy), c.Code) << c.Gx << "," << c.Gy;
	}

	// A vertical step between columns 49 and 50 marks column 50 only.
	const int w = 100;
	const int h = 40;
	std::vector<unsigned char> step(w * h);
	for (int y = 0; y < h; y++) {
		for (int x = 50; x < w; x++) {
			step[y * w + x] = 255;
		}
	}
	BuildEdgeMap(step.data(), w, h, 8, 16);
	for (int y = 0; y < h; y++) {
		for (int x = 0; x < w; x++) {
			const bool edge = x == 50 && y >= 1 && y <= h - 2;
			ASSERT_EQ(step[y * w + x], edge ? 255 : 0) << x << "," << y;
		}
	}

	// A uniform image: no edges, the corners of an empty search, then the whole image and not found.
	std::vector<unsigned char> uniform(w * h, 128);
	const std::vector<unsigned char> grey = uniform;
	BuildEdgeMap(uniform.data(), w, h, 8, 16);
	EXPECT_EQ(std::count(uniform.begin(), uniform.end(), 0), w * h);
	TDocumentQuadrangle corners{};
	FindDocumentSides(uniform.data(), w, h, corners);
	const TDocumentQuadrangle empty = {{0, 0, -1, 0, 0, -1, -1, -1}};
	EXPECT_TRUE(std::equal(corners.Points, corners.Points + 8, empty.Points));
	EXPECT_FALSE(CheckSideContrast(grey.data(), w, h, corners, 7, 10, 43, 43));
	const TDocumentQuadrangle whole = {{0, 0, w - 1, 0, 0, h - 1, w - 1, h - 1}};
	EXPECT_TRUE(std::equal(corners.Points, corners.Points + 8, whole.Points));
}

TEST(DocumentEdgesTest, GeometryChecks)
{
	struct TCase {
		TDocumentQuadrangle Corners;
		int Verdict;
	};
	// 100 x 100 working image.
	const TCase cases[] = {
		{{{25, 25, 75, 25, 25, 75, 75, 75}}, 0},
		// The same square 10 pixels off centre.
		{{{35, 25, 85, 25, 35, 75, 85, 75}}, QG_OffCentre},
		// Exactly 15 % of the image.
		{{{35, 45, 65, 45, 35, 95, 65, 95}}, QG_AreaTooSmall | QG_OffCentre},
		// Top side a third of the bottom one.
		{{{40, 20, 60, 20, 20, 80, 80, 80}}, QG_SidesUnequal},
		// Degenerate: a side of zero length.
		{{{50, 50, 50, 50, 20, 80, 80, 80}}, 15},
	};
	for (const TCase& c : cases) {
		EXPECT_EQ(CheckQuadrangleGeometry(c.Corners, 100, 100, 50, 15, 8, 40), c.Verdict) << c.Corners.Points[0];
	}

	// Sides on strong steps pass the contrast check unchanged; a weak top side moves to row 0.
	const int w = 100;
	std::vector<unsigned char> grey(w * w, 40);
	for (int y = 20; y <= 80; y++) {
		for (int x = 20; x <= 80; x++) {
			grey[y * w + x] = 220;
		}
	}
	TDocumentQuadrangle sheet = {{20, 20, 80, 20, 20, 80, 80, 80}};
	EXPECT_TRUE(CheckSideContrast(grey.data(), w, w, sheet, 7, 10, 43, 43));
	EXPECT_EQ(sheet.Points[1], 20);
	for (int y = 0; y < 20; y++) {
		for (int x = 20; x <= 80; x++) {
			grey[y * w + x] = 220;
		}
	}
	EXPECT_FALSE(CheckSideContrast(grey.data(), w, w, sheet, 7, 10, 43, 43));
	EXPECT_EQ(sheet.Points[DQ_TopLeftY], 0);
	EXPECT_EQ(sheet.Points[DQ_TopRightY], 0);
	EXPECT_EQ(sheet.Points[DQ_TopLeftX], 20);
}

TEST(DocumentEdgesTest, ScalingAndCornerOrder)
{
	TDocumentQuadrangle q = {{0, 0, 149, 10, 10, 111, 149, 111}};
	ScaleQuadrangleToImage(q, 150, 112, 3000, 2250);
	const TDocumentQuadrangle expected = {{0, 0, 2999, 210, 210, 2249, 2999, 2249}};
	EXPECT_TRUE(std::equal(q.Points, q.Points + 8, expected.Points));

	const TDocumentQuadrangle valid = {{0, 0, 9, 0, 0, 9, 9, 9}};
	const TDocumentQuadrangle swapped = {{0, 0, 9, 0, 9, 9, 0, 9}};
	const TDocumentQuadrangle outside = {{-5, -5, 20, -5, -5, 20, 20, 20}};
	EXPECT_TRUE(IsDocumentQuadrangleValid(valid));
	EXPECT_FALSE(IsDocumentQuadrangleValid(swapped));
	EXPECT_TRUE(IsDocumentQuadrangleValid(outside));

	std::vector<unsigned char> image(300 * 200);
	std::vector<unsigned char> target(150 * 100);
	for (size_t i = 0; i < image.size(); i++) {
		image[i] = static_cast<unsigned char>(i % 300 < 150 ? 50 : 200);
	}
	DownscaleGray(image.data(), 300, 200, 300, target.data(), 150, 100, 150);
	EXPECT_EQ(target[0], 50);
	EXPECT_EQ(target[149], 200);
}

TEST(DocumentEdgesTest, TinyAndElongatedPhotosGiveTheWholePhotoNotFound)
{
	struct TCase {
		int Width, Height, Bits;
	};
	const TCase cases[] = {{1, 1, 8},	   {2, 1, 24},	 {6, 6, 8},		{3000, 10, 8},
						   {10, 3000, 24}, {40, 30, 24}, {149, 149, 8}, {5000, 3, 24}};
	for (const TCase& c : cases) {
		const int stride = (c.Width * c.Bits / 8 + 3) / 4 * 4;
		std::vector<unsigned char> pixels(static_cast<size_t>(stride) * c.Height, 200);
		TDocumentQuadrangle q{};
		const bool found =
			DetectDocumentEdges(pixels.data(), c.Bits, c.Width, c.Height, stride, DefaultDocumentEdgesParams, q);
		EXPECT_FALSE(found) << c.Width << "x" << c.Height;
		for (int i = 0; i < 8; i += 2) {
			EXPECT_TRUE(q.Points[i] >= 0 && q.Points[i] < c.Width && q.Points[i + 1] >= 0 && q.Points[i + 1] < c.Height)
				<< c.Width << "x" << c.Height;
		}
	}
}

TEST(DocumentEdgesTest, FindsWarpedPagesOnClutteredPhotos)
{
	const int Count = 4;
	const std::string folder = makeFolder();
	ASSERT_TRUE(runScript(folder + " photos " + std::to_string(Count)))
		<< "python3 with OpenCV and NumPy is needed (scripts/install-deps.sh)";
	int oursWithin = 0;
	int oursFoundWithin = 0;
	int contourWithin = 0;
	for (int i = 0; i < Count; i++) {
		const std::string stem = folder + "/photo_" + std::to_string(i);
		TPicture picture = readPicture(stem + (i % 2 == 0 ? ".pgm" : ".ppm"));
		ASSERT_GT(picture.Width, 0);
		const std::vector<int> truth = readNumbers(folder + "/truth_" + std::to_string(i) + ".txt");
		const std::vector<int> contour = readNumbers(folder + "/contour_" + std::to_string(i) + ".txt");
		ASSERT_EQ(truth.size(), 8u);
		ASSERT_EQ(contour.size(), 9u);
		const double tolerance = 0.02 * std::max(picture.Width, picture.Height);
		const CZeltImage record = picture.Record();
		TDocumentQuadrangle found{};
		const bool flag = DetectDocumentEdgesWithDefaults(record, found);
		const double error = cornerError(found, truth);
		TDocumentQuadrangle theirs{};
		std::copy(contour.begin() + 1, contour.end(), theirs.Points);
		const double theirError = contour[0] != 0 ? cornerError(theirs, truth) : 1e9;
		std::printf("photo %d %dx%d: ours %.1f px (found %d), contour pipeline %.1f px, tolerance %.1f\n", i,
					picture.Width, picture.Height, error, flag, theirError, tolerance);
		oursWithin += error <= tolerance;
		oursFoundWithin += flag && error <= tolerance;
		contourWithin += theirError <= tolerance;
	}
	std::printf("within 2%%: ours %d of %d (%d flagged found), contour pipeline %d of %d\n", oursWithin, Count,
				oursFoundWithin, contourWithin, Count);
	EXPECT_GE(oursWithin * 3, Count * 2);
	removeFolder(folder);
}

TEST(DocumentCropTest, MatchesAnIndependentPerspectiveWarp)
{
	const std::string folder = makeFolder();
	ASSERT_TRUE(runScript(folder + " photos 1")) << "python3 with OpenCV and NumPy is needed";
	TPicture picture = readPicture(folder + "/photo_0.pgm");
	ASSERT_GT(picture.Width, 0);
	const std::vector<int> truth = readNumbers(folder + "/truth_0.txt");
	ASSERT_EQ(truth.size(), 8u);
	TDocumentQuadrangle quad{};
	std::copy(truth.begin(), truth.end(), quad.Points);
	CZeltImage output{};
	CByteArray buffer;
	CropDocumentImage(picture.Record(), quad, output, buffer, false);
	ASSERT_EQ(output.BitsPerPixel, 8);
	ASSERT_EQ(output.ImageByteWidth % 4, 0);
	// The sheet is 850 x 1100.
	EXPECT_NEAR(double(output.ImageHeight) / output.ImageWidth, 1100.0 / 850.0, 0.06);

	std::string arguments = folder + " warp " + folder + "/photo_0.pgm " + std::to_string(output.ImageWidth) + " " +
							std::to_string(output.ImageHeight);
	for (int v : truth) {
		arguments += " " + std::to_string(v);
	}
	ASSERT_TRUE(runScript(arguments));
	TPicture reference = readPicture(folder + "/warp.pgm");
	ASSERT_EQ(reference.Width, output.ImageWidth);
	ASSERT_EQ(reference.Height, output.ImageHeight);
	double total = 0;
	long long count = 0;
	const unsigned char* ours = static_cast<const unsigned char*>(output.Image);
	for (int y = 1; y < output.ImageHeight - 1; y++) {
		for (int x = 1; x < output.ImageWidth - 1; x++) {
			total += std::abs(ours[y * output.ImageByteWidth + x] -
							  reference.Pixels[static_cast<size_t>(y) * reference.Width + x]);
			count++;
		}
	}
	EXPECT_LT(total / count, 2.0);
	removeFolder(folder);

	// An axis-parallel rectangle keeps its size; a whole-photo quadrangle nearly the photo's.
	const TDocumentQuadrangle rectangle = {{100, 100, 500, 100, 100, 400, 500, 400}};
	EXPECT_NEAR(EstimateDocumentAspectRatio(rectangle, 640, 480), 0.75, 1e-9);
	int width = 640;
	int height = 480;
	ComputeCropSize(rectangle, width, height);
	EXPECT_EQ(width, 400);
	EXPECT_EQ(height, 300);
	const TDocumentQuadrangle wholePhoto = {{0, 0, 639, 0, 0, 479, 639, 479}};
	width = 640;
	height = 480;
	ComputeCropSize(wholePhoto, width, height);
	EXPECT_EQ(width, 639);
	EXPECT_EQ(height, 479);
}
