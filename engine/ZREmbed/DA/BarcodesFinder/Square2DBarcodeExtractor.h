#pragma once
// The locator of square matrix symbols (Aztec, DataMatrix, QR code): roughly square, moderately dense
// fragments, text-like objects only with a supporting neighbour or a finder pattern, fragments joined along
// rows and columns, candidates grown over the fragments around them and verified by the regularity of
// their module sizes in the page's runs. Verdicts are cached per rectangle for the locator's life.

#include "Barcode2DExtractor.h"
#include "ObjectBuilder.h"

#include <vector>

namespace DAEmbed_PAVO4 {

// Counters by length, index 0 unused.
typedef std::vector<int32_t> TRunHistogram;
typedef std::vector<int32_t> TPeakList;

// The module-size analysis of a candidate's runs.
namespace SquareModules {
// Black runs and white gaps whose edges repeat in a neighbouring row, counted by length.
void BuildRunHistograms(const CBarcodePage& page, const TRect16& rect, TRunHistogram& black, TRunHistogram& white);
// The same over the full-size page image, for a rectangle in object coordinates; false (histograms left
// empty) when the page has no full-size image or the rectangle does not fit its coordinates.
bool BuildFullSizeRunHistograms(const CBarcodePage& page, const TRect16& rect, TRunHistogram& black,
								TRunHistogram& white);
// Preferred lengths, ascending.
void FindPeaks(const TRunHistogram& histogram, TPeakList& out);
void RemoveWeakPeaks(TPeakList& peaks, const TRunHistogram& histogram);
bool VerifyModuleStructure(const TRunHistogram& black, const TRunHistogram& white, bool modulesHint);
bool HasFourPixelModules(const TRunHistogram& black, const TRunHistogram& white);
void DominantPeakChain(const TPeakList& peaks, const TRunHistogram& histogram, TPeakList& out);
bool HaveCommonModuleGrid(const TPeakList& a, const TPeakList& b);
bool MatchGridSequences(const TPeakList& a, const TPeakList& b);
bool IsRegularSequence(const int32_t (&values)[5]);
void SnapToGrid(TPeakList& list, int32_t step);
bool PeaksHoldMass(const TPeakList& peaks, const TRunHistogram& histogram, int32_t t);
} // namespace SquareModules

class CSquare2DBarcodeExtractor : public CBarcode2DExtractor {
public:
	CSquare2DBarcodeExtractor(const CBarcodePage& page, const TRect16& searchArea,
							  const CBarcodeRecognitionParams& request, int32_t minLength, int32_t minBarLength);
	~CSquare2DBarcodeExtractor() override;

	bool IsCandidateFragment(const CBarcodeFragment& fragment) const override;
	// Whether a candidate's rectangle does not look like a matrix symbol (cached).
	bool IsRejectedCandidate(const TBarcodeHypothesis& record, bool modulesHint);
	static bool HasManyModules(const TBarcodeHypothesis& record);
	// The pair test of the grouping along rows (`sideBySide`) or columns.
	bool AreNeighbours(const CBarcodeFragment& x, const CBarcodeFragment& y, bool sideBySide) const;
	bool HasFinderPattern(const CImageObject& object) const;

	void FilterCandidates(ZObj::CArray<TBarcodeHypothesis>& records, bool fromExtension) override;
	void RemoveImplausibleCandidates(ZObj::CArray<TBarcodeHypothesis>& records) override;
	void ExtendCandidate(const TBarcodeHypothesis& record, ZObj::CArray<TBarcodeHypothesis>& out) override;
	void SaveFragments(const CFragmentList& list) override;

protected:
	void GroupFragments(CFragmentList& list) override;
	bool UsesExtension() const override { return true; }
	void RestrictRequest(CBarcodeRecognitionParams& copy, const CBarcodeFragment& fragment,
						 bool vertical) const override;
	bool IsRequested() const override;
	bool IsFirstRootFragment(const CImageObject& object) const override;
	bool IsFirstRootSecondFragment(const CImageObject&) const override { return false; }
	bool IsSecondRootFragment(const CImageObject& object) const override;
	bool IsSecondRootSecondFragment(const CImageObject&) const override { return false; }
	bool IsTenthRootFragment(const CImageObject&) const override { return true; }
	bool IsTenthRootSecondFragment(const CImageObject&) const override { return false; }

private:
	CFragmentList savedFragments;
	std::vector<TRect16> acceptedRects;
	std::vector<TRect16> rejectedRects;
	int32_t minLength;
	int32_t minBarLength;

	bool hasSupportingNeighbour(const CImageObject& object) const;

	class CSquare2DBarcodeBuilder;
};

} // namespace DAEmbed_PAVO4
