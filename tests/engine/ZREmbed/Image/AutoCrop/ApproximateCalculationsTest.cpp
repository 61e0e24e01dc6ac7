#include "../../ModelTestSupport.h"

#include <ZREmbed/Image/AutoCrop/ApproximateCalculations.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Image_PAVO4;

namespace {

int q15(double v)
{
	return static_cast<int>(std::lround(v * 32768));
}

TEST(ApproximateCalculationsTest, SpecifiedValues)
{
	EXPECT_EQ(ApproximateHypot(3 * 32768, 4 * 32768), 5 * 32768);
	EXPECT_EQ(ApproximateHypot(0, 0), 0);
	EXPECT_EQ(ApproximateHypot(-32768, 0), 32768);
	EXPECT_EQ(ApproximateAtan2(0, -32768), 102944);
	EXPECT_EQ(ApproximateAtan2(-32768, 0), -51472);
	EXPECT_EQ(ApproximateAtan2(32768, 32768), 25736);
	EXPECT_INTERNAL_ERROR(ApproximateAtan2(0, 0));
	EXPECT_EQ(ApproximateAtan(65536), 51472 - 15193);
	EXPECT_EQ(ApproximateGaussian(0), 32768);
	EXPECT_EQ(ApproximateGaussian(32768), 19875);
	EXPECT_EQ(ApproximateGaussian(163840), 0);
	EXPECT_EQ(ApproximateGaussian(163839), 0);
	EXPECT_EQ(ApproximateTanh(-10 * 32768), -32768);
	EXPECT_EQ(ApproximateTanh(0), 0);
	EXPECT_EQ(ApproximateAcos(32768), 0);
	EXPECT_EQ(ApproximateAcos(0), 51472);
	EXPECT_EQ(ApproximateAcos(-32768), 102944);
	EXPECT_INTERNAL_ERROR(ApproximateAcos(32769));
	EXPECT_EQ(ApproximateCos(0), 32768);
	EXPECT_EQ(ApproximateCos(102944), -32768);
	EXPECT_EQ(ApproximateSin(51472), 32768);
	EXPECT_EQ(ApproximateSin(-51472), -32768);
	EXPECT_EQ(ApproximateSin(102944), 0);
	for (int x : {0, 1000, 40000, 100000}) {
		EXPECT_EQ(ApproximateCos(205887 + x), ApproximateCos(x));
	}
}

TEST(ApproximateCalculationsTest, CloseToTheFunctions)
{
	for (int i = -200; i <= 200; i++) {
		const double x = i / 40.0;
		EXPECT_NEAR(ApproximateCos(q15(x)), q15(std::cos(x)), 40) << x;
		EXPECT_NEAR(ApproximateSin(q15(x)), q15(std::sin(x)), 40) << x;
		EXPECT_NEAR(ApproximateTanh(q15(x)), q15(std::tanh(x)), 40) << x;
		EXPECT_NEAR(ApproximateGaussian(q15(x)), q15(std::exp(-x * x / 2)), 200) << x;
		EXPECT_NEAR(ApproximateAtan(q15(x)), q15(std::atan(x)), 100) << x;
		const double angle = i / 64.0;
		EXPECT_NEAR(ApproximateAtan2(q15(std::sin(angle)), q15(std::cos(angle))),
					q15(std::atan2(std::sin(angle), std::cos(angle))), 100)
			<< angle;
		EXPECT_NEAR(ApproximateHypot(q15(x), q15(1.5)), q15(std::hypot(x, 1.5)), 40) << x;
		if (std::fabs(x) <= 1) {
			EXPECT_NEAR(ApproximateAcos(q15(x)), q15(std::acos(x)), 100) << x;
		}
	}
}

} // namespace
