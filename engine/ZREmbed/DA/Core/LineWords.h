#pragma once
// Word rectangles of the text lines that the layout analysis cut, without reading characters: the ink of
// each line image is split into components, the word builder joins the letters of each word, and marks
// above or beside a word (dots, accents, commas) join the word they belong to.

#include <ZREmbed/TextLayout/PrebuiltLayoutInfo.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

namespace DAEmbed_PAVO4 {

// The words of one line image in page coordinates, left to right. Needs an analysis parameter frame at the
// line image's resolution and a component pool.
void CutLineWords(const PAVO4::CTextLineImage& line, ZObj::CArray<ZObj::CRect>& words);

// The words of every line of every block into the matching line info of `target` (built from the same
// layout), inside a frame of its own at `resolution`.
void CutLayoutWords(const PAVO4::CTextLayout& layout, int32_t resolution, PAVO4::CPrebuiltTextLayoutInfo& target);

} // namespace DAEmbed_PAVO4
