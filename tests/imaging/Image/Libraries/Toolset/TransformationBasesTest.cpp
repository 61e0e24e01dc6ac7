// Rotated sizes, fixed-point terms and offsets of the rotation base; the size-keeping base.

#include "../Algorithms/AlgorithmsTestTools.h"

#include "Image/Libraries/Toolset/TransformationBases.h"

#include <Image/Services/Core/src/BlankImage.h>

using namespace Image;

TEST(TransformationBasesTest, RotationTermsSizesAndOffsets)
{
	struct {
		int Width, Height, Numerator, Denominator;
		int Cosine, Sine, RotatedWidth, RotatedHeight, OffsetX, OffsetY;
	} cases[] = {
		{200, 100, 0, 1, 32768, 0, 200, 100, 0, 0},
		{200, 100, 90, 1, 0, 32768, 100, 200, 0, 99 * 32768},
		{1000, 1000, 1, 2, 32767, 286, 1009, 1009, (999 * 32768 - 1008 * 286 - 1008 * 32767) / 2,
		 (999 * 32768 + 1008 * 286 - 1008 * 32767) / 2},
		{1, 1, 37, 1, 26170, 19720, 1, 1, 0, 0},
	};
	for (auto& c : cases) {
		const ZObj::CPtr<IImage> source =
			TransformsTest::MakeImage(TransformsTest::RandomPixels(c.Width, c.Height, 1, 1));
		const CRotateImplBase base(source, c.Numerator, c.Denominator, true, false);
		EXPECT_EQ(c.Cosine, base.Cosine);
		EXPECT_EQ(c.Sine, base.Sine);
		EXPECT_EQ(c.RotatedWidth, base.RotatedWidth);
		EXPECT_EQ(c.RotatedHeight, base.RotatedHeight);
		EXPECT_EQ(c.OffsetX, base.OffsetX);
		EXPECT_EQ(c.OffsetY, base.OffsetY);
		EXPECT_EQ(c.RotatedWidth, base.ResultInfo->GetWidth());
		EXPECT_EQ(ZObj::CSize(c.RotatedWidth, c.RotatedHeight),
				  RotatedImageSize(c.Width, c.Height, c.Numerator, c.Denominator));
	}
	EXPECT_INTERNAL_ERROR(CRotateImplBase(nullptr, 1, 1, false, false));
	const CSimpleTransformationBase simple(TransformsTest::MakeImage(TransformsTest::RandomPixels(7, 3, 1, 1)));
	EXPECT_EQ(7, simple.Width);
	EXPECT_EQ(3, simple.ResultInfo->GetHeight());
	// A side of 32513 is refused by the rotation base only; a 45 degree turn of a wide page too.
	EXPECT_CHECK_ERROR("ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG",
					   CRotateImplBase(ZObj::CPtr<IImage>(new CBlankGrayImage(32513, 10, 300, 0)), 1, 1, false, false));
	EXPECT_CHECK_ERROR(
		"ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG",
		CRotateImplBase(ZObj::CPtr<IImage>(new CBlankGrayImage(30000, 30000, 300, 0)), 45, 1, false, false));
	EXPECT_NO_THROW(CSimpleTransformationBase(ZObj::CPtr<IImage>(new CBlankGrayImage(32513, 10, 300, 0))));
}
