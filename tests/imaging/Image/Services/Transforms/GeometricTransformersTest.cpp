#include "TransformsTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/Services/Core/Converters/RegionRotator.h>
#include <Image/Services/Core/Converters/RotateCoordinatesConverter.h>
#include <Image/Services/Core/Rotation/RotationalImageTransformer.h>
#include <Image/Services/Transforms/src/ProjectiveTransformation.h>
#include <Image/TransformParams.h>

#include <cmath>

using namespace Image;
using namespace ImageModelTest;
using namespace TransformsTest;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CSize;

namespace {

CPtr<IImage> transposeImage(const IImage* image, ICompoundCoordinatesConverter* converters)
{
	return TransformImageByName("Image.TranspositionImageTransformer", image, nullptr, converters);
}

CPtr<IImage> makeOf(const CPixels& pixels, bool bitonal)
{
	return bitonal ? MakeBitonal(pixels) : MakeImage(pixels);
}

} // namespace

// Flips, transposition and quarter turns of every colour type against NumPy, pixel for pixel; each
// appends a converter that maps the source's pixels where the result holds them.
TEST(GeometricTransformersTest, ExactOperationsMatchNumPy)
{
	struct CKind {
		const char* Name;
		CPixels Pixels;
		bool Bitonal;
	};
	const CKind kinds[] = {
		{"gray", RandomPixels(37, 23, 1, 1), false},
		{"colour", RandomPixels(29, 41, 3, 2), false},
		{"bitonal", RandomBitonal(53, 31, 3), true},
		{"one column", RandomPixels(1, 9, 1, 4), false},
	};
	struct COperation {
		const char* Reference;
		std::function<CPtr<IImage>(const IImage*, ICompoundCoordinatesConverter*)> Apply;
	};
	const COperation operations[] = {
		{"fliplr", [](const IImage* i, ICompoundCoordinatesConverter* c) { return MirrorImage(i, MT_Horizontal, c); }},
		{"flipud", [](const IImage* i, ICompoundCoordinatesConverter* c) { return MirrorImage(i, MT_Vertical, c); }},
		{"transpose", transposeImage},
		{"transpose", [](const IImage* i, ICompoundCoordinatesConverter* c) { return TransposeBitonalImage(i, c); }},
		{"rot90cw",
		 [](const IImage* i, ICompoundCoordinatesConverter* c) {
			 return RotateImage(i, ZObj::rational(450, 1), nullptr, c);
		 }},
		{"rot90ccw",
		 [](const IImage* i, ICompoundCoordinatesConverter* c) {
			 return RotateImage(i, ZObj::rational(-90, 1), nullptr, c);
		 }},
		{"rot180", [](const IImage* i,
					  ICompoundCoordinatesConverter* c) { return RotateImage(i, ZObj::rational(540, 3), nullptr, c); }},
	};
	std::vector<CReferenceJob> jobs;
	for (const CKind& kind : kinds) {
		for (const COperation& operation : operations) {
			jobs.push_back({operation.Reference, &kind.Pixels, ""});
		}
	}
	const std::vector<CPixels> references = References(jobs);
	std::size_t job = 0;
	for (const CKind& kind : kinds) {
		const CPtr<IImage> source = makeOf(kind.Pixels, kind.Bitonal);
		for (const COperation& operation : operations) {
			const CPixels& expected = references[job++];
			CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
			const CPtr<IImage> result = operation.Apply(source, chain);
			const CPixels ours = PixelsOf(result);
			if (!kind.Bitonal && result.Ptr() == source.Ptr()) {
				// The bitonal transposer leaves other colour types alone, and the chain learns of no transposition.
				EXPECT_EQ(CSize(ours.Width, ours.Height), chain->GetTargetSize()) << kind.Name;
				continue;
			}
			EXPECT_EQ(expected.Width, ours.Width) << kind.Name << " " << operation.Reference;
			EXPECT_EQ(expected.Height, ours.Height) << kind.Name << " " << operation.Reference;
			EXPECT_TRUE(expected.Bytes == ours.Bytes) << kind.Name << " " << operation.Reference;
			// The chain carries every source pixel to the result pixel that holds it.
			ASSERT_EQ(CSize(ours.Width, ours.Height), chain->GetTargetSize())
				<< kind.Name << " " << operation.Reference;
			for (int y = 0; y < kind.Pixels.Height; y += 3) {
				for (int x = 0; x < kind.Pixels.Width; x += 2) {
					CPoint p(x, y);
					chain->MapPointForward(p, false);
					for (int c = 0; c < ours.Channels; c++) {
						ASSERT_EQ(kind.Pixels.At(x, y, c), ours.At(p.x, p.y, c))
							<< kind.Name << " " << operation.Reference;
					}
				}
			}
		}
	}
}

