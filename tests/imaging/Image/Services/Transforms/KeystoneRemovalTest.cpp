#include "TransformsTestTools.h"

#include <Image/DistortionRemover.h>
#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/Services/Transforms/src/KeystoneFixer.h>
#include <Image/TransformParams.h>

#include <limits>

using namespace Image;
using namespace ImageModelTest;
using namespace TransformsTest;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CSize;

namespace {

CPtr<IPerspectiveRemovalParams> quadrangle(const CPoint& tl, const CPoint& tr, const CPoint& bl, const CPoint& br)
{
	CPtr<IPerspectiveRemovalParams> params =
		ZObj::CreateObject<IPerspectiveRemovalParams>("Image.PerspectiveRemovalParams");
	params->SetTopLeft(tl);
	params->SetTopRight(tr);
	params->SetBottomLeft(bl);
	params->SetBottomRight(br);
	params->SetMethod(1);
	return params;
}

} // namespace

// Method 1 gives what the distortion remover gives for the same corners, size and fill, and its
// converter lands in the chain.
TEST(PerspectiveRemovalTest, RemoverMethodStraightensTheQuadrangle)
{
	const CPixels source = RandomPixels(120, 90, 1, 4, true);
	const CPtr<IImage> image = MakeImage(source);
	CPtr<IPerspectiveRemovalParams> params = quadrangle(CPoint(10, 8), CPoint(105, 14), CPoint(6, 80), CPoint(110, 85));
	params->SetResultSize(CSize(80, 60));
	EXPECT_TRUE(params->IsConvex());
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
	const CPtr<IImage> result = TransformImageByName("Image.PerspectiveRemovalTransformer", image, params, chain);

	CPtr<IRemovePerspectiveDistortion> remover =
		ZObj::CreateObject<IRemovePerspectiveDistortion>("Image.RemovePerspectiveDistortion");
	remover->SetCorner0(CPoint(10, 8));
	remover->SetCorner1(CPoint(105, 14));
	remover->SetCorner2(CPoint(110, 85));
	remover->SetCorner3(CPoint(6, 80));
	remover->SetTargetSize(80, 60);
	remover->SetBackgroundColor(255, 255, 255);
	EXPECT_EQ(PixelsOf(result).Bytes, PixelsOf(remover->Apply(image, nullptr)).Bytes);
	EXPECT_EQ(ImageSizeOf(result), CSize(80, 60));
	ASSERT_EQ(chain->GetConverterCount(), 1);
	EXPECT_EQ(chain->GetTargetSize(), CSize(80, 60));
	const CPtr<IImageTransformer> transformer =
		ZObj::CreateObject<IImageTransformer>("Image.PerspectiveRemovalTransformer");
	EXPECT_EQ(transformer->CreateCoordinatesConverter(CSize(120, 90), params)->GetTargetSize(), CSize(80, 60));
	CSize size;
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { transformer->GetResultSize(CSize(120, 90), params, size); }));
}

