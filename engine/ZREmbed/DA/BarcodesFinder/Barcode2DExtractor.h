#pragma once
// The base of the locators of two-dimensional symbols found by grouping page objects: which objects become
// fragments in which passes, how grouped fragments become candidate records and how duplicates are dropped.
// The family decides which objects qualify, how fragments group, which group is a plausible symbol and
// which type bits a candidate gets. Fragments read along columns are kept transposed, so the family tests
// see every symbol lying along rows.

#include "BarcodeArea.h"

#include <ZObj/Array.h>
#include <ZObj/List.h>
#include <ZREmbed/UnSup/RectRegion.h>

#include <vector>

namespace DAEmbed_PAVO4 {

// One page object or a group of them: rectangle, counters, exact area and the rectangles of its parts.
class CBarcodeFragment : public CRectangularArea, public ZObj::CListNode<CBarcodeFragment> {
public:
	explicit CBarcodeFragment(const CImageObject& object);
	CBarcodeFragment(const CBarcodeFragment& other);
	CBarcodeFragment& operator=(const CBarcodeFragment&) = delete;

	PAVO4::CRectRegion Region;
	ZObj::CArray<TRect16> ComponentRects;

	// Takes over the other's rectangle (united), counters, region and parts.
	void Absorb(const CBarcodeFragment& other);
	void Transpose();
	// Pixels covered by the region.
	int64_t RegionArea() const;
	// b's rectangle and region meet a's rectangle grown by (dx, dy), and the other way round.
	static bool IsNear(const CBarcodeFragment& a, const CBarcodeFragment& b, int32_t dx, int32_t dy);
};

typedef ZObj::CList<CBarcodeFragment> CFragmentList;

// Orders fragments by (top, left) when `byTop`, else by (left, top).
void SortFragments(CFragmentList& list, bool byTop);

class CBarcode2DExtractor : public CDebugInfoLogger {
public:
	CBarcode2DExtractor(const CBarcodePage& page, const TRect16& searchArea, const CBarcodeRecognitionParams& request,
						bool bothDirections);
	virtual ~CBarcode2DExtractor();
	CBarcode2DExtractor(const CBarcode2DExtractor&) = delete;
	CBarcode2DExtractor& operator=(const CBarcode2DExtractor&) = delete;

	// Empties and refills `output` when the family is requested; leaves it untouched otherwise.
	void Extract(ZObj::CArray<TBarcodeHypothesis>& output);
	int32_t GetResolution() const { return page.Resolution; }
	int32_t MinFragmentSide() const { return minFragmentSide; }

	// Candidate records are merged while they overlap; the merged ones go, the survivors keep their order.
	static void MergeOverlappingCandidates(ZObj::CArray<TBarcodeHypothesis>& records);

	virtual bool IsCandidateFragment(const CBarcodeFragment& fragment) const = 0;

protected:
	const CBarcodeRecognitionParams& request;
	const CBarcodePage& page;
	TRect16 searchArea;
	CFragmentList horizontalFragments;
	bool bothDirections;
	CFragmentList verticalFragments;
	int32_t minFragmentSide;
	std::vector<PAVO4::CRectRegion> shapeRegions;

	virtual void GroupFragments(CFragmentList& list) = 0;
	virtual bool UsesExtension() const = 0;
	virtual void SaveFragments(const CFragmentList& list);
	virtual void ExtendCandidate(const TBarcodeHypothesis& record, ZObj::CArray<TBarcodeHypothesis>& out);
	virtual void RestrictRequest(CBarcodeRecognitionParams& copy, const CBarcodeFragment& fragment,
								 bool vertical) const = 0;
	virtual bool IsRequested() const = 0;
	virtual bool IsFirstRootFragment(const CImageObject& object) const = 0;
	virtual bool IsFirstRootSecondFragment(const CImageObject& object) const = 0;
	virtual bool IsSecondRootFragment(const CImageObject& object) const = 0;
	virtual bool IsSecondRootSecondFragment(const CImageObject& object) const = 0;
	virtual bool IsTenthRootFragment(const CImageObject& object) const = 0;
	virtual bool IsTenthRootSecondFragment(const CImageObject& object) const = 0;
	virtual void FilterCandidates(ZObj::CArray<TBarcodeHypothesis>&, bool) {}
	virtual void RemoveImplausibleCandidates(ZObj::CArray<TBarcodeHypothesis>&) {}

private:
	void addFragment(const CImageObject& object, bool vertical);
	void collectTenthRoot();
	void collectSecondRoot(const TRect16& area, bool firstPass, bool flaggedOnly);
	void collectFirstRoot(const TRect16& area);
	void collectContainers(const TRect16& area);
	bool makeRecord(const CBarcodeFragment& fragment, bool vertical, TBarcodeHypothesis& record) const;
	void makeCandidates(ZObj::CArray<TBarcodeHypothesis>& output) const;
	void buildCandidates(ZObj::CArray<TBarcodeHypothesis>& output, const PAVO4::CRectRegion* exclusion);
	void seedCandidates(ZObj::CArray<TBarcodeHypothesis>& output);
	static void appendNew(ZObj::CArray<TBarcodeHypothesis>& output, const ZObj::CArray<TBarcodeHypothesis>& records);
};

} // namespace DAEmbed_PAVO4
