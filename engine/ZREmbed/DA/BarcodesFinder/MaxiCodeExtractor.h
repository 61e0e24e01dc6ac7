#pragma once
// The MaxiCode locator: groups of page objects that together fill a nearly square, possibly rotated area
// with the density of a MaxiCode symbol. One candidate per plausible fragment grows over its neighbours
// while its enclosing rotated rectangle stays square enough; survivors of the final shape and density
// tests that no other candidate holds are reported by their bounding boxes.

#include "Barcode2DExtractor.h"
#include "SkewedRect.h"

#include <memory>
#include <vector>

namespace DAEmbed_PAVO4 {

struct CMaxiCodeCandidate {
	CRectangularArea Counters;
	CConvexHull Hull;
	// The fragments grown over, each once (the seed first).
	std::vector<const CBarcodeFragment*> Members;
};

class CMaxiCodeExtractor : public CDebugInfoLogger {
public:
	CMaxiCodeExtractor(const CBarcodePage& page, const TRect16& searchArea, const CBarcodeRecognitionParams& request,
					   int32_t minLength, int32_t minBarLength);
	virtual ~CMaxiCodeExtractor();
	CMaxiCodeExtractor(const CMaxiCodeExtractor&) = delete;
	CMaxiCodeExtractor& operator=(const CMaxiCodeExtractor&) = delete;

	// Empties and refills `output` when MaxiCode is requested; leaves it untouched otherwise.
	void Extract(ZObj::CArray<TBarcodeHypothesis>& output);

	bool IsSeedObject(const CImageObject& object) const;
	bool IsSeedFragment(const CBarcodeFragment& fragment) const;
	bool PassesFinalTest(CMaxiCodeCandidate& candidate) const;
	// Whether a fragment joins the candidate (a rotated rectangle within a fifth of an inch).
	bool Joins(const CSkewedRect& candidate, const TRect16& fragment) const;

private:
	const CBarcodeRecognitionParams& request;
	const CBarcodePage& page;
	TRect16 searchArea;
	int32_t minLength;
	int32_t minBarLength;
	std::vector<std::unique_ptr<CMaxiCodeCandidate>> candidates;
	std::vector<std::unique_ptr<CBarcodeFragment>> fragments;

	void collectFragments();
	void grow(CMaxiCodeCandidate& candidate);
	void joinHalves(std::vector<std::unique_ptr<CMaxiCodeCandidate>>& failed);
	void removeNested();
};

} // namespace DAEmbed_PAVO4
