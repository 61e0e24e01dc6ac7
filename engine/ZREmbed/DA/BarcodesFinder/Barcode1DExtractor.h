#pragma once
// The linear barcode locator: bar-like objects of the page (thin tall ones for codes read along rows, thin
// wide ones for codes read along columns) become candidates, candidates of one code are grouped, checked
// for the run and edge counts of bars, trimmed to the rows their bars cover and returned as candidate
// records. Codes read along columns are handled transposed, so every rule serves both directions in one
// form. The patch-code and Postnet locators are variants that replace a few decisions.

#include "BarcodeArea.h"
#include "ObjectBuilder.h"

#include <ZObj/Array.h>
#include <ZObj/List.h>
#include <ZObj/Rational.h>

#include <memory>
#include <vector>

namespace DAEmbed_PAVO4 {

// A linear candidate: its rectangle and counters, the rectangles of the bars it was built from and the
// edge statistics (the mean shift of bar edges per row is its slant). Works in its own frame: x along
// the reading direction, bars vertical.
class CBarcode : public CRectangularArea, public ZObj::CListNode<CBarcode> {
public:
	// From an object and its edge statistics; an object without a non-empty rectangle is an internal error.
	CBarcode(const CImageObject& object, int32_t edgeCount, int32_t edgeOffsetSum);
	CBarcode(const CBarcode& other);
	CBarcode& operator=(const CBarcode&) = delete;

	int32_t EdgeCount = 0;
	int32_t EdgeOffsetSum = 0;
	ZObj::CArray<TRect16> Bars;

	void MergeFrom(const CBarcode& other);
	void Transpose();
	// The slant as an exact fraction, 0 without edges.
	ZObj::rational Slant() const;
	// Median height of the tall thin bars, or the height without any (cached).
	int32_t TypicalBarHeight();
	// Largest gap between neighbouring tall thin bars, 0 with fewer than two (cached).
	int32_t MaxBarGap();
	int32_t LeftOfTallBars() const;
	int32_t RightOfTallBars() const;

private:
	int32_t typicalBarHeight = -1;
	int32_t maxBarGap = -1;

	bool isTallThinBar(const TRect16& bar) const;
	void resetCaches()
	{
		typicalBarHeight = -1;
		maxBarGap = -1;
	}
};

typedef ZObj::CList<CBarcode> CBarcodeList;

// Groups the candidates of one code: side by side with similar bars and a code-like gap, or stacked pieces
// of the same bars. The lenient form allows wider gaps (the second pass).
class CBarcodeBuilder : public CAbstractObjectBuilder<CBarcode> {
public:
	CBarcodeBuilder(bool lenient, int32_t resolution);

	// The side-by-side and diagonal test of two candidates.
	bool CanMerge(CBarcode& x, CBarcode& y) const;
	bool AreSeparatedByWideGap(CBarcode& x, CBarcode& y) const;

protected:
	void Prepare(CBarcodeList& list) override;
	bool CanGrow(CBarcode*) override { return true; }
	bool TryMerge(CBarcode*& current, CBarcode* other) override;
	bool IsInForwardRange(const CBarcode* current, const CBarcode* next) override;
	bool IsInBackwardRange(const CBarcode* current, const CBarcode* previous) override;

private:
	bool lenient;
	int32_t resolution;
	int32_t maxStackingGap;
};

class CBarcode1DExtractor : public CDebugInfoLogger {
public:
	CBarcode1DExtractor(const CBarcodeRecognitionParams& request, const CBarcodePage& page, const TRect16& searchArea);
	virtual ~CBarcode1DExtractor();
	CBarcode1DExtractor(const CBarcode1DExtractor&) = delete;
	CBarcode1DExtractor& operator=(const CBarcode1DExtractor&) = delete;

	// Empties and refills `output` when the family is requested; leaves it untouched otherwise.
	void Extract(ZObj::CArray<TBarcodeHypothesis>& output, int32_t minLength, int32_t minBarLength);

