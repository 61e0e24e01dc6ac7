#include "ColorityConversion.h"

#include <Image/Libraries/ImageIO/ConvertImageFormat.h>

#include <ZObj/Archive.h>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

// Version-0 archives carry a legacy value ahead of the threshold.
const int LegacyValueLimit = 2;

} // namespace

void CColorityConversionParams::Serialize(ZObj::CArchive& archive)
{
	const int version = archive.SerializeVersion(1);
	if (archive.IsLoading() && version == 0) {
		const int legacy = archive.ReadSmallValue();
		if (legacy < 0 || legacy > LegacyValueLimit) {
			archive.ThrowBadArchive();
		}
	}
	archive.Serialize(threshold);
	if (archive.IsLoading()) {
		inverted = archive.ReadBool();
	} else {
		archive.WriteBool(inverted);
	}
}

CPtr<ICoordinatesConverter> CColorityConverter::CreateCoordinatesConverter(const CSize& sourceSize,
																		   const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
}

bool CColorityConverter::GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

CPtr<IImage> InvertImage(const IImage* image)
{
	CPtr<IInversionParams> params = ZObj::CreateObject<IInversionParams>("Image.InversionParams");
	return TransformImageByName("Image.InversionTransformer", image, params, nullptr);
}

CPtr<IImage> CColorityConverterToGray::Transform(const IImage* image, const ZObj::IObject* params,
												 ICompoundCoordinatesConverter* converters) const
{
	const bool inverted = CastParams<IColorityConversionParams>(params, __FILE__, __LINE__)->IsInverted();
	CheckImageArgument(image, __FILE__, __LINE__);
	IImage* source = const_cast<IImage*>(image);
	CPtr<IImage> result;
	switch (image->GetColorType()) {
	case CT_RGB: {
		// Darkness, 255 - luminance; inverted, the luminance itself.
		CPtr<CConvertRGBToGrayImpl> fetcher(new CConvertRGBToGrayImpl(source));
		result = CachedGrayImage(fetcher->GetResultInfo(), fetcher);
		break;
	}
	case CT_Gray:
		result = source;
		break;
	case CT_BW: {
		CPtr<CConvertRLEToGrayImpl> fetcher(new CConvertRLEToGrayImpl(source));
		result = CachedGrayImage(fetcher->GetResultInfo(), fetcher);
		break;
	}
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
	if (inverted) {
		result = InvertImage(result);
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<IImage> CColorityConverterToRGB::Transform(const IImage* image, const ZObj::IObject* params,
												ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	IImage* source = const_cast<IImage*>(image);
	CPtr<IImage> result;
	switch (image->GetColorType()) {
	case CT_RGB:
		result = source;
		break;
	case CT_Gray: {
		CPtr<CConvertGrayToRGBImpl> fetcher(new CConvertGrayToRGBImpl(source));
		result = CachedRGBImage(fetcher->GetResultInfo(), fetcher);
		break;
	}
	case CT_BW: {
		CPtr<CConvertRLEToRGBImpl> fetcher(new CConvertRLEToRGBImpl(source));
		result = CachedRGBImage(fetcher->GetResultInfo(), fetcher);
		break;
	}
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<IImage> CColorityConverterToRLE::Transform(const IImage* image, const ZObj::IObject* params,
												ICompoundCoordinatesConverter* converters) const
{
	const int threshold = CastParams<IColorityConversionParams>(params, __FILE__, __LINE__)->GetThreshold();
	CheckImageArgument(image, __FILE__, __LINE__);
	if (image->GetColorType() != CT_BW && image->GetColorType() != CT_Gray && image->GetColorType() != CT_RGB) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
	CPtr<IImage> result = ConvertImageToBitonal(image, threshold);
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

namespace {

const ZObj::CSerializableClassRegistration<CColorityConversionParams>
	paramsRegistration("Image.ColorityConversionParams");
const ZObj::CClassRegistration<CColorityConverterToGray> grayRegistration("Image.ColorityConversionToGrayTransformer");
const ZObj::CClassRegistration<CColorityConverterToRGB> rgbRegistration("Image.ColorityConversionToRGBTransformer");
const ZObj::CClassRegistration<CColorityConverterToRLE> rleRegistration("Image.ColorityConversionToRLETransformer");

} // namespace

} // namespace Image
