#pragma once
// Drop caps: the large initial letter of a paragraph spans several lines and would be taken for a picture
// or would join those lines into one. The finder takes such letters out of the XY-cut blocks before lines
// are built and afterwards gives each to the paragraph it heads; a letter without one returns to its block.

#include <ZREmbed/DA/Structure/DocBuild.h>

#include <ZObj/Array.h>

namespace DAEmbed_PAVO4 {

class CRXYCBlock;

class CDropCapFinder : public IDropCapSteps {
public:
	// `root` must not be null (internal error).
	explicit CDropCapFinder(CRXYCBlock* root);
	CDropCapFinder(const CDropCapFinder&) = delete;
	CDropCapFinder& operator=(const CDropCapFinder&) = delete;

	// Takes the candidates out of the leaf blocks, or out of the root block itself with `wholeRoot`.
	void Collect(bool wholeRoot);
	// Gives every candidate to the paragraph it heads, or back to its block, and forgets it.
	void Attach();
	int CandidateCount() const { return candidates.Size(); }

	// The builder's stage calls: the root given here must be the finder's.
	void FindCandidates(CRXYCBlock* root) override;
	void AttachCandidates() override { Attach(); }

private:
	struct TCandidate {
		CImageObject* Object;
		CRXYCBlock* Block;
	};
	CRXYCBlock* root;
	ZObj::CArray<TCandidate> candidates;

	void collectFrom(CRXYCBlock* block);
	bool isLetterLike(const CImageObject& o, const CRXYCBlock& block) const;
	bool passesNeighbourTest(const CImageObject& o, const CRXYCBlock& block) const;
};

} // namespace DAEmbed_PAVO4
