#pragma once
// The algorithm object ("Image.AlgorithmClass"): the factory name of an image transformer and its parameter
// object, so that a choice of transformer can be passed around, stored in an archive and run later.

#include "ImageApi.h"

#include <ZObj/Object.h>
#include <ZObj/UnicodeString.h>

namespace Image {

class IImage;
class ICompoundCoordinatesConverter;

class IMAGE_API IAlgorithm : public virtual ZObj::IObject {
public:
	virtual ZObj::CUnicodeString GetName() const = 0;
	virtual void SetName(const ZObj::CUnicodeString& name) = 0;
	// A new reference, or null.
	virtual ZObj::CPtr<ZObj::IObject> GetParams() const = 0;
	// Null clears the parameters.
	virtual void SetParams(ZObj::IObject* params) = 0;
	~IAlgorithm() override {}
};

const char* const AlgorithmClassName = "Image.AlgorithmClass";

// A new "Image.AlgorithmClass" object naming the transformer, holding the parameters (may be null).
IMAGE_API ZObj::CPtr<IAlgorithm> CreateAlgorithm(const ZObj::CUnicodeString& transformerName, ZObj::IObject* params);
// Runs the transformer the algorithm names with its parameters; the converter chain may be null. A name that
// creates no transformer is an internal error.
IMAGE_API ZObj::CPtr<IImage> TransformImage(const IImage* image, const IAlgorithm* algorithm,
											ICompoundCoordinatesConverter* converters);

} // namespace Image