// Free rotation against OpenCV's bilinear warp with the same geometry, within interpolation rounding;
// the converter maps the centre onto the centre and the result size is the rotated bounding box.
TEST(GeometricTransformersTest, FreeRotationMatchesOpenCV)
{
	struct CCase {
		int Channels;
		int Degrees;
		CPixels Pixels;
		CPtr<CCompoundCoordinatesConverter> Chain;
		CPixels Ours;
		std::string Arguments;
	};
	std::vector<CCase> cases;
	for (int channels : {1, 3}) {
		for (int degrees : {7, -30, 135}) {
			cases.push_back({channels, degrees, RandomPixels(64, 41, channels, 10 + degrees), nullptr, CPixels(), ""});
		}
	}
	const CImageColor fill = CImageColor::FromRGB(20, 40, 60);
	std::vector<CReferenceJob> jobs;
	for (CCase& c : cases) {
		c.Chain = new CCompoundCoordinatesConverter();
		c.Ours = PixelsOf(RotateImage(MakeImage(c.Pixels), ZObj::rational(c.Degrees, 1), &fill, c.Chain));
		const CSize target = GetRotatedImageSize(CSize(64, 41), ZObj::rational(c.Degrees, 1));
		EXPECT_EQ(target, CSize(c.Ours.Width, c.Ours.Height));
		EXPECT_EQ(target, c.Chain->GetTargetSize());
		// Target to source: X = origin + cos x + sin y, Y = origin - sin x + cos y.
		int cosine = 0;
		int sine = 0;
		GetRotationQ15(ZObj::rational(c.Degrees, 1), cosine, sine);
		const double originX = ((63.0 * 32768 - (target.cx - 1.0) * cosine - (target.cy - 1.0) * sine) / 2) / 32768;
		const double originY = ((40.0 * 32768 + (target.cx - 1.0) * sine - (target.cy - 1.0) * cosine) / 2) / 32768;
		std::ostringstream args;
		args.precision(17);
		args << cosine / 32768.0 << " " << sine / 32768.0 << " " << originX << " " << -sine / 32768.0 << " "
			 << cosine / 32768.0 << " " << originY << " " << target.cx << " " << target.cy << " "
			 << (c.Channels == 1 ? 255 - 44 : 0);
		c.Arguments = args.str();
		jobs.push_back({"rotate", &c.Pixels, c.Arguments});
	}
	const std::vector<CPixels> references = References(jobs);
	for (std::size_t i = 0; i < cases.size(); i++) {
		const CCase& c = cases[i];
		const CPixels& expected = references[i];
		ASSERT_EQ(expected.Bytes.size(), c.Ours.Bytes.size());
		int compared = 0;
		for (int y = 0; y < c.Ours.Height; y++) {
			for (int x = 0; x < c.Ours.Width; x++) {
				// Away from the rotated border, where both interpolate from four source pixels. OpenCV places
				// the sample on a grid of 1/32 pixel, so on noise the two differ by up to 255 / 32.
				CFPoint back(x, y);
				c.Chain->MapFPointBackward(back, false);
				if (back.x < 1 || back.y < 1 || back.x > 62 || back.y > 39) {
					continue;
				}
				compared++;
				for (int k = 0; k < c.Channels; k++) {
					ASSERT_LE(std::abs(expected.At(x, y, k) - c.Ours.At(x, y, k)), 8)
						<< c.Degrees << " at " << x << "," << y;
				}
			}
		}
		EXPECT_GT(compared, 64 * 41 / 2);
		// The far corner lies outside the source and takes the fill.
		EXPECT_EQ(c.Channels == 1 ? fill.Gray : fill.Blue, c.Ours.At(0, 0));
	}
}

