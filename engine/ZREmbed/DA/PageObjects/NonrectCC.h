#pragma once
// Non-rectangular components: large connected components that fill little of their bounding box
// (frames, rules with text attached, line art) are cut along a grid of about a quarter inch; the pieces
// rejoined row band by row band become the component's children, isolated thin vertical slivers are taken
// out as separate objects and other isolated slivers are dropped.

#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

class CNonrectCCProcessor {
public:
	// All borrowed; sorts the component container by position.
	CNonrectCCProcessor(const CHugeRLEImage* pageImage, CImageObject* components, CImageObject* sliverTarget);
	CNonrectCCProcessor(const CNonrectCCProcessor&) = delete;
	CNonrectCCProcessor& operator=(const CNonrectCCProcessor&) = delete;

	// The whole treatment; the candidates go back into the component container in position order.
	void Process();

	// Takes the large, sparse components without text or excluded kinds out; true when any.
	bool SelectCandidates();
	// Labels the candidates' pixels cut along the grid (and apart from the other components) into
	// fragments. Needs at least one candidate.
	void CutAlongGrid();
	// Gives every candidate the fragments inside it that touch a cut, rejoined across vertical cuts.
	void AttachFragments();
	// Takes isolated thin vertical slivers out of the candidates (into the sliver target) or drops them.
	void RemoveSlivers();

	const CHugeRLEImage* pageImage;
	CImageObject* components;
	CImageObject* sliverTarget;
	int32_t gridStep;
	CImageObject candidates;
	CImageObject fragments;
};

} // namespace DAEmbed_PAVO4
