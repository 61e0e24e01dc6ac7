#pragma once
// The stroke filter of bitonal images ("Image.RLEStrokesFilter" with "Image.RLEStrokesFiltrationParams"):
// keeps the long thin strokes of a page along its rows. Mode 0 keeps every run at least `length` long;
// mode 1 keeps such a run only when a run at least `length` long touches it in the row above or below,
// dropping isolated fragments. The result is a bitonal image of the source's size.

#include "ToolsetApi.h"

#include <Image/ImageTransformer.h>

namespace Image {

class IMAGETOOLSET_API IRLEStrokesFiltrationParams : public virtual ZObj::IObject {
public:
	// 0 or 1 (internal error otherwise).
	virtual void SetMode(int mode) = 0;
	// Stored and archived for the callers that set it; the filter itself does not read it (default 0).
	virtual void SetMaximumThickness(int rows) = 0;
	// At least 1 (internal error otherwise); default 1.
	virtual void SetLength(int length) = 0;
	virtual int GetMode() const = 0;
	virtual int GetMaximumThickness() const = 0;
	virtual int GetLength() const = 0;
};

// The filter with a mode and a length, through the objects created by name.
IMAGETOOLSET_API ZObj::CPtr<IImage> FilterRleStrokes(IImage* image, int mode, int length,
													 ICompoundCoordinatesConverter* converters);
// The filter along rows, then along columns (through a transposition).
IMAGETOOLSET_API ZObj::CPtr<IImage> FilterStrokesInBothDirections(IImage* image, int length);
// Every black pixel grown into a (2 amount + 1) square.
IMAGETOOLSET_API ZObj::CPtr<IImage> ExpandStrokesInBothDirections(IImage* image, int amount);

} // namespace Image