// Rotation parameters: defaults, angles that return the source itself, the sizes of the result.
TEST(GeometricTransformersTest, RotationParametersAndSizes)
{
	const CPtr<IImage> gray = MakeImage(RandomPixels(3, 2, 1, 7));
	for (const ZObj::rational& angle : {ZObj::rational(0, 1), ZObj::rational(360, 1), ZObj::rational(-720, 2)}) {
		EXPECT_EQ(gray.Ptr(), RotateImage(gray, angle, nullptr, nullptr).Ptr());
	}
	// A 3 x 2 gray image turned by 90: target pixel (1, 0) holds source pixel (0, 0).
	const CPixels source = PixelsOf(gray);
	const CPixels turned = PixelsOf(RotateImage(gray, ZObj::rational(90, 1), nullptr, nullptr));
	EXPECT_EQ(2, turned.Width);
	EXPECT_EQ(source.At(0, 0), turned.At(1, 0));
	CRotationalImageTransformer transformer;
	CPtr<IImageRotationParams> params = ZObj::CreateObject<IImageRotationParams>("Image.RotationParams");
	struct CSizeCase {
		ZObj::rational Angle;
		CSize Expected;
	};
	const CSizeCase sizes[] = {{ZObj::rational(45, 1), CSize(106, 106)}, {ZObj::rational(30, 1), CSize(111, 93)},
							   {ZObj::rational(-30, 1), CSize(111, 93)}, {ZObj::rational(10, 1), CSize(107, 66)},
							   {ZObj::rational(-90, 1), CSize(50, 100)}, {ZObj::rational(360, 2), CSize(100, 50)}};
	for (const CSizeCase& c : sizes) {
		params->SetAngle(c.Angle);
		CSize result;
		EXPECT_TRUE(transformer.GetResultSize(CSize(100, 50), params, result));
		EXPECT_EQ(c.Expected, result) << c.Angle.Numerator();
	}
	EXPECT_TRUE(IsSmallRotationAngle(ZObj::rational(-10, 1)));
	EXPECT_FALSE(IsSmallRotationAngle(ZObj::rational(350, 1)));
	EXPECT_TRUE(IsSmallRotationAngle(ZObj::rational(20, 1)));
	EXPECT_FALSE(IsSmallRotationAngle(ZObj::rational(20001, 1000)));
	// The defaults are stored as version 0, 0/1, white and three zero bytes; red reads back with its gray.
	const std::vector<ZObj::uint8> stored = Store([&](ZObj::CArchive& a) {
		CPtr<IImageRotationParams> fresh = ZObj::CreateObject<IImageRotationParams>("Image.RotationParams");
		fresh->Serialize(a);
	});
	const std::vector<ZObj::uint8> zero = Store([](ZObj::CArchive& a) {
		ZObj::rational r;
		a << r;
	});
	CBytes expected;
	expected.Small(0);
	expected.Data.insert(expected.Data.end(), zero.begin(), zero.end());
	expected.Int(0x00FFFFFF).Byte(0).Byte(0).Byte(0);
	EXPECT_EQ(expected.Data, stored);
	CBytes red;
	red.Small(0);
	red.Data.insert(red.Data.end(), zero.begin(), zero.end());
	red.Int(0x000000FF).Byte(0).Byte(1).Byte(0);
	Load(red.Data, [&](ZObj::CArchive& a) { params->Serialize(a); });
	EXPECT_EQ(179, params->GetBackgroundColor().Gray);
	EXPECT_EQ(0, params->GetBackgroundColor().IsLight);
	EXPECT_TRUE(params->GetSharpImageBorder());
	params->SetAngle(ZObj::rational(1, 1));
	EXPECT_INTERNAL_ERROR(transformer.Transform(nullptr, params, nullptr));
	EXPECT_INTERNAL_ERROR(transformer.Transform(gray, nullptr, nullptr));
	CPtr<IMirrorParams> wrong = ZObj::CreateObject<IMirrorParams>("Image.MirrorParams");
	EXPECT_INTERNAL_ERROR(transformer.Transform(gray, wrong, nullptr));
}

