#pragma once
// Solid black rules of the page (table lines, frame lines, underlines, column rules): the page image
// rebuilt without them (dark areas filled), vertical rules cut where horizontal rules cross them, and
// vertical rules that run through text marked so that no reader takes them as blocking.

#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>

namespace DAEmbed_PAVO4 {

// Rebuilds `image` with the rules erased (thin long runs across them survive) and the dark areas filled;
// short runs within 1/30 inch above and below a dark area are dropped. Nothing happens when both
// containers are empty.
void EditRunLengthImage(CHugeRLEImage& image, const CImageObject& rules, const CImageObject& darkAreas);

// Exchanges x and y of an object's rectangle; its horizontal-run count becomes black count / run count
// (the rows of the transposed object). An object without runs gets its old width, the rows a solid bar
// of it has after the exchange.
void TransposeSeparatorObject(CImageObject* object);

// The crossing split and the text test of vertical rules.
class CSeparatorCrossingCheck {
public:
	// `text`: the letters and words of the page; `length`: the tolerance L (resolution / 50).
	CSeparatorCrossingCheck(const CImageObject* text, int32_t length) : Text(text), Length(length) {}

	// SplitAtCrossings, then MarkSeparatorsCrossingText.
	void Run(CImageObject* separators);
	// Cuts every vertical rule that a horizontal rule crosses (further than 10 L from all four ends) at the
	// horizontal rule's middle; the upper part is a clone appended to the list.
	void SplitAtCrossings(CImageObject* separators);
	// Sets IOF_CrossesText on vertical rules that text runs through.
	void MarkSeparatorsCrossingText(CImageObject* separators);

	const CImageObject* Text;
	int32_t Length;
};

} // namespace DAEmbed_PAVO4
