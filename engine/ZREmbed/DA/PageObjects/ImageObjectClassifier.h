#pragma once
// The dispatcher that sends a container of objects to the CJK classification or to the European one; the
// European one splits line stacks (mode 0) when a page image is given.

#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

class CImageObjectClassifier {
public:
	CImageObjectClassifier() : PageImage(nullptr), Value(0), Selector(0) {}

	// The page image may be null; `value` selects the European classification's second thresholds; a
	// non-zero `selector` selects the CJK classification.
	void Init(const CHugeRLEImage* pageImage, uint8_t value, uint8_t selector);
	// Classifies the children of `container` against `second` (may be null). The two extra pointers go to
	// the European classification; `extraFlag` tells the CJK classification that text runs horizontally.
	void Classify(CImageObject* container, CImageObject* second, void* extra, void* options, bool extraFlag) const;

	const CHugeRLEImage* PageImage;
	uint8_t Value;
	uint8_t Selector;
};

} // namespace DAEmbed_PAVO4
