#pragma once
// Morphology of the black pixels of bitonal images on their runs: erosion and dilation along lines,
// columns (through transposition), squares and crosses, and their openings and closings.

#include "TransformTools.h"

#include <Image/TransformParams.h>

namespace Image {

class CMorphologicalFilteringParams : public IMorphologicalFilteringParams {
public:
	CMorphologicalFilteringParams() : operation(4), direction(3), size(0) {}
	int GetOperation() const override { return operation; }
	void SetOperation(int value) override;
	int GetDirection() const override { return direction; }
	void SetDirection(int value) override { direction = value; }
	int GetSize() const override { return size; }
	void SetSize(int value) override;
	void Serialize(ZObj::CArchive& archive) override;

private:
	int operation;
	int direction;
	int size;
};

class CMorphologicalFiltrationTransformer : public IImageTransformer {
public:
	// Gray and colour images, no operation or size 0: the image itself.
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

} // namespace Image
