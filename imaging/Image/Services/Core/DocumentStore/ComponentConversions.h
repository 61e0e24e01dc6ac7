#pragma once
// Shortcuts that run a registered transformer by its name: each creates its parameter object (when it has
// one), sets the listed values and hands source, parameters and converter to TransformImageByName. The source
// is left alone; a non-null compound converter gets the transformer's converter appended. Parameter objects
// or transformers that cannot be created are internal errors; what a transformer rejects passes through.
// Mirroring is MirrorImage of TransformParams.h, the same kind of shortcut.

#include <Image/CoordinatesConverter.h>
#include <Image/Image.h>

namespace Image {

class IBinarizationParams;
class IImageRotationParams;

// "Image.ColorityConversionToRLETransformer": black where the darkness reaches the threshold.
ZObj::CPtr<IImage> ConvertImageToBitonal(const IImage* image, unsigned char threshold,
										 ICompoundCoordinatesConverter* converters);
// "Image.FastBinarizer".
ZObj::CPtr<IImage> BinarizeImageFast(const IImage* image, ICompoundCoordinatesConverter* converters);
// "Image.MainBinarizer" with the caller's parameters (may be null).
ZObj::CPtr<IImage> BinarizeImageMain(const IImage* image, const IBinarizationParams* params,
									 ICompoundCoordinatesConverter* converters);
// "Image.StretchTwiceTransformer": twice the width and twice the height.
ZObj::CPtr<IImage> StretchImageTwice(const IImage* image, ICompoundCoordinatesConverter* converters);
// "Image.StretchTransformer" to the size and resolutions; method 0 interpolates, 1 takes the nearest pixel.
ZObj::CPtr<IImage> StretchImage(const IImage* image, const ZObj::CSize& size, int xResolution, int yResolution,
								int method, ICompoundCoordinatesConverter* converters);
// "Image.RotationalImageTransformer" with the caller's parameters (may be null).
ZObj::CPtr<IImage> RotateImageWithParams(const IImage* image, const IImageRotationParams* params,
										 ICompoundCoordinatesConverter* converters);

} // namespace Image
