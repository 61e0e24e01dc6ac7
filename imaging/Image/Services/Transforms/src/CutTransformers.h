#pragma once
// Cutting an image down to a region (its bounding box, the rest of the box filled) or to a rectangle (a
// view into the source's lines for gray and colour images).

#include "TransformTools.h"

#include <Image/TransformParams.h>

namespace Image {

class CCutParams : public ICutParams {
public:
	CCutParams() : fill(CImageColor::Black()) {}
	ZObj::CPtr<IRegion> GetRegion() const override { return region; }
	void SetRegion(IRegion* value) override { region = value; }
	CImageColor GetFillColor() const override { return fill; }
	void SetFillColor(const CImageColor& value) override { fill = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::CPtr<IRegion> region;
	CImageColor fill;
};

class CCutTransformer : public IImageTransformer {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

class CCutRectParams : public ICutRectParams {
public:
	ZObj::CRect GetRect() const override { return rect; }
	void SetRect(const ZObj::CRect& value) override { rect = value; }
	void Serialize(ZObj::CArchive& archive) override;

private:
	ZObj::CRect rect;
};

class CCutRectTransformer : public IImageTransformer {
public:
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;
};

} // namespace Image
