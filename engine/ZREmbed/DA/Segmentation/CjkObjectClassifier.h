#pragma once
// Classes of the components of a page analysed for CJK text: a cascade of thresholds on the component
// features and on constant feature boxes, rule tests on the shape fractions, then two passes that turn
// large enclosing letter-like components into pictures and compare components with a second set of objects
// lying inside them.

#include "ImageObjectParams.h"

namespace DAEmbed_PAVO4 {

// The feature boxes of the cascade; only the bounds on aspect (0), width (23) and height (24) in 1/150 inch
// place the boxes other than the first, which is given in full.
extern const TFeatureBox BoxLargeNarrow;
extern const TFeatureBox BoxLargeWide;
extern const TFeatureBox BoxLargeLong;
extern const TFeatureBox BoxMediumNarrow;
extern const TFeatureBox BoxMediumWide;
extern const TFeatureBox BoxMediumWider;
extern const TFeatureBox BoxMediumLong;
extern const TFeatureBox BoxMediumVeryLong;
extern const TFeatureBox BoxSmall;
extern const TFeatureBox BoxAny;

class CComponentClassifier {
public:
	void Init(const ZObj::rational& scale, int32_t resolution);
	// Runs the cascade on one component and updates its flags word in place.
	void Classify(const ZObj::CRect& rect, const int* measurements, uint32_t& flags) const;

	ZObj::rational Scale;
	int32_t Resolution = 0;
};

class CCjkObjectClassifier {
public:
	// `horizontal` 0: the page is analysed for vertical text and the rectangles are transposed.
	void Init(int32_t resolution, bool horizontal);
	void ClassifyObject(CImageObject* object) const;
	void CheckPictureCandidate(CImageObject* object) const;
	void CheckCoveredObjects(CImageObject* container, const CImageObject* companions) const;
	// The entry of the classifier front; `companions` may be null.
	void ClassifyChildren(CImageObject* container, const CImageObject* companions) const;

	int32_t Resolution = 0;
	bool Horizontal = true;
};

} // namespace DAEmbed_PAVO4
