#pragma once
// Large picture objects (photographs, drawings, big marks) come with many loose fragments around and inside
// them. For every picture at least half an inch in both directions, and for the union of overlapping
// pictures, the merger decides whether the area is text (the words inside are only marked as lying in a
// large object) or graphics (the loose non-text fragments inside are handed to the caller).

#include <ZREmbed/DA/Core/ImageObject.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

struct CLargeObjectMergerParams {
	CLargeObjectMergerParams();

	// With this many text lines inside, the area is text whatever its word count.
	int32_t LineLimit;
	// A picture is examined only when its smaller side exceeds this (1/2 inch).
	int32_t MinimumSize;
	// More words than this per line make the area graphics.
	int32_t WordsPerLine;
	// Growth of the picture's rectangle when fragments are collected (1/72 inch each).
	int32_t HorizontalMargin;
	int32_t VerticalMargin;
};

class CLargeObjectMerger {
public:
	// Collected fragments are appended to `output`; nothing is owned.
	CLargeObjectMerger(CImageObject* output, const CLargeObjectMergerParams* params) : output(output), params(params) {}

	// Examines every picture of the container (children in position order).
	void Run(CImageObject* container);
	// The decision for one picture (or a temporary object standing for a union of pictures).
	void ExamineLargeObject(CImageObject* picture);

private:
	CImageObject* output;
	const CLargeObjectMergerParams* params;
};

// Whether a fragment lies inside a large object: overlapping a childless object, meeting a dense part of
// it, or lying between parts of it on both sides.
bool IsInsideLargeObject(const CImageObject& fragment, const CImageObject& picture);

} // namespace DAEmbed_PAVO4
