#pragma once
// Joins the segments of one separator line (a rule interrupted by a crossing rule, by noise or by a gap
// in the print) back into one separator. Works on horizontal segments; callers join vertical separators
// by exchanging x and y before and after the build.

#include <ZREmbed/DA/Structure/Build.h>

namespace DAEmbed_PAVO4 {

struct CSeparatorBuilderParams {
	// Fills the defaults at the current resolution.
	CSeparatorBuilderParams();

	// Largest difference of the top edges or of the bottom edges of two segments that may join; also the
	// vertical reach of the sweep.
	int32_t AlignTolerance;
	// Segments closer than one unit join directly; none joins across 7 units or more.
	int32_t GapUnit;
	// At least one of two joining segments must be this wide.
	int32_t MinLength;
};

class CSeparatorBuilder : public CAbstractLineBuilder {
public:
	// `obstacles` (may be null): objects whose tall children may bridge a gap. Neither is owned.
	CSeparatorBuilder(CImageObject* source, const CSeparatorBuilderParams* params, const CImageObject* obstacles);

	bool TryAttach(CImageObject** current, CImageObject* candidate) override;
	bool IsNextInRange(CImageObject* current, CImageObject* next) override;
	bool IsPreviousInRange(CImageObject* current, CImageObject* previous) override;

	const CImageObject* Obstacles;
	const CSeparatorBuilderParams* Params;

private:
	bool isGapBridged(const CImageObject& c, const CImageObject& d) const;
};

// Joins the pieces of dotted vertical rules (children carrying both IOF_SeparatorMark and IOF_VertSeparator)
// among a block's children with the separator builder's rules at the current resolution, on exchanged x and
// y; after a join the search starts again from the first child.
void RejoinMarkedChildren(CImageObject* block);

} // namespace DAEmbed_PAVO4
