#pragma once
// The object classifier front of the page extraction: runs the CJK component classifier or the general
// object classifier over the children of a container, which sets kind bits on them (letter classes, words,
// separators, pictures).

#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>

namespace DAEmbed_PAVO4 {

class CObjectClassifier {
public:
	// `mode` selects the wider thresholds of the general classifier; `cjk` the CJK component classifier.
	// The classifiers read the objects' own measurements, not the working page image.
	CObjectClassifier(bool mode, bool cjk) : mode(mode), cjk(cjk) {}

	static void* operator new(std::size_t size);
	static void operator delete(void* block) noexcept;

	// Classifies the children of `target`, with `second` as the companion objects (may be null).
	// `specks` is not read; `separators` is handed to the letter check.
	void Classify(CImageObject* target, CImageObject* second, CImageObject* specks, CImageObject* separators,
		bool horizontal);

private:
	bool mode;
	bool cjk;
};

} // namespace DAEmbed_PAVO4
