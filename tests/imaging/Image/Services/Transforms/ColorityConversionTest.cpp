#include "TransformsTestTools.h"

#include <Image/Services/Core/Converters/CompoundCoordinatesConverter.h>
#include <Image/TransformParams.h>

using namespace Image;
using namespace ImageModelTest;
using namespace TransformsTest;
using ZObj::CPtr;
using ZObj::CSize;

namespace {

CPtr<IImage> convert(const char* name, const IImage* image, bool inverted, int threshold,
					 ICompoundCoordinatesConverter* converters = nullptr)
{
	CPtr<IColorityConversionParams> params =
		ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams");
	params->SetInverted(inverted);
	params->SetThreshold(static_cast<unsigned char>(threshold));
	return TransformImageByName(name, image, params, converters);
}

int luma(int blue, int green, int red)
{
	return (3735 * blue + 19235 * green + 9798 * red + 16384) >> 15;
}

} // namespace

// Every pair of colour types, pixel by pixel against the luminance formula and the threshold.
TEST(ColorityConversionTest, ConvertsBetweenColourTypes)
{
	const CPixels colour = RandomPixels(23, 7, 3, 1);
	const CPixels gray = RandomPixels(23, 7, 1, 2);
	const CPtr<IImage> colourImage = MakeImage(colour);
	const CPtr<IImage> grayImage = MakeImage(gray);
	const CPtr<IImage> bitonalImage = MakeBitonal(RandomBitonal(23, 7, 3));
	const CPixels bitonal = PixelsOf(bitonalImage);
	for (bool inverted : {false, true}) {
		const CPixels fromColour =
			PixelsOf(convert("Image.ColorityConversionToGrayTransformer", colourImage, inverted, 0));
		const CPixels fromBitonal =
			PixelsOf(convert("Image.ColorityConversionToGrayTransformer", bitonalImage, inverted, 0));
		for (int i = 0; i < 23 * 7; i++) {
			const int l = luma(colour.Bytes[3 * i], colour.Bytes[3 * i + 1], colour.Bytes[3 * i + 2]);
			EXPECT_EQ(inverted ? l : 255 - l, fromColour.Bytes[i]);
			EXPECT_EQ((bitonal.Bytes[i] != 0) != inverted ? 255 : 0, fromBitonal.Bytes[i]);
		}
	}
	for (int threshold : {0, 127, 255}) {
		const CPixels fromGray =
			PixelsOf(convert("Image.ColorityConversionToRLETransformer", grayImage, false, threshold));
		const CPixels fromColour =
			PixelsOf(convert("Image.ColorityConversionToRLETransformer", colourImage, false, threshold));
		for (int i = 0; i < 23 * 7; i++) {
			EXPECT_EQ(gray.Bytes[i] >= threshold ? 1 : 0, fromGray.Bytes[i]);
			const int l = luma(colour.Bytes[3 * i], colour.Bytes[3 * i + 1], colour.Bytes[3 * i + 2]);
			EXPECT_EQ(255 - l >= threshold ? 1 : 0, fromColour.Bytes[i]);
		}
	}
	const CPixels rgbFromGray = PixelsOf(convert("Image.ColorityConversionToRGBTransformer", grayImage, false, 0));
	const CPixels rgbFromBitonal =
		PixelsOf(convert("Image.ColorityConversionToRGBTransformer", bitonalImage, false, 0));
	for (int i = 0; i < 23 * 7; i++) {
		for (int c = 0; c < 3; c++) {
			EXPECT_EQ(255 - gray.Bytes[i], rgbFromGray.Bytes[3 * i + c]);
			EXPECT_EQ(bitonal.Bytes[i] != 0 ? 0 : 255, rgbFromBitonal.Bytes[3 * i + c]);
		}
	}
	// The image's own colour type: the image itself, and still the identity in the chain.
	CPtr<CCompoundCoordinatesConverter> chain(new CCompoundCoordinatesConverter());
	EXPECT_EQ(grayImage.Ptr(), convert("Image.ColorityConversionToGrayTransformer", grayImage, false, 0, chain).Ptr());
	EXPECT_EQ(1, chain->GetConverterCount());
	EXPECT_EQ(colourImage.Ptr(), convert("Image.ColorityConversionToRGBTransformer", colourImage, false, 0).Ptr());
	EXPECT_EQ(bitonalImage.Ptr(), convert("Image.ColorityConversionToRLETransformer", bitonalImage, false, 0).Ptr());
	EXPECT_EQ(0, luma(0, 0, 1));
	EXPECT_EQ(1, luma(0, 1, 1));
	// Stored forms: version 1 with the threshold and the flag; version 0 with a legacy value up to 2.
	CPtr<IColorityConversionParams> params =
		ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams");
	EXPECT_EQ(CBytes().Small(1).Byte(127).Byte(0).Data, Store([&](ZObj::CArchive& a) { params->Serialize(a); }));
	Load(CBytes().Small(0).Small(2).Byte(90).Byte(1).Data, [&](ZObj::CArchive& a) { params->Serialize(a); });
	EXPECT_EQ(90, params->GetThreshold());
	EXPECT_TRUE(params->IsInverted());
	EXPECT_CHECK_ERROR("ERR_BAD_ARCHIVE", Load(CBytes().Small(0).Small(3).Byte(90).Byte(1).Data,
											   [&](ZObj::CArchive& a) { params->Serialize(a); }));
	EXPECT_INTERNAL_ERROR(
		TransformImageByName("Image.ColorityConversionToGrayTransformer", grayImage, nullptr, nullptr));
}
