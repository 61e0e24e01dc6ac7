#pragma once
// Palette colour maps ("Image.RgbColorMap"): a table of `size` entries of which the first `colour count`
// are in use; entries from the count on are white.

#include "Image.h"

namespace Image {

class IMAGE_API IRGBColorMap : public virtual ZObj::IObject {
public:
	virtual int GetColorCount() const = 0;
	// Grows the table to the count when needed; entries from the count on become white.
	virtual void SetColorCount(int count) = 0;
	virtual int GetSize() const = 0;
	// The table becomes index + 1 entries (index at least the colour count); entries from the count on
	// become white.
	virtual void SetMaxIndex(int index) = 0;
	// An index outside the table is an internal error.
	virtual const CRGBColor& GetColor(int index) const = 0;
	// Only entries in use (below the colour count) can be set.
	virtual void SetColor(int index, const CRGBColor& color) = 0;
	virtual bool IsGray() const = 0;
	virtual bool IsBlackAndWhite() const = 0;
};

} // namespace Image
