#pragma once
// Rows and columns exchanged: result pixel (x, y) is source pixel (y, x). The bitonal transposer works on
// the runs without expanding them; the general one takes every colour type.

#include "TransformTools.h"

namespace Image {

class CBWImageTransposingTransformer : public IImageTransformer {
public:
	// A source that is not bitonal comes back as it is, with the identity converter.
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	// A left-right mirror followed by a rotation by -90 degrees.
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;

	// Fills the result (height = source width) from the source's runs.
	static void TransposeRuns(IRLEImageReader* reader, IRLEImageWriter* writer, int width, int height);
};

class CTranspositionImageTransformer : public IImageTransformer {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

// The pixels of a gray or colour image transposed into a buffer of height x width pixels, in tiles so that
// both the reads and the writes stay in cache.
template <class TPixel, class TReader> void TransposePixels(IImage* source, int width, int height, TPixel* output);

} // namespace Image
