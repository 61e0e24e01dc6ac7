#include "TransformsTestTools.h"

#include <Image/Services/Transforms/src/BinarizationFast.h>
#include <Image/TransformParams.h>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;

namespace {

// Dark strokes (gray 200 to 230) on uneven paper (gray 20 to 90 from left to right), with noise.
CPixels page(int width, int height, unsigned seed)
{
	CPixels pixels = RandomPixels(width, height, 1, seed);
	std::mt19937 random(seed);
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			const bool stroke = (y % 12 < 3 && (x / 5) % 3 != 0) || (x % 17 < 2 && y % 40 < 30);
			const int paper = 20 + 70 * x / width + static_cast<int>(random() % 7);
			pixels.Bytes[static_cast<std::size_t>(y) * width + x] =
				static_cast<unsigned char>(stroke ? 200 + random() % 31 : paper);
		}
	}
	return pixels;
}

} // namespace

// Strokes on uneven paper come out black and paper white, which no single global threshold between the
// paper's extremes would give; gray and its colour version (255 - luma) agree.
TEST(BinarizationFastTest, SeparatesStrokesFromUnevenPaper)
{
	const CPixels gray = page(200, 130, 3);
	CPtr<IBinarizationFast> binarizer = ZObj::CreateObject<IBinarizationFast>("Image.FastBinarizer");
	const CPixels result = PixelsOf(binarizer->Transform(MakeImage(gray), nullptr, nullptr));
	int wrong = 0;
	for (std::size_t i = 0; i < gray.Bytes.size(); i++) {
		wrong += (gray.Bytes[i] >= 200) != (result.Bytes[i] != 0);
	}
	EXPECT_LT(wrong, static_cast<int>(gray.Bytes.size() / 100));

	CPixels colour = RandomPixels(gray.Width, gray.Height, 3, 1);
	for (std::size_t i = 0; i < gray.Bytes.size(); i++) {
		std::fill(&colour.Bytes[3 * i], &colour.Bytes[3 * i] + 3, static_cast<unsigned char>(255 - gray.Bytes[i]));
	}
	EXPECT_EQ(PixelsOf(binarizer->Transform(MakeImage(colour), nullptr, nullptr)).Bytes, result.Bytes);
	// A second analysis with the same object equals a fresh object's.
	CPtr<IBinarizationFast> fresh = ZObj::CreateObject<IBinarizationFast>("Image.FastBinarizer");
	EXPECT_EQ(PixelsOf(fresh->Transform(MakeImage(gray), nullptr, nullptr)).Bytes, result.Bytes);
}

TEST(BinarizationFastTest, CellsAndEdgeCases)
{
	CPtr<IBinarizationFast> binarizer = ZObj::CreateObject<IBinarizationFast>("Image.FastBinarizer");
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { binarizer->GetThresholdAt(0, 0); }));
	// Uniform: every threshold is the common value, nothing is black.
	CPixels uniform = RandomPixels(70, 40, 1, 1);
	std::fill(uniform.Bytes.begin(), uniform.Bytes.end(), 77);
	const CPixels white = PixelsOf(binarizer->Transform(MakeImage(uniform), nullptr, nullptr));
	EXPECT_EQ(std::count(white.Bytes.begin(), white.Bytes.end(), 1), 0);
	EXPECT_EQ(binarizer->GetThresholdAt(69, 39), 77);
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { binarizer->GetThresholdAt(70, 0); }));

	binarizer->CalculateThresholds(MakeImage(page(97, 70, 5)));
	EXPECT_EQ(binarizer->GetThresholdAt(0, 0), binarizer->GetThresholdAt(31, 31));
	const CBinarizationFast* cells = dynamic_cast<CBinarizationFast*>(binarizer.Ptr());
	EXPECT_EQ(binarizer->GetThresholdAt(32, 0), cells->Cell(1, 0).Threshold);
	// The last cell column is 1 pixel wide: no blocks.
	EXPECT_EQ(cells->Cell(3, 0).BlockSpread, 0);
	EXPECT_EQ(cells->Cell(3, 0).HorizontalVariation, 0);
	EXPECT_FALSE(cells->Cell(3, 0).IsText);

	const CPtr<IImage> bitonal = MakeBitonal(RandomBitonal(10, 10, 1));
	EXPECT_EQ(binarizer->Transform(bitonal, nullptr, nullptr).Ptr(), bitonal.Ptr());
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { binarizer->CalculateThresholds(bitonal); }));
}
