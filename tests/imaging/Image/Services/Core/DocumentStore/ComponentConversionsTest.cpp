#include "DocumentStoreTestTools.h"

#include <Image/ImageTransformer.h>
#include <Image/Services/Core/DocumentStore/ComponentConversions.h>
#include <Image/TransformParams.h>

using DocumentStoreTest::Pixels;
using ZObj::CPtr;

namespace {

ZObj::CSize size(const Image::IImage& image)
{
	CPtr<Image::IImageInfo> info = image.GetImageInfo();
	return ZObj::CSize(info->GetWidth(), info->GetHeight());
}

CPtr<Image::ICompoundCoordinatesConverter> compound()
{
	return ZObj::CreateObject<Image::ICompoundCoordinatesConverter>("Image.CompoundCoordinatesConverter");
}

} // namespace

TEST(ComponentConversions, BitonalShortcutEqualsTheTransformerWithFreshParameters)
{
	CPtr<Image::IImage> gray = DocumentStoreTest::MakeGrayImage(23, 17, 300);
	CPtr<Image::IColorityConversionParams> fresh =
		ZObj::CreateObject<Image::IColorityConversionParams>("Image.ColorityConversionParams");
	const CPtr<Image::IImage> byName =
		Image::TransformImageByName("Image.ColorityConversionToRLETransformer", gray, fresh, nullptr);
	EXPECT_EQ(Pixels(*byName), Pixels(*Image::ConvertImageToBitonal(gray, 127, nullptr)));
	// Another threshold gives another page.
	EXPECT_NE(Pixels(*byName), Pixels(*Image::ConvertImageToBitonal(gray, 30, nullptr)));
	EXPECT_EQ(Image::CT_BW, Image::BinarizeImageFast(gray, nullptr)->GetColorType());
}

TEST(ComponentConversions, EachShortcutAppendsOneConverter)
{
	CPtr<Image::IImage> gray = DocumentStoreTest::MakeGrayImage(8, 6, 100);
	CPtr<Image::ICompoundCoordinatesConverter> converters = compound();
	CPtr<Image::IImage> stretched = Image::StretchImage(gray, ZObj::CSize(16, 12), 200, 200, 0, converters);
	EXPECT_EQ(ZObj::CSize(16, 12), size(*stretched));
	EXPECT_EQ(200, stretched->GetImageInfo()->GetHorizontalResolution());
	EXPECT_EQ(ZObj::CSize(16, 12), converters->GetTargetSize());
	CPtr<Image::IImageRotationParams> quarter = ZObj::CreateObject<Image::IImageRotationParams>("Image.RotationParams");
	quarter->SetAngle(ZObj::rational(90, 1));
	CPtr<Image::IImage> turned = Image::RotateImageWithParams(stretched, quarter, converters);
	EXPECT_EQ(ZObj::CSize(12, 16), size(*turned));
	EXPECT_EQ(ZObj::CSize(12, 16), converters->GetTargetSize());
	// The source's corner pixel lands where both steps put it.
	ZObj::CPoint corner(1, 1);
	converters->MapPointForward(corner, false);
	EXPECT_EQ(ZObj::CPoint(12 - 1 - 2, 2), corner);
	// Null converters are allowed.
	EXPECT_EQ(ZObj::CSize(12, 16), size(*Image::RotateImageWithParams(stretched, quarter, nullptr)));
}

TEST(ComponentConversions, ShortcutsToOutsideTransformersNeedThemRegistered)
{
	CPtr<Image::IImage> gray = DocumentStoreTest::MakeGrayImage(4, 4, 100);
	if (!ZObj::IsRegisteredClassName("Image.StretchTwiceTransformer")) {
		EXPECT_INTERNAL_ERROR(Image::StretchImageTwice(gray, nullptr));
	}
}
