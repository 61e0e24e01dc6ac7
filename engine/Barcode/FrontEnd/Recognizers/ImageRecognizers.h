#pragma once
// The symbology recognizers of the barcode session, each on the base of BarcodeSession.h: the linear
// codes (plain and with EAN/UPC supplements), PDF417, Aztec, bank stamps, postal codes, DataMatrix, QR
// code and MaxiCode. Each declines at once when the request does not ask for its symbology or allows no
// orientation, and writes nothing unless it returns true.

#include <Barcode/Common/Histogram.h>
#include <Barcode/FrontEnd/BarcodeSession.h>
#include <Barcode/FrontEnd/LinearDriver.h>
#include <Barcode/Matrix/MatrixLetters.h>

#include <ZObj/FastArray.h>

namespace Barcodes_PAVO4 {

typedef ZObj::CFastArray<int, 32> CElementList;

// The working record of one reading of a linear code.
struct CLinearCodeResult {
	int Types = 0;
	CRect Zone;
	int OffsetX = -1;
	int OffsetY = -1;
	CBarcodeTextArray Symbols;

	void CopyFrom(const CLinearCodeResult& other);
};

// Whether a request with these masks asks for the symbology `bit` in some orientation.
bool AsksForSymbology(int typeMask, int orientationMask, int bit);
// The decoded letters of a matrix symbol as barcode letters, each over the whole symbol rectangle (an
// unknown letter as the session's unknown-letter code).
CBarcodeLetterArray MatrixLettersToBarcodeLetters(const CMatrixLetters& decoded, const CRect& rect);

// Decides whether to read along the image's lines or its columns; replaces the image by its
// transposition when the columns win. An empty mask is an internal error.
bool ChooseOrientation(CRLEImageHolder& image, int orientationMask);

// Fills the column histogram (range 0..width) and the per-line offsets of the zone's bars and narrows the
// zone to them; resetZone starts from the whole image, secondSetting is the retry's setting.
void LocateBarZone(CHistogram& histogram, ZObj::CArray<int32>& lineOffsets, CRect& zone, const CRLEImageData& image,
				   int resolution, int mode, bool secondSetting, bool resetZone);

// What the linear recognizers of one block share: the image with its bars upright and straightened, and
// the bar zones of its two settings. The plain and the supplement recognizer read the same block with the
// same orientations, so the first that runs fills it and the other takes it.
struct CLinearPreparation {
	struct CZone {
		bool Found = false;
		CHistogram Histogram{0, 0};
		ZObj::CArray<int32> LineOffsets;
		CRect Zone;
	};

	bool Ready = false;
	CRLEImageHolder Image;
	bool Transposed = false;
	ZObj::rational K1;
	ZObj::rational K2;
	int OffsetX = 0;
	int OffsetY = 0;
	CZone Zones[2];
};

class COneDimensionalImageRecognizer : public CBarcodeImageRecognizer {
public:
	COneDimensionalImageRecognizer(IBarcodeText& text, CRLEImageHolder& image, ZObj::IMemoryManager* outerManager,
								   bool bankStampMode, bool supplementMode);
	~COneDimensionalImageRecognizer() override;

	bool Recognize() override;
	bool CanRecognize() const;
	int GetSearchedTypes() const;

	// Shear factors that remove the bars' slant; offsets are what the shears added left and on top.
	static void Deskew(CRLEImageHolder& image, ZObj::rational& k1, ZObj::rational& k2, int& offsetX, int& offsetY);

	// Zone decoding.
	bool RecognizeZone(const CRLEImageData& image, const CRect& zone, bool supplement, bool& forward, bool& backward,
					   const CHistogram& histogram, const ZObj::CArray<int32>& lineOffsets, CLinearCodeResult& first,
					   CLinearCodeResult& second);
	static bool HasTwoLevels(const CHistogram& histogram, const CRect& zone);
	static bool IsZoneUniform(const CRect& zone, const CRLEImageData& image);
	void ExtractElements(const CHistogram& histogram, const CRect& zone, CElementList& centers,
						 CElementList& widths) const;
	static int AdjustThreshold(const CHistogram& histogram, const CElementList& centers, int threshold,
							   const CElementList& widths);
	static bool MergeThinElements(CElementList& centers, CElementList& widths, CElementList& lineWidths);

