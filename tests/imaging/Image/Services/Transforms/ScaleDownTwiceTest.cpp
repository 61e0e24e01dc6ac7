#include "TransformsTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/TransformParams.h>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;

namespace {

CPtr<IImage> scaleDown(const IImage* image, int minBlack, ICompoundCoordinatesConverter* chain = nullptr)
{
	CPtr<IScaleDownTwiceParams> params = ZObj::CreateObject<IScaleDownTwiceParams>("Image.ScaleDownTwiceParams");
	params->SetMinBlackPixels(minBlack);
	return TransformImageByName("Image.ScaleDownTwiceTransformer", image, params, chain);
}

} // namespace

// Every count on odd and even sizes, against the count of the 2 x 2 block written out pixel by pixel.
TEST(ScaleDownTwiceTest, CountsBlackPixelsOfEachBlock)
{
	for (const ZObj::CSize size : {ZObj::CSize(1, 1), ZObj::CSize(2, 2), ZObj::CSize(37, 23), ZObj::CSize(64, 40)}) {
		for (unsigned seed : {1u, 2u}) {
			const CPixels source = RandomBitonal(size.cx, size.cy, seed);
			for (int n = 1; n <= 4; n++) {
				CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
				const CPtr<IImage> result = scaleDown(MakeBitonal(source), n, chain);
				const CPixels pixels = PixelsOf(result);
				ASSERT_EQ(pixels.Width, (size.cx + 1) / 2);
				ASSERT_EQ(pixels.Height, (size.cy + 1) / 2);
				for (int y = 0; y < pixels.Height; y++) {
					for (int x = 0; x < pixels.Width; x++) {
						int count = 0;
						for (int k = 0; k < 4; k++) {
							const int sx = 2 * x + k % 2;
							const int sy = 2 * y + k / 2;
							count += sx < size.cx && sy < size.cy && source.At(sx, sy) != 0;
						}
						ASSERT_EQ(pixels.At(x, y), count >= n ? 1 : 0) << x << "," << y << " n=" << n;
					}
				}
				EXPECT_EQ(result->GetImageInfo()->GetHorizontalResolution(), 150);
				ASSERT_EQ(chain->GetConverterCount(), 1);
				EXPECT_EQ(chain->GetTargetSize(), ZObj::CSize(pixels.Width, pixels.Height));
			}
		}
	}
	CPixels checker;
	checker.Width = checker.Height = 2;
	checker.Bytes = {1, 0, 0, 1};
	const int expected[] = {1, 1, 0, 0};
	for (int n = 1; n <= 4; n++) {
		EXPECT_EQ(PixelsOf(scaleDown(MakeBitonal(checker), n)).At(0, 0), expected[n - 1]) << n;
	}
}

TEST(ScaleDownTwiceTest, GrayGoesThroughTheStretchAndCountsAreChecked)
{
	const CPixels source = RandomPixels(31, 20, 1, 3, true);
	const CPtr<IImage> result = scaleDown(MakeImage(source), 5);
	EXPECT_EQ(ImageSizeOf(result), ZObj::CSize(16, 10));
	EXPECT_EQ(result->GetImageInfo()->GetVerticalResolution(), 150);
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { scaleDown(MakeBitonal(RandomBitonal(4, 4, 1)), 5); }));
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { scaleDown(MakeBitonal(RandomBitonal(4, 4, 1)), 0); }));
	EXPECT_EQ("internal", ImageModelTest::Raised([&] {
				  TransformImageByName("Image.ScaleDownTwiceTransformer", MakeBitonal(RandomBitonal(4, 4, 1)), nullptr,
									   nullptr);
			  }));
}
