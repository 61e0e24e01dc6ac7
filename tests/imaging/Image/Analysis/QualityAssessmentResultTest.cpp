#include <Image/QualityAssessmentResult.h>

#include <gtest/gtest.h>

namespace {

TEST(QualityAssessmentResultTest, FreshResultAndGate)
{
	const Image::CQualityAssessmentResult fresh;
	EXPECT_EQ(Image::QS_Unsuitable, fresh.Status);
	EXPECT_EQ(0.0f, fresh.Value);
	EXPECT_EQ(0, fresh.Blocks.Size());
	EXPECT_EQ(0, fresh.BlockSize);
	EXPECT_FALSE(fresh.Passes());
	const struct {
		Image::TQualityStatus Status;
		bool Passes;
	} gates[] = {{Image::QS_Good, true}, {Image::QS_Acceptable, true}, {Image::QS_Poor, false}};
	for (const auto& gate : gates) {
		Image::CQualityAssessmentResult result;
		result.Status = gate.Status;
		EXPECT_EQ(gate.Passes, result.Passes());
	}
	// A text block with glare and poor quality; a flat block with glare.
	EXPECT_EQ(75, Image::QBF_Text | Image::QBF_Poor | Image::QBF_Glare | Image::QBF_Unclassified);
	EXPECT_EQ(12, Image::QBF_Flat | Image::QBF_Glare);
	static_assert(sizeof(Image::CQualityBlockResult) == 16, "four 32-bit fields");
}

} // namespace
