#pragma once
// What the layout passes do with paragraph objects: their running line measures, and creating and growing
// them. Any object that carries IOF_Paragraph is a paragraph object.

#include <ZREmbed/DA/Core/ImageObject.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

// The mean line height and mean line spacing of a paragraph; the height for any other object.
int32_t ObjectLineHeight(const CImageObject& object);
int32_t ObjectLineSpacing(const CImageObject& object);

// A paragraph of two free-standing lines with the given spacing; it takes the upper line's place in its
// list.
CImageObject* NewParagraphFromLines(CImageObject* upper, CImageObject* lower, int32_t spacing);
// The paragraph takes a non-paragraph object in as its last child.
void ParagraphAbsorb(CImageObject* paragraph, CImageObject* object);
// The same, counting the object as a new line at the given spacing.
void ParagraphAddLine(CImageObject* paragraph, CImageObject* line, int32_t spacing);
// The paragraph takes over another paragraph, which is deleted.
void ParagraphMerge(CImageObject* paragraph, CImageObject* other);

} // namespace DAEmbed_PAVO4
