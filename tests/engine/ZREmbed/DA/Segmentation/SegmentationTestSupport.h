#pragma once
// Pages of drawn rectangles for the layout tests; they run in the analysis frame of the core's tests.

#include "../Core/DATestSupport.h"

#include <ZREmbed/DA/Core/ImageObject.h>

#include <algorithm>

namespace SegmentationTest {

using DATest::RunInAnalysis;

// A plain object with a rectangle, kind bits and the counters of a solid bar.
inline DAEmbed_PAVO4::CImageObject* Box(int left, int top, int right, int bottom, uint32_t flags)
{
	auto* o = new DAEmbed_PAVO4::CImageObject(ZObj::CRect(left, top, right, bottom), flags);
	o->PixelCount = (right - left) * (bottom - top);
	o->RunCount = bottom - top;
	o->TopEdgePixelCount = right - left;
	o->MaxRunLength = right - left;
	return o;
}

// A word of printed text: a third of its box black, about one run per 12 pixels of width on every row.
inline DAEmbed_PAVO4::CImageObject* TextWord(int left, int top, int right, int bottom, uint32_t flags)
{
	auto* o = Box(left, top, right, bottom, flags);
	const int w = right - left;
	const int h = bottom - top;
	o->PixelCount = w * h / 3;
	o->RunCount = h * std::max(1, w / 12);
	o->TopEdgePixelCount = 3 * w / 2;
	o->MaxRunLength = 6;
	return o;
}

// Lines of words: `lines` rows from `top`, each word `wordWidth` wide and `height` tall, `gap` apart,
// filling [left, right); rows `pitch` apart, each row starting `stagger` further right (modulo one word
// and gap) so that the gaps of the rows do not line up. Appended to `target`.
inline void AddTextLines(DAEmbed_PAVO4::CImageObject* target, int left, int right, int top, int lines, int height,
						 int pitch, int wordWidth, int gap,
						 uint32_t flags = DAEmbed_PAVO4::IOF_Word | DAEmbed_PAVO4::IOF_LetterClass80, int stagger = 0)
{
	for (int row = 0; row < lines; row++) {
		const int y = top + row * pitch;
		for (int x = left + (row * stagger) % (wordWidth + gap); x + wordWidth <= right; x += wordWidth + gap) {
			target->AddChildLast(TextWord(x, y, x + wordWidth, y + height, flags));
		}
	}
}

} // namespace SegmentationTest