// A bitonal image rotated by a free angle stays bitonal: black where the gray rotation is dark.
TEST(GeometricTransformersTest, BitonalFreeRotation)
{
	CPixels pixels;
	pixels.Width = 40;
	pixels.Height = 30;
	pixels.Bytes.assign(40 * 30, 0);
	for (int y = 10; y < 20; y++) {
		for (int x = 5; x < 35; x++) {
			pixels.Bytes[y * 40 + x] = 1;
		}
	}
	const CPtr<IImage> rotated = RotateImage(MakeBitonal(pixels), ZObj::rational(-10, 1), nullptr, nullptr);
	EXPECT_EQ(CT_BW, rotated->GetColorType());
	const CPixels ours = PixelsOf(rotated);
	int black = 0;
	for (unsigned char b : ours.Bytes) {
		black += b;
	}
	EXPECT_NEAR(300, black, 30);
	CPtr<ICoordinatesConverter> rotate(
		new CRotateCoordinatesConverter(CSize(40, 30), CSize(ours.Width, ours.Height), -10, 1));
	CPoint centre(20, 15);
	rotate->MapPointForward(centre, false);
	EXPECT_EQ(1, ours.At(centre.x, centre.y));
}

// The projective warp against OpenCV on a smooth picture, the quarter-turn shortcut exactly, and the
// background where no source pixel reaches.
TEST(GeometricTransformersTest, ProjectiveTransformation)
{
	const CPixels pixels = RandomPixels(60, 40, 1, 0, true);
	const CPtr<IImage> source = MakeImage(pixels);
	CPtr<IProjectiveTransformationParams> params =
		ZObj::CreateObject<IProjectiveTransformationParams>("Image.ProjectiveTransformationParams");
	const double matrix[9] = {0.9, 0.12, 4, -0.05, 1.1, 3, 0.0008, 0.0011, 1};
	params->SetMatrix(matrix);
	params->SetResultSize(CSize(70, 55));
	params->SetBackground(CImageColor::FromRGB(200, 200, 200));
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
	const CPixels ours = PixelsOf(ApplyProjectiveTransformation(source, params, chain));
	std::ostringstream args;
	args.precision(17);
	for (double m : matrix) {
		args << m << " ";
	}
	args << 70 << " " << 55 << " " << 55;
	const std::vector<CPixels> references =
		References({{"perspective", &pixels, args.str()}, {"rot90cw", &pixels, ""}, {"fliplr", &pixels, ""}});
	const CPixels& expected = references[0];
	ASSERT_EQ(expected.Bytes.size(), ours.Bytes.size());
	int compared = 0;
	for (int y = 0; y < ours.Height; y++) {
		for (int x = 0; x < ours.Width; x++) {
			CFPoint back(x, y);
			chain->MapFPointBackward(back, false);
			if (back.x < -0.5 || back.y < -0.5 || back.x >= 59.5 || back.y >= 39.5) {
				EXPECT_EQ(55, ours.At(x, y)) << x << "," << y;
				continue;
			}
			if (back.x < 2 || back.y < 2 || back.x > 57 || back.y > 37) {
				continue;
			}
			compared++;
			ASSERT_LE(std::abs(expected.At(x, y) - ours.At(x, y)), 3) << x << "," << y;
		}
	}
	EXPECT_GT(compared, 1000);

	// A matrix that turns the image by a quarter turn goes through the exact rotation.
	const double turn[9] = {0, -1, 40, 1, 0, 0, 0, 0, 1};
	params->SetMatrix(turn);
	params->SetResultSize(CSize(40, 60));
	int turns = -1;
	bool mirror = true;
	EXPECT_TRUE(CProjectiveTransformationImpl::FindRightAngleRotation(*params, CSize(60, 40), turns, mirror));
	EXPECT_EQ(1, turns);
	EXPECT_FALSE(mirror);
	EXPECT_TRUE(references[1].Bytes == PixelsOf(ApplyProjectiveTransformation(source, params, nullptr)).Bytes);
	const double flip[9] = {-1, 0, 60, 0, 1, 0, 0, 0, 1};
	params->SetMatrix(flip);
	params->SetResultSize(CSize(60, 40));
	EXPECT_TRUE(CProjectiveTransformationImpl::FindRightAngleRotation(*params, CSize(60, 40), turns, mirror));
	EXPECT_TRUE(mirror);
	EXPECT_EQ(0, turns);
	EXPECT_TRUE(references[2].Bytes == PixelsOf(ApplyProjectiveTransformation(source, params, nullptr)).Bytes);
	// Half a pixel off: no shortcut.
	const double half[9] = {1, 0, 0.5, 0, 1, 0, 0, 0, 1};
	params->SetMatrix(half);
	EXPECT_FALSE(CProjectiveTransformationImpl::FindRightAngleRotation(*params, CSize(60, 40), turns, mirror));
	// The default result size is not set.
	CPtr<IProjectiveTransformationParams> defaults =
		ZObj::CreateObject<IProjectiveTransformationParams>("Image.ProjectiveTransformationParams");
	const double shear[9] = {1, 0.2, 0, 0, 1, 0, 0, 0, 1};
	defaults->SetMatrix(shear);
	EXPECT_INTERNAL_ERROR(ApplyProjectiveTransformation(source, defaults, nullptr));
	EXPECT_INTERNAL_ERROR(defaults->SetTolerance(1.0));
	// A bitonal source gives a bitonal result.
	params->SetMatrix(shear);
	params->SetResultSize(CSize(70, 40));
	EXPECT_EQ(CT_BW,
			  ApplyProjectiveTransformation(MakeBitonal(RandomBitonal(60, 40, 5)), params, nullptr)->GetColorType());
}