	// Bank-stamp services (bank-stamp mode only). The left edges of bars 1, 7, 13 ... (the character
	// boundaries of a Code 128 row) appended to the list; nothing when the row cannot be measured.
	void GetCharacterBoundaries(CElementList& list);
	// Every element edge appended to the list (the first bar's left edge twice); returns the dominant width
	// of six elements in pixels, or -1 (list untouched) when the row cannot be measured.
	int GetElementEdges(CElementList& list);
	void SetGuideList(const CElementList& list);
	// Work shared with the block's other linear recognizer (not owned; null: none).
	void SharePreparation(CLinearPreparation* preparation) { shared = preparation; }

private:
	bool supplementMode;
	ZObj::rational widthScale;
	bool bankStampMode;
	CElementList guideList;
	CLinearPreparation* shared = nullptr;

	// The image upright and deskewed, from the shared work when it is there.
	void prepareImage(CRLEImageHolder& image, bool& transposed, ZObj::rational& k1, ZObj::rational& k2, int& offsetX,
					  int& offsetY);
	// The bar zone of one setting of the whole image, from the shared work when it is there.
	void locateZone(CHistogram& histogram, ZObj::CArray<int32>& lineOffsets, CRect& zone, const CRLEImageData& image,
					bool secondSetting);

	bool recognizeMainCode(CRLEImageHolder& image, bool& forward, bool& backward, CLinearCodeResult& first,
						   CLinearCodeResult& second);
	bool recognizeSupplements(CRLEImageHolder& image, const CRect& mainZone, bool& forward, bool& backward,
							  CLinearCodeResult& firstSupplement, CLinearCodeResult& secondSupplement);
	bool findSupplementZone(const CRect& mainZone, const CRLEImageData& image, CHistogram& histogram,
							ZObj::CArray<int32>& lineOffsets, CLinearCodeResult& supplement, bool toTheLeft,
							bool secondSetting);
	void resolveCode39Direction(const CLinearCodeResult& first, const CLinearCodeResult& second, int& errorForward,
								int& errorBackward) const;
	void setResult(bool transposed, bool backward, const ZObj::rational& k1, const ZObj::rational& k2,
				   const CLinearCodeResult& main, const CLinearCodeResult& supplement);
	CRect addLetters(const ZObj::rational& k1, const ZObj::rational& k2, int offsetX, int offsetY, bool transposed,
					 const CRect& zone, const CBarcodeTextArray& symbols, bool backward);
	// Centers and line widths of the whole image's bar zone, and the line widths' scale; false when fewer
	// than 4 centers or the line measurement fails.
	bool measureRowElements(CElementList& centers, CElementList& lineWidths, ZObj::rational& factor);
	bool areWidthsConsistent(const CHistogram& histogram, const CRect& zone, const CElementList& lineWidths,
							 const CElementList& centers, const CElementList& widths) const;
};

// Postnet: bars of one width and two heights, read from the column histogram of the whole image.
class CPostImageRecognizer : public CBarcodeImageRecognizer {
public:
	CPostImageRecognizer(IBarcodeText& text, CRLEImageHolder& image, ZObj::IMemoryManager* outerManager)
		: CBarcodeImageRecognizer(text, image, outerManager)
	{}
	bool Recognize() override;
	// Space and bar centers, and the black area of every bar and the white area of every space between.
	static void ExtractPostalElements(const CHistogram& histogram, const CRect& zone, CElementList& centers,
									  CElementList& areas);

private:
	void addLetters(const CRect& zone, const CBarcodeTextArray& symbols, bool backward, bool transposed);
};

// Black pixels of every column over the zone's lines.
void FillZoneHistogram(CHistogram& histogram, const CRect& zone, const CRLEImageData& image);

// The two-dimensional and special recognizers. Each runs its symbology's preparer and decoder.
#define BARCODE_DECLARE_RECOGNIZER(name)                                                                               \
	class name : public CBarcodeImageRecognizer {                                                                      \
	public:                                                                                                            \
		name(IBarcodeText& text, CRLEImageHolder& image, ZObj::IMemoryManager* outerManager)                           \
			: CBarcodeImageRecognizer(text, image, outerManager)                                                       \
		{}                                                                                                             \
		bool Recognize() override;                                                                                     \
	}

BARCODE_DECLARE_RECOGNIZER(CPDF417ImageRecognizer);
BARCODE_DECLARE_RECOGNIZER(CAztecImageRecognizer);
BARCODE_DECLARE_RECOGNIZER(CDataMatrixImageRecognizer);
BARCODE_DECLARE_RECOGNIZER(CQRCodeImageRecognizer);
BARCODE_DECLARE_RECOGNIZER(CMaxiCodeImageRecognizer);

#undef BARCODE_DECLARE_RECOGNIZER

} // namespace Barcodes_PAVO4
