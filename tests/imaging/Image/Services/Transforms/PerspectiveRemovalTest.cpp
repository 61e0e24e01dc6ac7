#include "TransformsTestTools.h"

#include <Image/DistortionRemover.h>
#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/TransformParams.h>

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
	const CPtr<IPerspectiveRemovalParams> crossed = quadrangle(CPoint(5, 5), CPoint(40, 5), CPoint(40, 40), CPoint(5, 40));
	EXPECT_FALSE(crossed->IsConvex());
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { TransformImageByName("Image.PerspectiveRemovalTransformer", image, crossed, nullptr); }));
	EXPECT_FALSE(quadrangle(CPoint(40, 5), CPoint(5, 5), CPoint(40, 40), CPoint(5, 40))->IsConvex());
	CPtr<IPerspectiveRemovalParams> params = quadrangle(CPoint(5, 5), CPoint(40, 5), CPoint(5, 40), CPoint(40, 40));
	params->SetMethod(2);
	EXPECT_EQ("internal", ImageModelTest::Raised([&] { TransformImageByName("Image.PerspectiveRemovalTransformer", image, params, nullptr); }));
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
