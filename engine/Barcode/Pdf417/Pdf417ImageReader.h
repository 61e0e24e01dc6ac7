#pragma once
// Reads a stacked symbol from a bilevel image. The left edge of the start pattern, found on the image's
// lines, gives the symbol's tilt; every line of the symbol is then scanned along the rows, its code words
// are read one code-word width after the other (so a damaged code word never shifts the next ones), and
// the code words of all scans are voted, per row and column, into the code-word matrix that the decoder
// corrects. Rows are told apart by their row indicators and clusters.

#include "Pdf417Decoder.h"

#include <Barcode/Common/RleImage.h>

namespace Barcodes_PAVO4 {

class CPDF417ImageReader {
public:
	// The symbol read with the start pattern at the left; false when no symbol decodes.
	static bool ReadUpright(const CRLEImageData& image, int codePage, bool convertBytesWithCodePage,
							IPDF417LetterWriter& letters, CPDF417LetterSpans& spans);
	// Tries the image upright (orientation 1), turned by half a turn (2) and by a quarter either way
	// (3: the image turned counter-clockwise, 4: clockwise), the orientation codes of the barcode
	// front end; `orientation` is the one that decoded, or 0.
	static bool Read(const CRLEImageHolder& image, int codePage, bool convertBytesWithCodePage,
					 IPDF417LetterWriter& letters, CPDF417LetterSpans& spans, int& orientation);

	// The code-word matrix voted from the scans of the upright image; false when the symbol's dimensions
	// cannot be read.
	static bool ReadCodeWordMatrix(const CRLEImageData& image, CPDF417CodeWordMatrix& matrix);
};

} // namespace Barcodes_PAVO4
