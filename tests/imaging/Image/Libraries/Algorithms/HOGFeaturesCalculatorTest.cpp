// Histogram-of-oriented-gradients descriptors.

#include "AlgorithmsTestTools.h"

#include "Image/Libraries/Algorithms/HOGFeaturesCalculator.h"

#include <algorithm>
#include <cmath>

using namespace Image;
using TransformsTest::CPixels;

namespace {

ZObj::CArray<float> describe(const CPixels& pixels, const CHOGFeaturesParams& params = CHOGFeaturesParams())
{
	ZObj::CPtr<CHOGFeaturesCalculatorCustom> calculator(new CHOGFeaturesCalculatorCustom(params));
	ZObj::CArray<float> output;
	calculator->Calculate(TransformsTest::MakeImage(pixels), output);
	return output;
}

CPixels sized(int width, int height, unsigned seed)
{
	return TransformsTest::RandomPixels(width, height, 1, seed);
}

} // namespace

TEST(HOGFeaturesCalculatorTest, DescriptorLengthsAndNormalisedBlocks)
{
	struct {
		int Side;
		int BlockSize;
		bool HalfStep;
		int Length;
	} cases[] = {{256, 1, false, 8192}, {64, 2, true, 1568}, {64, 2, false, 512}};
	for (auto& c : cases) {
		CHOGFeaturesParams params;
		params.BlockSize = c.BlockSize;
		params.HasHalfBlockStep = c.HalfStep;
		const ZObj::CArray<float> output = describe(sized(c.Side, c.Side, 7), params);
		ASSERT_EQ(c.Length, output.Size());
		const int blockLength = c.BlockSize * c.BlockSize * 8;
		for (int b = 0; b < output.Size(); b += blockLength) {
			float sum = 0;
			for (int k = 0; k < blockLength; k++) {
				sum += output[b + k] * output[b + k];
			}
			ASSERT_NEAR(1.0f, sum, 1e-3f);
		}
	}
	CPixels flat = sized(16, 16, 1);
	std::fill(flat.Bytes.begin(), flat.Bytes.end(), 90);
	const ZObj::CArray<float> zeros = describe(flat);
	for (int i = 0; i < zeros.Size(); i++) {
		ASSERT_EQ(0.0f, zeros[i]);
	}
}

TEST(HOGFeaturesCalculatorTest, VotesOfEdges)
{
	// Dark on the left (values rise to the right: t = 0) and dark on the right (t = pi) both land in bin 0
	// with unsigned orientation; signed, pi falls entirely into bin 4.
	for (int direction = 0; direction < 2; direction++) {
		CPixels edge = sized(8, 8, 1);
		for (int y = 0; y < 8; y++) {
			for (int x = 0; x < 8; x++) {
				edge.Bytes[static_cast<std::size_t>(y) * 8 + x] =
					static_cast<unsigned char>((direction == 0 ? x : 7 - x) * 20);
			}
		}
		const ZObj::CArray<float> unsignedVotes = describe(edge);
		EXPECT_NEAR(1.0f, unsignedVotes[0], 1e-3f);
		CHOGFeaturesParams signedParams;
		signedParams.IsSignedOrientation = true;
		const ZObj::CArray<float> signedVotes = describe(edge, signedParams);
		EXPECT_NEAR(1.0f, signedVotes[direction == 0 ? 0 : 4], 1e-3f);
		EXPECT_NEAR(0.0f, signedVotes[5], 1e-3f);
	}
}

TEST(HOGFeaturesCalculatorTest, ClippedNormalisationAndRejectedInput)
{
	// Type 1 is type 0 clipped at the threshold and normalised again, block by block.
	const CPixels random = sized(16, 16, 9);
	CHOGFeaturesParams clipping;
	clipping.NormalizationType = 1;
	const ZObj::CArray<float> plain = describe(random);
	const ZObj::CArray<float> clipped = describe(random, clipping);
	ASSERT_EQ(plain.Size(), clipped.Size());
	for (int b = 0; b < plain.Size(); b += 8) {
		float v[8];
		float sum = 0;
		for (int k = 0; k < 8; k++) {
			v[k] = std::min(plain[b + k], 0.2f);
			sum += v[k] * v[k];
		}
		for (int k = 0; k < 8; k++) {
			ASSERT_NEAR(v[k] / std::sqrt(0.0001f + sum), clipped[b + k], 1e-5f);
		}
	}

	const CPixels image = sized(64, 64, 2);
	const ZObj::CArray<float> first = describe(image);
	ZObj::CPtr<CHOGFeaturesCalculatorCustom> calculator(new CHOGFeaturesCalculatorCustom);
	ZObj::CArray<float> again;
	calculator->Calculate(TransformsTest::MakeImage(image), again);
	calculator->Calculate(TransformsTest::MakeImage(image), again);
	ASSERT_EQ(first.Size(), again.Size());
	for (int i = 0; i < first.Size(); i++) {
		ASSERT_EQ(first[i], again[i]);
	}

	EXPECT_INTERNAL_ERROR(describe(sized(60, 64, 3)));
	CHOGFeaturesParams shifted;
	shifted.WindowLeft = 1;
	EXPECT_INTERNAL_ERROR(describe(sized(64, 64, 3), shifted));
	CHOGFeaturesParams badNorm;
	badNorm.NormalizationType = 2;
	EXPECT_INTERNAL_ERROR(describe(sized(8, 8, 3), badNorm));
	EXPECT_INTERNAL_ERROR(describe(TransformsTest::RandomPixels(8, 8, 3, 3)));
}
