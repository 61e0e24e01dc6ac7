#pragma once
// Mirrors an image of any colour type left to right or top to bottom.

#include "TransformTools.h"

#include <Image/TransformParams.h>

namespace Image {

class CMirrorParams : public IMirrorParams {
public:
	CMirrorParams() : type(MT_Horizontal) {}
	TMirrorType GetMirrorType() const override { return type; }
	void SetMirrorType(TMirrorType value) override { type = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	TMirrorType type;
};

class CMirrorTransformer : public IImageTransformer {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

} // namespace Image
