// The rebinarization result keeps its images and copies its threshold arrays.

#include "../../Transforms/TransformsTestTools.h"

#include <Image/Services/Core/Binarization/BinarizationResult.h>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;

TEST(BinarizationResultTest, ImagesAndThresholds)
{
	CPtr<CBinarizationResult> result(new CBinarizationResult);
	EXPECT_TRUE(result->GetFirstImage().IsNull());
	EXPECT_EQ(0, result->GetThirdThresholds().Size());

	// Setting the stored image again keeps it alive even when the result holds the only reference.
	result->SetSecondImage(MakeBitonal(RandomBitonal(8, 4, 2)));
	IImage* stored = result->GetSecondImage().Ptr();
	result->SetSecondImage(stored);
	EXPECT_EQ(stored, result->GetSecondImage().Ptr());
	EXPECT_EQ(8, result->GetSecondImage()->GetImageInfo()->GetWidth());

	ZObj::CArray<ZObj::uint8> values;
	values.Add(254);
	values.Add(128);
	result->SetFirstThresholds(values);
	values[0] = 1;
	ASSERT_EQ(2, result->GetFirstThresholds().Size());
	EXPECT_EQ(254, result->GetFirstThresholds()[0]);
	result->SetFirstThresholds(result->GetFirstThresholds());
	EXPECT_EQ(2, result->GetFirstThresholds().Size());
}
