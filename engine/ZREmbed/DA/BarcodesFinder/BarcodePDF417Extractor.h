#pragma once
// The PDF417 locator: a stacked symbol shows up as rows of short, dense, stripy pieces, so fragments stacked
// row above row or continuing a row side by side are grouped (strictly, then tolerantly), and groups whose
// counters look like many narrow bars become candidates, read along rows or along columns.

#include "Barcode2DExtractor.h"
#include "ObjectBuilder.h"

namespace DAEmbed_PAVO4 {

class CBarcodePDF417Extractor : public CBarcode2DExtractor {
public:
	CBarcodePDF417Extractor(const CBarcodePage& page, const TRect16& searchArea,
							const CBarcodeRecognitionParams& request);

	bool IsCandidateFragment(const CBarcodeFragment& fragment) const override;
	// Rows of one symbol: one above the other, or side by side (`tolerant` allows looser joins).
	bool AreStackedRows(const CBarcodeFragment& a, const CBarcodeFragment& b) const;
	bool AreSideBySide(const CBarcodeFragment& a, const CBarcodeFragment& b, bool tolerant) const;

protected:
	void GroupFragments(CFragmentList& list) override;
	bool UsesExtension() const override { return false; }
	void RestrictRequest(CBarcodeRecognitionParams& copy, const CBarcodeFragment& fragment,
						 bool vertical) const override;
	bool IsRequested() const override { return (request.TypeMask & BarcodePdf417Bit) != 0; }
	bool IsFirstRootFragment(const CImageObject& object) const override;
	bool IsFirstRootSecondFragment(const CImageObject& object) const override;
	bool IsSecondRootFragment(const CImageObject& object) const override;
	bool IsSecondRootSecondFragment(const CImageObject&) const override { return true; }
	bool IsTenthRootFragment(const CImageObject&) const override { return true; }
	bool IsTenthRootSecondFragment(const CImageObject&) const override { return true; }

private:
	int32_t gap() const;
	class CBarcodePDF417Builder;
};

} // namespace DAEmbed_PAVO4
