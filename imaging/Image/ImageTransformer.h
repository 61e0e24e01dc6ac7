#pragma once
// Image transformers turn one image into another. Each is created by its factory name
// ("Image.MirrorTransformer") with a companion parameters object ("Image.MirrorParams"); the caller fills
// the parameters and calls Transform. The source image is never changed: the result is the source itself
// when nothing changes, or a new image. When a chain of converters is given, the transformer appends the
// converter of its own operation (source to result) after the result is built.

#include "CoordinatesConverter.h"
#include <Image/ImageColor.h>

namespace Image {

class IMAGE_API IImageTransformer : public virtual ZObj::IObject {
public:
	// `params` may be null only for transformers that need none; parameters of another transformer are an
	// internal error. `converters` may be null.
	virtual ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
										 ICompoundCoordinatesConverter* converters) const = 0;
	// From source to result coordinates for a source of this size.
	virtual ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																		 const ZObj::IObject* params) const = 0;
	// The size Transform gives for a source of this size; true.
	virtual bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
							   ZObj::CSize& resultSize) const = 0;
	~IImageTransformer() override {}
};

// A transformer that also changes the resolution of its result.
class IMAGE_API IImageTransformerResolution : public IImageTransformer {
public:
	virtual int GetResultResolution(int resolution) const = 0;
};

// Creates the transformer by name and applies it.
IMAGE_API ZObj::CPtr<IImage> TransformImageByName(const char* transformerName, const IImage* image,
												  const ZObj::IObject* params,
												  ICompoundCoordinatesConverter* converters);

} // namespace Image
