#pragma once
// Painting regions of an image with their colours, and replacing the pixels of a mask colour inside
// regions: gray, colour and (painting only) bitonal images, later regions of a list over earlier ones.

#include "TransformTools.h"

#include <Image/TransformParams.h>

namespace Image {

class CPaintingParams : public IPaintingParams {
public:
	ZObj::CPtr<IPaintRegions> GetRegions() const override { return regions; }
	void SetRegions(IPaintRegions* value) override { regions = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::CPtr<IPaintRegions> regions;
};

class CPaintingTransformer : public IImageTransformer {
public:
	// The source itself when the list is empty or all its regions are.
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

class CBWPixelReplacementParams : public IBWPixelReplacementParams {
public:
	CBWPixelReplacementParams() : maskColor(0) {}
	TBWColor GetMaskColor() const override { return maskColor; }
	void SetMaskColor(TBWColor value) override { maskColor = value; }
	ZObj::CPtr<IImage> GetMask() const override { return mask; }
	void SetMask(IImage* value) override { mask = value; }
	ZObj::CPtr<IReplacePaintRegions> GetRegions() const override { return regions; }
	void SetRegions(IReplacePaintRegions* value) override { regions = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	TBWColor maskColor;
	ZObj::CPtr<IImage> mask;
	ZObj::CPtr<IReplacePaintRegions> regions;
};

class CBWPixelReplacementTransformer : public IImageTransformer {
public:
	// Bitonal sources, empty lists and lists of empty regions give the source itself.
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

} // namespace Image
