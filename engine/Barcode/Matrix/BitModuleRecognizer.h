#pragma once
// Reads one module cell of a run-length image as a signed darkness score, weighting the pixels near the
// cell's centre most.

#include <Barcode/Common/RleImage.h>

#include <vector>

namespace Barcodes_PAVO4 {

class CBitModuleRecognizer {
public:
	explicit CBitModuleRecognizer(const CRLEImageHolder& image);

	// The score of the cell [left, right) x [top, bottom), in [-100, 100]: positive for a dark cell. A cell
	// outside the image is an internal error.
	int Recognize(int left, int top, int right, int bottom) const;

private:
	// Where each line's runs begin, so that any line is reached without walking the ones before it.
	void BuildLineIndex();

	CRLEImageHolder image;
	std::vector<const TRunWord*> lineIndex;
};

} // namespace Barcodes_PAVO4
