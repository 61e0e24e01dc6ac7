#include "../../Transforms/TransformsTestTools.h"

#include <Image/Services/Core/Converters/RegionRotator.h>
#include <Image/Services/Core/Rotation/RleSmallAnglesRotator.h>
#include <Image/Services/Core/Rotation/RotationalImageTransformer.h>
#include <Image/TransformParams.h>

using namespace Image;
using namespace TransformsTest;
using ZObj::CPtr;
using ZObj::CSize;

namespace {

CPtr<IImage> rotate(const IImage* image, const ZObj::rational& angle, bool fillBlack)
{
	const CPtr<CRLESmallAnglesRotator> rotator(new CRLESmallAnglesRotator(image, angle));
	rotator->SetFillOutsideBlack(fillBlack);
	return CachedRLEImage(rotator->GetTargetImageInfo(), rotator);
}

// OpenCV's bilinear warp of the picture as 0 / 255 with the same geometry, thresholded at half.
std::vector<CPixels> openCvReferences(const std::vector<CPixels>& inputs, const std::vector<ZObj::rational>& angles)
{
	std::vector<CReferenceJob> jobs;
	static std::vector<CPixels> scaled;
	scaled.clear();
	for (const CPixels& in : inputs) {
		CPixels s = in;
		for (unsigned char& b : s.Bytes) {
			b = b != 0 ? 255 : 0;
		}
		scaled.push_back(s);
	}
	std::vector<std::string> arguments;
	for (std::size_t i = 0; i < inputs.size(); i++) {
		const CSize source(inputs[i].Width, inputs[i].Height);
		const CSize target = GetRotatedImageSize(source, angles[i]);
		int cosine = 0;
		int sine = 0;
		GetRotationQ15(angles[i], cosine, sine);
		const double originX =
			(((source.cx - 1.0) * 32768 - (target.cx - 1.0) * cosine - (target.cy - 1.0) * sine) / 2) / 32768;
		const double originY =
			(((source.cy - 1.0) * 32768 + (target.cx - 1.0) * sine - (target.cy - 1.0) * cosine) / 2) / 32768;
		std::ostringstream args;
		args.precision(17);
		args << cosine / 32768.0 << " " << sine / 32768.0 << " " << originX << " " << -sine / 32768.0 << " "
			 << cosine / 32768.0 << " " << originY << " " << target.cx << " " << target.cy << " 0";
		arguments.push_back(args.str());
	}
	for (std::size_t i = 0; i < inputs.size(); i++) {
		jobs.push_back({"rotate", &scaled[i], arguments[i]});
	}
	std::vector<CPixels> results = References(jobs);
	for (CPixels& r : results) {
		for (unsigned char& b : r.Bytes) {
			b = b >= 128 ? 1 : 0;
		}
	}
	return results;
}

} // namespace

// Strokes turned by small angles of both signs agree with OpenCV's warp of the same picture: pixels that
// differ lie on a stroke's edge (the reference has our value within one pixel, white beyond the image), and
// they are few.
TEST(RleSmallAnglesRotatorTest, MatchesTheInterpolatedWarp)
{
	std::vector<CPixels> inputs;
	std::vector<ZObj::rational> angles = {ZObj::rational(7, 1), ZObj::rational(-13, 1), ZObj::rational(20, 1),
										  ZObj::rational(-1, 2), ZObj::rational(-20, 1)};
	for (std::size_t i = 0; i < angles.size(); i++) {
		// Strokes and gaps at least three pixels across: on one-pixel gaps the area rule and a thresholded
		// bilinear warp legitimately disagree.
		const CPixels coarse = RandomBitonal(30, 21, static_cast<unsigned>(i + 3));
		CPixels pixels = RandomBitonal(90, 61, 1);
		for (int y = 0; y < pixels.Height; y++) {
			for (int x = 0; x < pixels.Width; x++) {
				pixels.Bytes[static_cast<std::size_t>(y) * pixels.Width + x] = coarse.At(x / 3, y / 3);
			}
		}
		inputs.push_back(pixels);
	}
	const std::vector<CPixels> references = openCvReferences(inputs, angles);
	for (std::size_t i = 0; i < angles.size(); i++) {
		const CPixels ours = PixelsOf(rotate(MakeBitonal(inputs[i]), angles[i], false));
		const CPixels& expected = references[i];
		ASSERT_EQ(ours.Width, expected.Width);
		ASSERT_EQ(ours.Height, expected.Height);
		int differ = 0;
		int unexplained = 0;
		for (int y = 0; y < ours.Height; y++) {
			for (int x = 0; x < ours.Width; x++) {
				if (ours.At(x, y) == expected.At(x, y)) {
					continue;
				}
				differ++;
				bool near = false;
				for (int dy = -1; dy <= 1; dy++) {
					for (int dx = -1; dx <= 1; dx++) {
						const int nx = x + dx;
						const int ny = y + dy;
						// Beyond the target lies white, as beyond the source.
						const bool inside = nx >= 0 && ny >= 0 && nx < ours.Width && ny < ours.Height;
						near |= (inside ? expected.At(nx, ny) : 0) == ours.At(x, y);
					}
				}
				unexplained += !near;
			}
		}
		EXPECT_EQ(unexplained, 0) << angles[i].Numerator() << "/" << angles[i].Denominator();
		EXPECT_LT(differ, static_cast<int>(ours.Bytes.size() / 12)) << angles[i].Numerator();
	}
}

