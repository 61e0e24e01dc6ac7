#include "RotationalImageTransformer.h"

#include "RleSmallAnglesRotator.h"
#include "RotationFetchers.h"

#include <Image/Services/Core/Converters/RegionRotator.h>
#include <Image/Services/Core/Converters/RotateCoordinatesConverter.h>

#include <ZObj/Archive.h>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;
using ZObj::int64;

namespace {

// Gray pixels at or above this are black when a bitonal image comes back from its gray rotation.
const int BitonalThreshold = 127;
// Bitonal images keep their runs up to this angle (degrees, either sign).
const int SmallAngleLimit = 20;

template <class TTraits, class TFetcher> CPtr<IImage> cached(TFetcher* fetcher);

template <> CPtr<IImage> cached<CGrayRotationTraits>(IGrayImageFetcher* fetcher)
{
	CPtr<IGrayImageFetcher> hold(fetcher);
	return CachedGrayImage(dynamic_cast<CStripFetcherBase*>(fetcher)->GetTargetImageInfo(), fetcher);
}

template <> CPtr<IImage> cached<CRGBRotationTraits>(IRGBImageFetcher* fetcher)
{
	CPtr<IRGBImageFetcher> hold(fetcher);
	return CachedRGBImage(dynamic_cast<CStripFetcherBase*>(fetcher)->GetTargetImageInfo(), fetcher);
}

template <class TTraits> CPtr<IImage> quarterTurn(const IImage* image, bool clockwise)
{
	return cached<TTraits>(static_cast<typename TTraits::TFetcher*>(new CRotate90Degrees<TTraits>(image, clockwise)));
}

template <class TTraits> CPtr<IImage> halfTurn(const IImage* image)
{
	return cached<TTraits>(static_cast<typename TTraits::TFetcher*>(new CRotate180Degrees<TTraits>(image)));
}

template <class TTraits>
CPtr<IImage> freeRotation(const IImage* image, const ZObj::rational& angle, bool preserve, bool sharp,
						  const typename TTraits::TPixel& fill)
{
	return cached<TTraits>(
		static_cast<typename TTraits::TFetcher*>(new CRotateImpl<TTraits>(image, angle, preserve, sharp, fill)));
}

CPtr<IImage> rotateQuarter(const IImage* image, bool clockwise)
{
	switch (image->GetColorType()) {
	case CT_BW:
		// Transposed and mirrored on the runs, never expanded to pixels.
		return MirrorImage(TransposeBitonalImage(image, nullptr), clockwise ? MT_Horizontal : MT_Vertical, nullptr);
	case CT_Gray:
		return quarterTurn<CGrayRotationTraits>(image, clockwise);
	case CT_RGB:
		return quarterTurn<CRGBRotationTraits>(image, clockwise);
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
}

CPtr<IImage> rotateHalf(const IImage* image)
{
	switch (image->GetColorType()) {
	case CT_BW: {
		CPtr<CRotate180DegreesRLE> fetcher(new CRotate180DegreesRLE(image));
		return CachedRLEImage(fetcher->GetTargetImageInfo(), fetcher);
	}
	case CT_Gray:
		return halfTurn<CGrayRotationTraits>(image);
	case CT_RGB:
		return halfTurn<CRGBRotationTraits>(image);
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
}

CPtr<IImage> rotateFree(const IImage* image, const IImageRotationParams& params)
{
	const ZObj::rational angle = params.GetAngle();
	const CImageColor background = params.GetBackgroundColor();
	switch (image->GetColorType()) {
	case CT_Gray:
		return freeRotation<CGrayRotationTraits>(image, angle, params.GetPreserveBackgroundPixels(),
												 params.GetSharpImageBorder(), background.Gray);
	case CT_RGB:
		return freeRotation<CRGBRotationTraits>(image, angle, params.GetPreserveBackgroundPixels(),
												params.GetSharpImageBorder(), background.Pixel());
	case CT_BW: {
		if (IsSmallRotationAngle(angle) && !params.GetRotateBitonalThroughGray()) {
			const CPtr<CRLESmallAnglesRotator> rotator(new CRLESmallAnglesRotator(image, angle));
			rotator->SetFillOutsideBlack(background.IsLight == 0);
			return CachedRLEImage(rotator->GetTargetImageInfo(), rotator);
		}
		CPtr<IImage> gray =
			freeRotation<CGrayRotationTraits>(ConvertToGray(image), angle, false, false, background.Gray);
		return ConvertImageToBitonal(gray, BitonalThreshold);
	}
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
}

} // namespace

ZObj::rational ReduceRotationAngle(const ZObj::rational& angle)
{
	return CRotateCoordinatesConverter::NormalizeAngle(angle.Numerator(), angle.Denominator());
}

bool IsSmallRotationAngle(const ZObj::rational& angle)
{
	const int64 a = angle.Numerator() < 0 ? -static_cast<int64>(angle.Numerator()) : angle.Numerator();
	const int64 d = angle.Denominator();
	const int64 q = a / d;
	const int64 r = a - (q / 360) * 360 * d;
	return r >= 0 && r <= SmallAngleLimit * d;
}

void CImageRotationParams::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(0);
	archive.Serialize(angle);
	SerializeImageColor(archive, background);
	for (bool* flag : {&preserveBackgroundPixels, &sharpImageBorder, &rotateBitonalThroughGray}) {
		if (archive.IsLoading()) {
			*flag = archive.ReadBool();
		} else {
			archive.WriteBool(*flag);
		}
	}
}

CPtr<IImage> CRotationalImageTransformer::Transform(const IImage* image, const ZObj::IObject* params,
													ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	const IImageRotationParams* rotation = CastParams<IImageRotationParams>(params, __FILE__, __LINE__);
	CPtr<IImage> result;
	switch (CRotateCoordinatesConverter::QuarterTurn(ReduceRotationAngle(rotation->GetAngle()))) {
	case 0:
		result = const_cast<IImage*>(image);
		break;
	case 90:
		result = rotateQuarter(image, true);
		break;
	case 270:
		result = rotateQuarter(image, false);
		break;
	case 180:
		result = rotateHalf(image);
		break;
	default:
		result = rotateFree(image, *rotation);
		break;
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CRotationalImageTransformer::CreateCoordinatesConverter(const CSize& sourceSize,
																					const ZObj::IObject* params) const
{
	const IImageRotationParams* rotation = CastParams<IImageRotationParams>(params, __FILE__, __LINE__);
	CSize targetSize;
	GetResultSize(sourceSize, params, targetSize);
	return CPtr<ICoordinatesConverter>(new CRotateCoordinatesConverter(
		sourceSize, targetSize, rotation->GetAngle().Numerator(), rotation->GetAngle().Denominator()));
}

bool CRotationalImageTransformer::GetResultSize(const CSize& sourceSize, const ZObj::IObject* params,
												CSize& resultSize) const
{
	const IImageRotationParams* rotation = CastParams<IImageRotationParams>(params, __FILE__, __LINE__);
	switch (CRotateCoordinatesConverter::QuarterTurn(ReduceRotationAngle(rotation->GetAngle()))) {
	case 0:
	case 180:
		resultSize = sourceSize;
		break;
	case 90:
	case 270:
		resultSize = CSize(sourceSize.cy, sourceSize.cx);
		break;
	default:
		resultSize = GetRotatedImageSize(sourceSize, rotation->GetAngle());
		break;
	}
	return true;
}

CPtr<IImage> RotateImage(const IImage* image, const ZObj::rational& angle, const CImageColor* background,
						 ICompoundCoordinatesConverter* converters)
{
	CPtr<IImageRotationParams> params = ZObj::CreateObject<IImageRotationParams>("Image.RotationParams");
	params->SetAngle(angle);
	params->SetBackgroundColor(background != nullptr ? *background : CImageColor::White());
	return TransformImageByName("Image.RotationalImageTransformer", image, params, converters);
}

namespace {

const ZObj::CSerializableClassRegistration<CImageRotationParams> paramsRegistration("Image.RotationParams");
const ZObj::CClassRegistration<CRotationalImageTransformer> transformerRegistration("Image.RotationalImageTransformer");

} // namespace

} // namespace Image