TEST(PerspectiveRemovalTest, RefusesBadQuadranglesAndKeepsItsFields)
{
	const CPtr<IImage> image = MakeImage(RandomPixels(50, 50, 1, 1));
	// Cyclic order stored into the slots crosses itself; counter-clockwise is not convex either.
	const CPtr<IPerspectiveRemovalParams> crossed =
		quadrangle(CPoint(5, 5), CPoint(40, 5), CPoint(40, 40), CPoint(5, 40));
	EXPECT_FALSE(crossed->IsConvex());
	EXPECT_EQ("internal", ImageModelTest::Raised([&] {
				  TransformImageByName("Image.PerspectiveRemovalTransformer", image, crossed, nullptr);
			  }));
	EXPECT_FALSE(quadrangle(CPoint(40, 5), CPoint(5, 5), CPoint(40, 40), CPoint(5, 40))->IsConvex());
	// Corners at the ends of the 32-bit range: the cross products of their sides need more than 64 bits.
	const int low = std::numeric_limits<int>::min();
	const int high = std::numeric_limits<int>::max();
	EXPECT_TRUE(quadrangle(CPoint(low, low), CPoint(high, low), CPoint(low, high), CPoint(high, high))->IsConvex());
	EXPECT_FALSE(quadrangle(CPoint(high, low), CPoint(low, low), CPoint(high, high), CPoint(low, high))->IsConvex());
	CPtr<IPerspectiveRemovalParams> params = quadrangle(CPoint(5, 5), CPoint(40, 5), CPoint(5, 40), CPoint(40, 40));
	params->SetMethod(2);
	EXPECT_EQ("internal", ImageModelTest::Raised([&] {
				  TransformImageByName("Image.PerspectiveRemovalTransformer", image, params, nullptr);
			  }));
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { params->SetAspectRatio(0); }));
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { params->SetAspectRatio(std::nan("")); }));

	// Defaults: white fill whose packed value asks for the image's own background; version 4 round trip.
	EXPECT_EQ(params->GetBackground().Packed, 0xFFFFFFFFu);
	EXPECT_EQ(params->GetBackground().Gray, 0);
	params->SetAspectRatio(1.5);
	params->SetResultSize(CSize(30, 20));
	params->SetQuadrangleInPlace(true);
	params->SetBackground(CColor::FromPacked(0x00336699));
	const std::vector<ZObj::uint8> bytes = Store([&](ZObj::CArchive& archive) { params->Serialize(archive); });
	CPtr<IPerspectiveRemovalParams> loaded =
		ZObj::CreateObject<IPerspectiveRemovalParams>("Image.PerspectiveRemovalParams");
	Load(bytes, [&](ZObj::CArchive& archive) { loaded->Serialize(archive); });
	EXPECT_EQ(loaded->GetBottomLeft(), CPoint(5, 40));
	EXPECT_EQ(loaded->GetAspectRatio(), 1.5);
	EXPECT_EQ(loaded->GetMethod(), 2);
	EXPECT_EQ(loaded->GetResultSize(), CSize(30, 20));
	EXPECT_TRUE(loaded->IsQuadrangleInPlace());
	EXPECT_EQ(loaded->GetBackground().Red, 0x99);
}

// The fixer maps the corners onto the target's corners and back; a rectangle quadrangle is the identity
// inside (the last column and line take the fill, having no right or lower neighbour); the warp samples
// where the converter says.
TEST(PerspectiveRemovalTest, FixerMapsAndWarps)
{
	const CPixels source = RandomPixels(90, 70, 1, 6, true);
	const CPtr<IImage> image = MakeImage(source);
	const CPoint square[4] = {CPoint(0, 0), CPoint(90, 0), CPoint(0, 70), CPoint(90, 70)};
	const CPerspectiveFixer identity(CSize(90, 70), CSize(90, 70), square);
	CColor fill;
	fill.Gray = 7;
	const CPixels same = PixelsOf(identity.Warp(image, fill));
	for (int y = 0; y < 70; y++) {
		for (int x = 0; x < 90; x++) {
			ASSERT_EQ(same.At(x, y), x == 89 || y == 69 ? 7 : source.At(x, y)) << x << "," << y;
		}
	}

	const CPoint corners[4] = {CPoint(12, 9), CPoint(80, 4), CPoint(3, 66), CPoint(85, 60)};
	const CPerspectiveFixer fixer(CSize(90, 70), CSize(60, 50), corners);
	ASSERT_TRUE(fixer.IsValid());
	const CFPoint targets[4] = {CFPoint(0, 0), CFPoint(60, 0), CFPoint(0, 50), CFPoint(60, 50)};
	for (int i = 0; i < 4; i++) {
		CFPoint p(corners[i].x, corners[i].y);
		fixer.MapFPointForward(p, false);
		EXPECT_NEAR(p.x, targets[i].x, 1e-6);
		EXPECT_NEAR(p.y, targets[i].y, 1e-6);
		fixer.MapFPointBackward(p, false);
		EXPECT_NEAR(p.x, corners[i].x, 1e-6);
		EXPECT_NEAR(p.y, corners[i].y, 1e-6);
	}
	const CPixels warped = PixelsOf(fixer.Warp(image, fill));
	ASSERT_EQ(CSize(warped.Width, warped.Height), CSize(60, 50));
	for (int y = 0; y < 50; y += 7) {
		for (int x = 0; x < 60; x += 7) {
			CFPoint p(x, y);
			fixer.MapFPointBackward(p, false);
			const int sx = static_cast<int>(p.x + 0.5);
			const int sy = static_cast<int>(p.y + 0.5);
			EXPECT_NEAR(warped.At(x, y), source.At(sx, sy), 6) << x << "," << y;
		}
	}
	ZObj::CRect rect(30, 30, 50, 40);
	fixer.MapRectForward(rect, true);
	EXPECT_FALSE(rect.IsEmpty());
	EXPECT_GE(rect.left, 0);
	EXPECT_LE(rect.right, 60);

	// Degenerate: the identity of the source, and the warp gives the source itself.
	const CPoint line[4] = {CPoint(0, 0), CPoint(10, 0), CPoint(20, 0), CPoint(30, 0)};
	const CPerspectiveFixer flat(CSize(90, 70), CSize(60, 50), line);
	EXPECT_FALSE(flat.IsValid());
	EXPECT_EQ(flat.GetTargetSize(), CSize(90, 70));
	EXPECT_EQ(flat.Warp(image, fill).Ptr(), image.Ptr());
	EXPECT_EQ("internal", Raised([&] { fixer.Warp(MakeImage(RandomPixels(10, 10, 1, 1)), fill); }));

	// Archive round trip; a fixer of no size is refused.
	const std::vector<ZObj::uint8> bytes =
		Store([&](ZObj::CArchive& archive) { const_cast<CPerspectiveFixer&>(fixer).Serialize(archive); });
	CPerspectiveFixer loaded;
	Load(bytes, [&](ZObj::CArchive& archive) { loaded.Serialize(archive); });
	CFPoint p(40, 30);
	CFPoint q(40, 30);
	loaded.MapFPointForward(p, false);
	fixer.MapFPointForward(q, false);
	EXPECT_EQ(p.x, q.x);
	EXPECT_EQ(p.y, q.y);
	CPerspectiveFixer empty;
	EXPECT_EQ("ERR_BAD_ARCHIVE_VERSION",
			  Raised([&] { Store([&](ZObj::CArchive& archive) { empty.Serialize(archive); }); }));
}

