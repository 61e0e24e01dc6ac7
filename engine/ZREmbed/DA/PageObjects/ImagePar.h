#pragma once
// Paragraph objects: an image object whose children are text lines, with running averages of the line
// height and of the distance between the vertical centres of consecutive lines. The flag word always holds
// the paragraph bit plus the bits ParagraphInheritedKinds collected from every line taken in. The
// averages are integer running averages, never recomputed from the children.

#include <ZREmbed/DA/Core/ImageObject.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

// The paragraph kind bit.
const uint32_t ParagraphKind = 0x40000;
// Kind bits of the lines that a paragraph carries too (among them the area-text mark 0x800000).
const uint32_t ParagraphInheritedKinds = 0x2800040;

class CImageParagraph : public CImageObject {
public:
	// An empty paragraph: flag word ParagraphKind, statistics 0.
	CImageParagraph();
	// The paragraph of exactly two free lines, the upper one first; the averages come from the two lines.
	CImageParagraph(CImageObject* a, CImageObject* b);
	// The paragraph of two lines with a given spacing; it takes a's place in a's list (b's when b is
	// higher).
	CImageParagraph(CImageObject* a, CImageObject* b, int32_t spacing);

	// Takes a line (never a paragraph) in as the last child; the paragraph takes the line's list position
	// when the line lies higher or the paragraph is in no list. The statistics are only initialised when
	// the paragraph had none. (The image object's own Absorb keeps its meaning for paragraphs.)
	void AbsorbLine(CImageObject* line);
	// Appends a line below the last one and updates the averages from the distance between the two.
	void AppendLine(CImageObject* line);
	// AbsorbLine, then updates the averages with the line's height and the given spacing.
	void AddLineWithSpacing(CImageObject* line, int32_t spacing);
	// Takes over the lines of another paragraph, merges the statistics and deletes it.
	void AbsorbParagraph(CImageParagraph* other);

	// A paragraph copy while the paragraph bit is set; the plain image-object copy otherwise.
	CImageObject* Clone() const override;

	int32_t AverageLineHeight;
	int32_t LineSpacing;
	int32_t LineCount;

private:
	void takeLine(CImageObject* line);
	void takeListPosition(CImageObject* other);
};

} // namespace DAEmbed_PAVO4