TEST(RleSmallAnglesRotatorTest, FillAnglesAndTheTransformer)
{
	// White source turned 10 degrees: black corners only with the fill flag.
	CPixels white;
	white.Width = 80;
	white.Height = 50;
	white.Bytes.assign(80 * 50, 0);
	const CPixels filled = PixelsOf(rotate(MakeBitonal(white), ZObj::rational(10, 1), true));
	EXPECT_EQ(filled.At(0, 0), 1);
	EXPECT_EQ(filled.At(filled.Width - 1, filled.Height - 1), 1);
	EXPECT_EQ(filled.At(filled.Width / 2, filled.Height / 2), 0);
	int black = 0;
	for (unsigned char b : filled.Bytes) {
		black += b;
	}
	// The four corner triangles: the target area less the source area.
	EXPECT_NEAR(black, filled.Width * filled.Height - 80 * 50, 60);
	const CPixels clear = PixelsOf(rotate(MakeBitonal(white), ZObj::rational(10, 1), false));
	EXPECT_EQ(std::count(clear.Bytes.begin(), clear.Bytes.end(), 1), 0);

	// A sine that vanishes in Q15 copies the source.
	const CPixels strokes = RandomBitonal(30, 20, 4);
	EXPECT_EQ(PixelsOf(rotate(MakeBitonal(strokes), ZObj::rational(1, 2000), false)).Bytes, strokes.Bytes);

	EXPECT_EQ("none", ImageModelTest::Raised([&] { rotate(MakeBitonal(strokes), ZObj::rational(-20, 1), false); }));
	EXPECT_EQ("internal",
			  ImageModelTest::Raised([&] { rotate(MakeBitonal(strokes), ZObj::rational(20001, 1000), false); }));
	EXPECT_TRUE(IsSmallRotationAngle(ZObj::rational(-15, 1)));
	EXPECT_FALSE(IsSmallRotationAngle(ZObj::rational(345, 1)));

	// The transformer uses the rotator for small angles unless asked for the gray path.
	CPtr<IImageRotationParams> params = ZObj::CreateObject<IImageRotationParams>("Image.RotationParams");
	params->SetAngle(ZObj::rational(5, 1));
	const CPtr<IImage> direct =
		TransformImageByName("Image.RotationalImageTransformer", MakeBitonal(strokes), params, nullptr);
	EXPECT_EQ(PixelsOf(direct).Bytes, PixelsOf(rotate(MakeBitonal(strokes), ZObj::rational(5, 1), false)).Bytes);
	params->SetBackgroundColor(CImageColor::Black());
	const CPtr<IImage> black5 =
		TransformImageByName("Image.RotationalImageTransformer", MakeBitonal(strokes), params, nullptr);
	EXPECT_EQ(PixelsOf(black5).Bytes, PixelsOf(rotate(MakeBitonal(strokes), ZObj::rational(5, 1), true)).Bytes);
}
