#pragma once
// Ruled frames and table grids are single large components that are mostly hollow. The frame-line search
// takes such components out of the raw components and puts the straight rules they are made of among the
// separators, so that the boxes they draw cut the page like any other rule instead of passing for a
// picture or a giant letter.

#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <vector>

namespace DAEmbed_PAVO4 {

class CFrameLineFinder {
public:
	// Sorts the raw components by position. Reads the current analysis resolution.
	CFrameLineFinder(const CHugeRLEImage* pageImage, CImageObject* rawComponents, CImageObject* separators);
	CFrameLineFinder(const CFrameLineFinder&) = delete;
	CFrameLineFinder& operator=(const CFrameLineFinder&) = delete;

	void Run();

	// A component qualifies when it is no text, its smaller side is at least a quarter inch, its larger
	// side at least 5/8 inch and at most 9/10 of its rectangle is black.
	bool IsFrameCandidate(const CImageObject& component) const;
	// The horizontal and vertical rules (runs of at least a quarter inch, at most MaxThickness thick) of the
	// page image inside the rectangle, as new separator objects appended to `lines`; gives their pixels.
	int64_t CollectRules(const CRect& rect, CImageObject& lines) const;

	// Least rule length and greatest rule thickness (pixels).
	int32_t Length;
	int32_t MaxThickness;

private:
	const CHugeRLEImage* pageImage;
	CImageObject* rawComponents;
	CImageObject* separators;
	int32_t resolution;

	int64_t collectHorizontal(const CRect& rect, CImageObject& lines) const;
	int64_t collectVertical(const CRect& rect, CImageObject& lines) const;
};

} // namespace DAEmbed_PAVO4
