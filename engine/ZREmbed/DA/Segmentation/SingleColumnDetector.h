#pragma once
// Whether a page is laid out as a single column: the height of its vertical separators, grouped into
// runs that touch each other, weighed against the height that its text lines cover.

#include "RXYCBlock.h"

#include <ZREmbed/DA/Structure/Build.h>

namespace DAEmbed_PAVO4 {

// Merges separators lying within resolution / 4 of each other horizontally and within the vertical
// tolerance vertically.
class CSeparatorGroupBuilder : public CAbstractLineBuilder {
public:
	// Sorts the source's children by left edge, then top edge.
	CSeparatorGroupBuilder(CImageObject* source, int32_t verticalTolerance);

	bool TryAttach(CImageObject** current, CImageObject* candidate) override;
	bool IsNextInRange(CImageObject* current, CImageObject* next) override;
	bool IsPreviousInRange(CImageObject* current, CImageObject* previous) override;

	int32_t HorizontalTolerance;
	int32_t VerticalTolerance;
};

class CSingleColumnDetector {
public:
	// A null block is an internal error.
	CSingleColumnDetector(const CRXYCBlock* block, int32_t resolution);
	// True for a single column.
	bool Detect();

private:
	const CRXYCBlock* block;
	// The large-object sum and then the separator sum.
	int32_t separatorSum;

	void FilterSeparators(CImageObject& separators) const;
	void DropSeparatorsWithoutText(CImageObject& separators) const;
};

} // namespace DAEmbed_PAVO4