// Method 0 on a small square quadrangle that is not in place: scaled to the image and centred, it covers
// the whole image, and the fixer lands in the chain.
TEST(PerspectiveRemovalTest, FixerMethodRescalesTheQuadrangle)
{
	const CPixels source = RandomPixels(100, 100, 3, 2, true);
	CPtr<IPerspectiveRemovalParams> params = quadrangle(CPoint(10, 10), CPoint(20, 10), CPoint(10, 20), CPoint(20, 20));
	params->SetMethod(0);
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
	const CPixels result =
		PixelsOf(TransformImageByName("Image.PerspectiveRemovalTransformer", MakeImage(source), params, chain));
	ASSERT_EQ(CSize(result.Width, result.Height), CSize(100, 100));
	for (int y = 0; y < 99; y++) {
		for (int x = 0; x < 99; x++) {
			for (int c = 0; c < 3; c++) {
				ASSERT_EQ(result.At(x, y, c), source.At(x, y, c)) << x << "," << y;
			}
		}
	}
	ASSERT_EQ(chain->GetConverterCount(), 1);
	EXPECT_NE(dynamic_cast<CPerspectiveFixer*>(chain->GetConverter(0).Ptr()), nullptr);
}

// A bitonal source with the default background is filled with its own background (black when black pixels
// are more than half of it); an explicit background is used as it is.
TEST(PerspectiveRemovalTest, BitonalSourcesFillWithTheirOwnBackground)
{
	const struct {
		int BlackRows; // of 20
		bool Explicit;
		ZObj::uint32 Packed;
		int Corner; // 1 black
	} cases[] = {{20, false, 0, 1},			{11, false, 0, 1}, {10, false, 0, 0},
				 {20, true, 0x00FFFFFF, 0}, {0, true, 0, 1},   {0, false, 0, 0}};
	for (const auto& c : cases) {
		CPixels pixels = RandomBitonal(20, 20, 1);
		for (int y = 0; y < 20; y++) {
			for (int x = 0; x < 20; x++) {
				pixels.Bytes[static_cast<std::size_t>(y) * 20 + x] = y < c.BlackRows ? 1 : 0;
			}
		}
		// The quadrangle reaches five pixels beyond every side of the image.
		CPtr<IPerspectiveRemovalParams> params =
			quadrangle(CPoint(-5, -5), CPoint(25, -5), CPoint(-5, 25), CPoint(25, 25));
		params->SetResultSize(CSize(30, 30));
		if (c.Explicit) {
			params->SetBackground(CColor::FromPacked(c.Packed));
		}
		const CPixels result =
			PixelsOf(TransformImageByName("Image.PerspectiveRemovalTransformer", MakeBitonal(pixels), params, nullptr));
		EXPECT_EQ(c.Corner, result.At(0, 0)) << c.BlackRows << " " << c.Explicit;
		EXPECT_EQ(c.Corner, result.At(29, 29)) << c.BlackRows << " " << c.Explicit;
	}
}