// Result images come from the image services, which refuse sides above the image size limit.
TEST(GeometricTransformersTest, ResultsAboveTheSizeLimitAreRefused)
{
	const double shear[9] = {1, 0.2, 0, 0, 1, 0, 0, 0, 1};
	const struct {
		int Channels;
		CSize Size;
	} cases[] = {{1, CSize(32513, 2)}, {3, CSize(2, 32513)}, {0, CSize(32513, 2)}};
	for (const auto& c : cases) {
		CPtr<IProjectiveTransformationParams> params =
			ZObj::CreateObject<IProjectiveTransformationParams>("Image.ProjectiveTransformationParams");
		params->SetMatrix(shear);
		params->SetResultSize(c.Size);
		const CPtr<IImage> source =
			c.Channels == 0 ? MakeBitonal(RandomBitonal(8, 4, 7)) : MakeImage(RandomPixels(8, 4, c.Channels, 7));
		EXPECT_CHECK_ERROR("ERR_IMAGE_SIZE_OF_IMAGE_TOO_BIG", ApplyProjectiveTransformation(source, params, nullptr))
			<< c.Channels;
		// The limit itself is allowed.
		const CSize limit(c.Size.cx == 2 ? 2 : 32512, c.Size.cy == 2 ? 2 : 32512);
		params->SetResultSize(limit);
		EXPECT_EQ(limit, ImageSizeOf(ApplyProjectiveTransformation(source, params, nullptr))) << c.Channels;
	}
}
