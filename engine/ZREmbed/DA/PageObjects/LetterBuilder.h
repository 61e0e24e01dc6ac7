#pragma once
// The letter builder: glues small fragments of the page's connected components (broken strokes, dots,
// accents) into letter-sized objects. Pass p joins fragments that come within p pixels of each other while
// the union stays letter-sized; the passes run from 1 to passCount.

#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/Structure/Build.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

class CLetterBuilder : public CAbstractLineBuilder {
public:
	// Over the children of `source`; the largest letter side is R / d0 and the number of passes R / d1
	// (both rounded to the nearest integer, R the analysis resolution).
	CLetterBuilder(CImageObject* source, int32_t d0, int32_t d1);

	// Runs the passes.
	void Build() override;
	void BuildLine() { Build(); }

	bool IsSeed(CImageObject* object) override;
	bool TryAttach(CImageObject** current, CImageObject* candidate) override;
	bool IsNextInRange(CImageObject* current, CImageObject* next) override;
	bool IsPreviousInRange(CImageObject* current, CImageObject* previous) override;

	int32_t MaxLetterSize() const { return maxLetterSize; }
	int32_t PassCount() const { return passCount; }

private:
	int32_t maxLetterSize;
	int32_t passCount;
	int32_t currentPass;
};

} // namespace DAEmbed_PAVO4
