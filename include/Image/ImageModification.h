#pragma once
// The record of the edits a document applies to one page image ("Image.ImageModification"): what to keep,
// paint, invert, widen and clean, and by how much to stretch. It computes nothing itself; the getters hand
// out the inner objects for change in place.

#include "PaintRegions.h"

#include <ZObj/Rational.h>

namespace Image {

class IMAGE_API IImageModification : public virtual ZObj::IObject {
public:
	virtual IRegion* GetCropRegion() const = 0;
	virtual CColor GetBackgroundColor() const = 0;
	virtual void SetBackgroundColor(const CColor& color) = 0;
	virtual IRegion* GetInversionRegion() const = 0;
	virtual IPaintRegions* GetPaintRegions() const = 0;
	virtual IReplacePaintRegions* GetFirstReplacePaintRegions() const = 0;
	virtual IReplacePaintRegions* GetSecondReplacePaintRegions() const = 0;
	virtual IRegionsWithGarbage* GetRegionsWithGarbage() const = 0;
	virtual ZObj::rational GetStretchRatio() const = 0;
	// The numerator must be positive.
	virtual void SetStretchRatio(const ZObj::rational& ratio) = 0;
	virtual int GetStretchOption() const = 0;
	virtual void SetStretchOption(int option) = 0;
};

} // namespace Image
