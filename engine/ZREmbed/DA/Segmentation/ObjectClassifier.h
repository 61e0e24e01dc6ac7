#pragma once
// Classes of the components of a page that is not analysed for CJK text: rules, letter classes,
// horizontal and vertical words and lines, small text, or picture, decided by fixed thresholds on the shape
// fractions of CImageObjectParams. A byte option selects a second, wider set for some thresholds.

#include "ImageObjectParams.h"

namespace DAEmbed_PAVO4 {

// The letter check of the page-structure code, run on every child after the classification when given.
class IObjectLetterCheck {
public:
	virtual ~IObjectLetterCheck() {}
	// May change the object; true when the check accepts it.
	virtual bool Check(CImageObject* object, void* options) = 0;
};

class CGeneralObjectClassifier {
public:
	void Init(IObjectLetterCheck* letterCheck, bool altThresholds);

	// ClassifyChildren, the letter check, the optional text marking, then the picture resolution against
	// the companion objects (which may be null).
	void Run(CImageObject* container, CImageObject* companions, void* options);
	void ClassifyObject(CImageObject* object, const ZObj::rational& scale);
	void ClassifyChildren(CImageObject* container);
	bool IsSmallTextShape(const CImageObjectParams& params) const;
	void CheckPictureCandidate(CImageObject* object);
	void ResolvePictures(CImageObject* container, CImageObject* companions);
	void CheckCoveredObjects(CImageObject* container, CImageObject* companions);

	IObjectLetterCheck* LetterCheck = nullptr;
	bool AltThresholds = false;

private:
	// a with the first threshold set, b with the second.
	template <class T> T pick(T a, T b) const { return AltThresholds ? b : a; }
	bool isRule(const CImageObjectParams& p, uint32_t& bit) const;
	bool passesWordTest(const CImageObjectParams& p) const;
	bool passesVertWordTest(const CImageObjectParams& p, const ZObj::rational& r) const;
};

// The second marking of text-like objects (objects with a word bit are left alone).
void MarkTextObject(CImageObject* object, const ZObj::rational& scale);
void MarkTextChildren(CImageObject* container);

} // namespace DAEmbed_PAVO4
