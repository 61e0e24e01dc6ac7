#include "ComponentConversions.h"

#include <Image/ImageTransformer.h>
#include <Image/Services/Core/Binarization/BinarizationParams.h>
#include <Image/TransformParams.h>

namespace Image {

using ZObj::CPtr;

CPtr<IImage> ConvertImageToBitonal(const IImage* image, unsigned char threshold,
								   ICompoundCoordinatesConverter* converters)
{
	const CPtr<IColorityConversionParams> params =
		ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams");
	params->SetThreshold(threshold);
	return TransformImageByName("Image.ColorityConversionToRLETransformer", image, params, converters);
}

CPtr<IImage> BinarizeImageFast(const IImage* image, ICompoundCoordinatesConverter* converters)
{
	return TransformImageByName("Image.FastBinarizer", image, nullptr, converters);
}

CPtr<IImage> BinarizeImageMain(const IImage* image, const IBinarizationParams* params,
							   ICompoundCoordinatesConverter* converters)
{
	return TransformImageByName("Image.MainBinarizer", image, params, converters);
}

CPtr<IImage> StretchImageTwice(const IImage* image, ICompoundCoordinatesConverter* converters)
{
	return TransformImageByName("Image.StretchTwiceTransformer", image, nullptr, converters);
}

CPtr<IImage> StretchImage(const IImage* image, const ZObj::CSize& size, int xResolution, int yResolution, int method,
						  ICompoundCoordinatesConverter* converters)
{
	const CPtr<IStretchParams> params = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
	params->SetSize(size, xResolution, yResolution);
	params->SetStretchMethod(method);
	return TransformImageByName("Image.StretchTransformer", image, params, converters);
}

CPtr<IImage> RotateImageWithParams(const IImage* image, const IImageRotationParams* params,
								   ICompoundCoordinatesConverter* converters)
{
	return TransformImageByName("Image.RotationalImageTransformer", image, params, converters);
}

} // namespace Image
