#include "../Services/Core/ImageModelTestTools.h"

#include <Image/Analysis/FastQualityDetector.h>
#include <Image/Services/Core/src/MemoryImage.h>
#include <Image/Services/Core/src/MemoryRLEImage.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Image::CFastQualityDetectorOld;
using ZObj::CPtr;
using ZObj::CRect;

CPtr<Image::IImage> grayImage(int width, int height, const std::function<int(int, int)>& pixel)
{
	CPtr<Image::IImage> image(new Image::CMemoryGrayImage(width, height, 300, 4));
	CPtr<Image::IGrayImageWriter> writer = image->GetImageWriter<Image::IGrayImageWriter>();
	for (int y = 0; y < height; y++) {
		Image::CGrayColor* row = writer->GetLine(y);
		for (int x = 0; x < width; x++) {
			row[x] = static_cast<Image::CGrayColor>(pixel(x, y));
		}
		writer->ReleaseLine(y);
	}
	return image;
}

std::vector<unsigned char> pixelsOf(const Image::IImage* image)
{
	const CPtr<Image::IImageInfo> info = image->GetImageInfo();
	std::vector<unsigned char> pixels;
	CPtr<Image::IGrayImageReader> reader = image->GetImageReader<Image::IGrayImageReader>();
	for (int y = 0; y < info->GetHeight(); y++) {
		const Image::CGrayColor* row = reader->GetLine(y);
		pixels.insert(pixels.end(), row, row + info->GetWidth());
		reader->ReleaseLine(y);
	}
	return pixels;
}

TEST(FastQualityDetectorTest, EdgeCasesOfTheScore)
{
	const CPtr<Image::IImage> flat = grayImage(60, 50, [](int, int) { return 90; });
	const CPtr<Image::IImage> stripes = grayImage(60, 50, [](int x, int) { return x % 2 == 0 ? 0 : 255; });
	const CPtr<Image::IImage> small = grayImage(22, 22, [](int x, int y) { return (x * 31 + y * 17) % 256; });
	const struct {
		const Image::IImage* Image;
		int Tail;
		int Step;
		CRect Region;
		int Score;
	} cases[] = {
		// Every difference 0: no level is passed by the tail.
		{flat, 50, 1, CRect(1, 50, 60, 1), -1},
		// One-pixel stripes: horizontal and both diagonal steps are 255, vertical ones 0.
		{stripes, 50, 1, CRect(1, 50, 60, 1), (-1 + 254) / 2},
		// 20 x 20 samples at a tail of 1 per mille scale to 400: too few.
		{small, 1, 1, CRect(1, 21, 21, 1), 255},
		// Regions without samples.
		{small, 50, 1, CRect(5, 21, 5, 1), 255},
		{small, 50, 1, CRect(1, 4, 21, 4), 255},
		{small, 50, 1, CRect(21, 21, 1, 1), 255},
		// A negative share scales to nothing.
		{stripes, -5, 1, CRect(1, 50, 60, 1), 255},
	};
	for (const auto& c : cases) {
		EXPECT_EQ(c.Score, CFastQualityDetectorOld::CalculateQuality(c.Image, c.Tail, c.Step, c.Region))
			<< c.Region.left << "," << c.Region.top << "," << c.Region.right << "," << c.Region.bottom;
	}
}

TEST(FastQualityDetectorTest, CentralRegionKeepsAPixelOfMargin)
{
	const struct {
		int Width;
		int Height;
		int Percent;
		CRect Region;
	} cases[] = {
		{100, 50, 0, CRect(1, 49, 99, 1)},
		{100, 50, 20, CRect(20, 40, 80, 10)},
		{1920, 1080, 20, CRect(384, 864, 1536, 216)},
		{7, 9, 20, CRect(1, 8, 6, 1)},
	};
	for (const auto& c : cases) {
		const CRect region = CFastQualityDetectorOld::CentralRegion(c.Width, c.Height, c.Percent);
		EXPECT_EQ(c.Region.left, region.left);
		EXPECT_EQ(c.Region.top, region.top);
		EXPECT_EQ(c.Region.right, region.right);
		EXPECT_EQ(c.Region.bottom, region.bottom);
	}
	// With no margin asked for, the whole image but its first row and column is read: stripes score 126.
	const CPtr<Image::IImage> stripes = grayImage(60, 50, [](int x, int) { return x % 2 == 0 ? 0 : 255; });
	EXPECT_EQ(126, CFastQualityDetectorOld::CalculateQualityInCenter(stripes, 50, 1, 0));
}

TEST(FastQualityDetectorTest, RefusesOtherImagesRegionsOutsideAndNoStep)
{
	const CPtr<Image::IImage> gray = grayImage(30, 20, [](int x, int y) { return x * y % 256; });
	const CPtr<Image::IImage> bitonal(new Image::CMemoryRLEImage(30, 20, 300));
	const CPtr<Image::IImage> colour(new Image::CMemoryRGBImage(30, 20, 300, 4));
	EXPECT_INTERNAL_ERROR(CFastQualityDetectorOld::CalculateQuality(bitonal, 50, 1, CRect(1, 20, 30, 1)));
	EXPECT_INTERNAL_ERROR(CFastQualityDetectorOld::CalculateQuality(colour, 50, 1, CRect(1, 20, 30, 1)));
	EXPECT_INTERNAL_ERROR(CFastQualityDetectorOld::CalculateQualityInCenter(nullptr, 50, 1, 20));
	// Every sample reads the pixel before it and the row above it.
	const CRect outside[] = {CRect(0, 20, 30, 1), CRect(1, 20, 30, 0), CRect(1, 20, 31, 1), CRect(1, 21, 30, 1)};
	for (const CRect& region : outside) {
		EXPECT_INTERNAL_ERROR(CFastQualityDetectorOld::CalculateQuality(gray, 50, 1, region));
	}
	EXPECT_INTERNAL_ERROR(CFastQualityDetectorOld::CalculateQuality(gray, 50, 0, CRect(1, 20, 30, 1)));
	// The region at the image's very edges is accepted.
	EXPECT_NE(255, CFastQualityDetectorOld::CalculateQuality(gray, 1000, 1, CRect(1, 20, 30, 1)));
}

