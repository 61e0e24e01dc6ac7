#pragma once
// Inversion of every pixel, or of the pixels of a region: gray and colour samples v become 255 - v,
// bitonal black and white swap.

#include "TransformTools.h"

#include <Image/TransformParams.h>

namespace Image {

class CInversionParams : public IInversionParams {
public:
	ZObj::CPtr<IRegion> GetRegion() const override { return region; }
	void SetRegion(IRegion* value) override { region = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::CPtr<IRegion> region;
};

class CInversionTransformer : public IImageTransformer {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

} // namespace Image
