#include <ZREmbed/DA/Segmentation/ComponentFeatures.h>

#include <ZObj/Exceptions.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace DAEmbed_PAVO4;
using ZObj::CRect;
using ZObj::rational;

namespace {

// The feature formulas written out in doubles, as an independent reference.
std::vector<double> referenceFeatures(int w, int h, const int* m, double r)
{
	const double B = m[0], H = m[1], V = m[2], L = m[3], P = m[4];
	const double M = std::max(w, h), mn = std::min(H, V);
	const double rounded = std::floor(B / H + 0.5);
	std::vector<double> f = {double(w) / h,
							 B / H / r,
							 B / (h * H),
							 B / (w * h),
							 H * r / (w * h),
							 H / w,
							 H / h,
							 H / M,
							 B / (M * M),
							 (w * h - B) / (h * (h + H)),
							 V / w,
							 V / H,
							 B / (h * V),
							 L / h,
							 L * std::max(H, V) / B,
							 (H + V) / M,
							 0,
							 0,
							 0,
							 0,
							 0,
							 0,
							 32 * B / (H + V),
							 2 * w / r,
							 2 * h / r};
	if (P > 0) {
		f[16] = P * h / w;
		f[17] = (h - rounded) * P / w;
		f[18] = P * h / mn;
		f[19] = (h - rounded) * P / mn;
		f[20] = P / mn;
		f[21] = P / B;
	}
	return f;
}

template <class TWork> bool raisesCheck(TWork work)
{
	try {
		work();
	} catch (ZObj::CException* exception) {
		const bool check = exception->Kind() == ZObj::EK_Check;
		exception->Delete();
		return check;
	}
	return false;
}

} // namespace

TEST(ComponentFeaturesTest, MatchReferenceFormulas)
{
	std::mt19937 random(11);
	for (int trial = 0; trial < 300; trial++) {
		const int w = 1 + random() % 400;
		const int h = 1 + random() % 400;
		const int H = 1 + random() % (2 * h);
		const int V = 1 + random() % (2 * w);
		const int B = std::max(H, V) + random() % (w * h);
		const int measurements[5] = {B, H, V, 1 + int(random() % w), int(random() % 4)};
		const int resolution = trial % 2 ? 300 : 200;
		rational features[ComponentFeatureCount];
		ComputeComponentFeatures(CRect(10, 20, 10 + w, 20 + h), measurements, ComponentScale(resolution), features);
		const std::vector<double> expected = referenceFeatures(w, h, measurements, resolution / 75.0);
		for (int i = 0; i < ComponentFeatureCount; i++) {
			EXPECT_NEAR(features[i].ToDouble(), expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i]))) << i;
			EXPECT_EQ(ComputeComponentFeature(i, CRect(0, 0, w, h), measurements, ComponentScale(resolution)),
					  features[i]);
		}
	}
}

TEST(ComponentFeaturesTest, StrokeSquareAndScale)
{
	rational f[ComponentFeatureCount];
	const int n = 37;
	const int stroke[5] = {n, 1, n, n, 0};
	ComputeComponentFeatures(CRect(0, 0, n, 1), stroke, ComponentScale(300), f);
	EXPECT_EQ(f[0], rational(n, 1));
	EXPECT_EQ(f[6], rational(1));
	EXPECT_EQ(f[10], rational(1));
	for (int i = 16; i <= 21; i++) {
		EXPECT_EQ(f[i], rational(0)) << i;
	}
	EXPECT_EQ(f[22], rational(32 * n, n + 1));
	EXPECT_EQ(f[24], rational(1, 2)); // 300 dpi: height / 2

	const int s = 9;
	const int square[5] = {s * s, s, s, s, 0};
	ComputeComponentFeatures(CRect(0, 0, s, s), square, ComponentScale(75), f);
	EXPECT_EQ(f[3], rational(1));
	EXPECT_EQ(f[9], rational(0));
	EXPECT_EQ(f[13], rational(1));
	EXPECT_EQ(f[23], rational(2 * s));
	EXPECT_EQ(f[24], rational(2 * s));
}

TEST(ComponentFeaturesTest, BoxBoundsAreInclusive)
{
	TFeatureBox box;
	for (int i = 0; i < ComponentFeatureCount; i++) {
		box.Bounds[i] = TFeatureBound{i, i, 2, i + 1, 1};
	}
	rational f[ComponentFeatureCount];
	for (int i = 0; i < ComponentFeatureCount; i++) {
		f[i] = rational(2 * i, 4); // exactly the low bound, stored unreduced
	}
	EXPECT_TRUE(FeaturesInBox(f, box));
	f[7] = rational(8, 1); // exactly the high bound
	EXPECT_TRUE(FeaturesInBox(f, box));
	f[7] = rational(17, 2);
	EXPECT_FALSE(FeaturesInBox(f, box));
	f[7] = rational(7, 2);
	f[24] = rational(23, 2);
	EXPECT_FALSE(FeaturesInBox(f, box));
}

TEST(ComponentFeaturesTest, ZeroRunsRaiseTheCheckError)
{
	const int empty[5] = {0, 0, 0, 0, 0};
	EXPECT_TRUE(raisesCheck([&] { ComputeComponentFeature(1, CRect(0, 0, 3, 3), empty, ComponentScale(300)); }));
	EXPECT_TRUE(raisesCheck([] { RoundedMeanRun(5, 0); }));
	EXPECT_EQ(RoundedMeanRun(5, 2), 3);
	EXPECT_EQ(RoundedMeanRun(4, 3), 1);
}
