#pragma once
// Recognizes the image of one bar-and-space symbol by comparing it with every sample of a table drawn at
// the image's width: the samples whose lines differ from the image rows in the fewest pixels win.

#include <Barcode/Common/RleImage.h>
#include <Barcode/Linear/BarcodeRecVariants.h>

#include <vector>

namespace Barcodes_PAVO4 {

class CSampleBarcodeSymbolRecognizer {
public:
	// `beginsWithBar`: the first element of a sample is a bar at x = 0, else a leading space.
	CSampleBarcodeSymbolRecognizer(const CBarcodeSymbolTable& table, bool flag, const CRLEImageHolder& image,
								   bool beginsWithBar);
	virtual ~CSampleBarcodeSymbolRecognizer() {}

	// Fills the list with the best samples for the image inside the rectangle (right and bottom exclusive),
	// weighted by the percentage of mismatching pixels; returns how many are kept (0 to 4).
	virtual int Recognize(CBarcodeRecVariants& variants, const CRect& rect) const;

private:
	// Run lines of an image, each ended by the line end word.
	typedef std::vector<std::vector<TRunWord>> CRunLines;

	// The cut image with every run start and end multiplied by the module count.
	static CRunLines MakeStretchedImage(const CRLEImageData& cut, int modules);
	// One sample drawn as a run line of element width x `width` per element, `stretchedWidth` wide.
	void BuildSampleLine(const CBarcodeSymbolPattern& pattern, int width, int stretchedWidth,
						 std::vector<TRunWord>& line) const;
	// The percentage of pixels in which the stretched image differs from the sample line, halves up.
	static int MeasureSampleMismatch(const CRunLines& stretched, const std::vector<TRunWord>& line, int stretchedWidth);

	const CBarcodeSymbolTable& table;
	bool flag;
	CRLEImageHolder image;
	bool beginsWithBar;
};

} // namespace Barcodes_PAVO4