	// The bar tests, public for their tests.
	virtual bool IsHorizontalBarWord(const CImageObject& object) const;
	virtual bool IsVerticalBarWord(const CImageObject& object) const;
	virtual bool IsAcceptable(const CBarcode& candidate) const;
	bool IsSolidBarComponent(const CImageObject& component, bool horizontal) const;
	bool IsBarGroupComponent(const CImageObject& component, bool horizontal) const;
	// Keeps the band of rows where the bars are dense.
	static void TrimToCoveredRows(CBarcode& candidate, const ZObj::CArray<TRect16>& bars);
	int32_t MinBarSize() const { return minBarSize; }

protected:
	int32_t minBarSize;
	int32_t defaultLimitNumerator;
	int32_t defaultLimitDenominator;
	// Upper bound of the default bar-length limit (INT32_MAX: none), for codes of a fixed printed size.
	int32_t defaultBarLimitCap;
	const CBarcodeRecognitionParams& request;
	const CBarcodePage& page;
	TRect16 searchArea;
	CBarcodeList horizontalCandidates;
	CBarcodeList verticalCandidates;
	ZObj::CArray<TRect16> horizontalBars;
	ZObj::CArray<TRect16> verticalBars;

	virtual bool IsRequested() const;
	virtual void AddWordCandidates(const CImageObject& root);
	virtual void AddContainerCandidates(const CImageObject& root);
	virtual void AddChildCandidates(const CImageObject& object);
	virtual void AddExtraCandidates(const CImageObject&) {}
	virtual void ExtendCandidates(CBarcodeList& list, bool vertical, CBarcodeList& out);
	virtual void RestrictRequest(CBarcodeRecognitionParams& record, bool vertical) const;

	void AddHorizontalCandidate(const CImageObject& object, bool withEdgeStatistics);
	void AddVerticalCandidate(const CImageObject& object, bool withEdgeStatistics);

private:
	void edgeStatistics(const CImageObject& object, int32_t& count, int32_t& sum) const;
	void addCandidate(const CImageObject& object, int32_t edgeCount, int32_t edgeSum, bool vertical,
					  CBarcodeList& list);
	void addComponentBars(const CImageObject& root, CBarcodeList& list, bool horizontal);
	void addSolidComponentBars(CBarcodeList& list, bool vertical);
	void addBarGroupComponents(const CBarcodeList& candidates, bool vertical, CBarcodeList& out);
	void removeTextDuplicates(CBarcodeList& list) const;
	void finishCandidates(CBarcodeList& list, bool vertical);
	void trimCandidates(CBarcodeList& list, const ZObj::CArray<TRect16>& bars, bool vertical) const;
	void resolveDirectionConflicts();
	void applyDefaultSizeLimits(const std::vector<const CImageObject*>& textWords, int32_t minLength,
								int32_t minBarLength);
	void collectResults(ZObj::CArray<TBarcodeHypothesis>& output) const;
	ZObj::CArray<TRect16>& barsOf(bool vertical) { return vertical ? verticalBars : horizontalBars; }
};

// Patch codes: a few thick bars; no second grouping pass.
class CPatchCodeExtractor : public CBarcode1DExtractor {
public:
	using CBarcode1DExtractor::CBarcode1DExtractor;
	bool IsAcceptable(const CBarcode& candidate) const override;

protected:
	bool IsRequested() const override;
	void AddContainerCandidates(const CImageObject&) override {}
	void ExtendCandidates(CBarcodeList&, bool, CBarcodeList&) override {}
	void RestrictRequest(CBarcodeRecognitionParams& record, bool vertical) const override;
};

// Postnet: rows of tall and half-height bars. Words never become candidates.
class CPostnetExtractor : public CBarcode1DExtractor {
public:
	CPostnetExtractor(const CBarcodeRecognitionParams& request, const CBarcodePage& page, const TRect16& searchArea);
	~CPostnetExtractor() override;
	bool IsAcceptable(const CBarcode& candidate) const override;

protected:
	bool IsRequested() const override;
	void AddWordCandidates(const CImageObject&) override {}
	void AddExtraCandidates(const CImageObject& root) override;
	void ExtendCandidates(CBarcodeList&, bool, CBarcodeList&) override {}
	void RestrictRequest(CBarcodeRecognitionParams& record, bool vertical) const override;

private:
	// Objects made for whole symbols; they outlive the candidates built from them.
	std::vector<std::unique_ptr<CImageObject>> symbolObjects;
};

} // namespace DAEmbed_PAVO4
