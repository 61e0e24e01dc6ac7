#pragma once
// Bank stamps: a stack of at least three Code 128 rows of digit pairs, read row by row in the linear
// recognizer's bank-stamp mode, made consistent with one another (rows with a deviating number of
// characters re-read on a guide of character boundaries, each re-reading voted from the whole row and
// its two halves) and decoded with their row indicators and Reed-Solomon check values. Only a negative
// type mask asks for them.

#include "BankStampDecoder.h"
#include "ImageRecognizers.h"

#include <vector>

namespace Barcodes_PAVO4 {

class CBankStampImageRecognizer : public CBarcodeImageRecognizer {
public:
	CBankStampImageRecognizer(IBarcodeText& text, CRLEImageHolder& image, ZObj::IMemoryManager* outerManager)
		: CBarcodeImageRecognizer(text, image, outerManager)
	{}

	bool Recognize() override;

	// The row bands of the image, top to bottom, appended to the band list.
	void FindRowBands(const CRLEImageHolder& image);
	const std::vector<CRect>& Bands() const { return bands; }
	// Appends the band's reading (possibly empty).
	void ReadRowBand(const CRect& band, const CRLEImageHolder& image, CStampRowReadings& readings);
	void StoreResult(const ZObj::CUnicodeString& digits);

	// Re-reads the rows whose unit count differs from the most common one (every row with allRows).
	void NormalizeRowReadings(const CRLEImageHolder& image, CStampRowReadings& readings, bool allRows);
	// The mean character boundaries (m + 4 of them: start, units, check, stop and its end) of the rows of m
	// units; false when no row gives them.
	bool BuildBoundaryTemplate(const CRLEImageHolder& image, int m, const std::vector<int>& unitCounts,
							   CElementList& guide);
	// The row read whole and by halves on the guide, position by position what the readings agree on.
	ZObj::CUnicodeString ReReadRow(const CRect& band, const CRLEImageHolder& image, const CElementList& guide, int m);
	// Replaces every reading by one re-read on a grid of the rows' common bar pitch; false when no grid fits.
	bool RecoverRowsByGrid(const CRLEImageHolder& image, CStampRowReadings& readings);

	// Units of a reading: a digit with the character after it, anything else alone; padded with unknown
	// units to m.
	struct CUnit {
		wchar_t First;
		wchar_t Second;
		bool operator==(const CUnit& other) const { return First == other.First && Second == other.Second; }
	};
	static std::vector<CUnit> SplitIntoUnits(const ZObj::CUnicodeString& text, int m, wchar_t unknownLetter);
	static int UnitCount(const ZObj::CUnicodeString& text, wchar_t unknownLetter);

private:
	std::vector<CRect> bands;

	// A linear recognizer in bank-stamp mode on the band cut out of the image.
	struct CBandReader;
	wchar_t unknownLetter() const;
};

} // namespace Barcodes_PAVO4