// The score computed by NumPy from its definition: the largest level D that at least N / 1000 samples
// exceed in magnitude, per neighbour, combined as the mean of the weaker straight and weaker slanted one.
const char* const ReferenceScript = R"(import sys
import numpy as np

def robust_maximum(differences, tail):
    counts = np.bincount(np.abs(differences).ravel(), minlength=256)
    for level in range(254, -2, -1):
        if counts[level + 1:].sum() >= tail:
            return level
    return -1

def score(image, tail, step, left, top, right, bottom):
    if left >= right or bottom >= top:
        return 255
    scaled = ((right - left) // step) * tail * ((top - bottom) // step)
    if scaled < 1000:
        return 255
    ys = np.arange(bottom, top, step)
    xs = np.arange(left, right, step)
    c = image[np.ix_(ys, xs)]
    l = image[np.ix_(ys, xs - 1)]
    u = image[np.ix_(ys - 1, xs)]
    ul = image[np.ix_(ys - 1, xs - 1)]
    t = scaled // 1000
    straight = min(robust_maximum(c - l, t), robust_maximum(c - u, t))
    slanted = min(robust_maximum(c - ul, t), robust_maximum(l - u, t))
    return int((straight + slanted) / 2)

for line in open(sys.argv[1]):
    path, width, height, *job = line.split()
    image = np.fromfile(path, dtype=np.uint8).astype(np.int64).reshape(int(height), int(width))
    print(score(image, *map(int, job)))
)";

TEST(FastQualityDetectorTest, ScoresAgreeWithNumPy)
{
	// Noise, a soft ramp with a blurred edge, and a page of dark strokes on light paper.
	unsigned state = 12345;
	auto next = [&state] {
		state = state * 1103515245u + 12345u;
		return static_cast<int>((state >> 16) & 0x7FFF);
	};
	std::vector<CPtr<Image::IImage>> images;
	images.push_back(grayImage(97, 71, [&](int, int) { return next() % 256; }));
	images.push_back(grayImage(120, 90, [&](int x, int y) {
		const int edge = x < 55 ? 30 : (x > 65 ? 220 : 30 + (x - 55) * 19);
		return std::min(255, edge + y / 3 + next() % 7);
	}));
	images.push_back(grayImage(150, 110, [&](int x, int y) {
		return (x / 3) % 7 == 0 && (y / 11) % 2 == 0 ? 200 + next() % 40 : 20 + next() % 12;
	}));
	const struct {
		int Tail;
		int Step;
		int Margin;
	} jobs[] = {{50, 1, 20}, {50, 2, 20}, {10, 3, 0}, {200, 1, 5}, {1000, 1, 10}, {1, 1, 30}};

	const std::string folder = ::testing::TempDir();
	const std::string jobsPath = folder + "fast_quality_jobs.txt";
	const std::string scriptPath = folder + "fast_quality_reference.py";
	std::ofstream(scriptPath) << ReferenceScript;
	std::vector<int> ours;
	std::ofstream jobsFile(jobsPath);
	for (std::size_t i = 0; i < images.size(); i++) {
		const CPtr<Image::IImageInfo> info = images[i]->GetImageInfo();
		const std::string rawPath = folder + "fast_quality_" + std::to_string(i) + ".raw";
		const std::vector<unsigned char> pixels = pixelsOf(images[i]);
		std::ofstream(rawPath, std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()), pixels.size());
		for (const auto& job : jobs) {
			const CRect region =
				CFastQualityDetectorOld::CentralRegion(info->GetWidth(), info->GetHeight(), job.Margin);
			ours.push_back(CFastQualityDetectorOld::CalculateQuality(images[i], job.Tail, job.Step, region));
			jobsFile << rawPath << ' ' << info->GetWidth() << ' ' << info->GetHeight() << ' ' << job.Tail << ' '
					 << job.Step << ' ' << region.left << ' ' << region.top << ' ' << region.right << ' '
					 << region.bottom << '\n';
		}
	}
	jobsFile.close();
	const std::string command = "/usr/bin/python3 " + scriptPath + " " + jobsPath;
	FILE* pipe = popen(command.c_str(), "r");
	ASSERT_NE(nullptr, pipe);
	std::vector<int> reference;
	int value = 0;
	while (std::fscanf(pipe, "%d", &value) == 1) {
		reference.push_back(value);
	}
	ASSERT_EQ(0, pclose(pipe)) << "python3 with NumPy is needed (scripts/install-deps.sh)";
	ASSERT_EQ(ours.size(), reference.size());
	for (std::size_t i = 0; i < ours.size(); i++) {
		EXPECT_EQ(reference[i], ours[i]) << "image " << i / std::size(jobs) << " job " << i % std::size(jobs);
	}
	// The measure tells the images apart: a tail that is not 255 everywhere.
	EXPECT_NE(ours[0], ours[std::size(jobs)]);
}

} // namespace
