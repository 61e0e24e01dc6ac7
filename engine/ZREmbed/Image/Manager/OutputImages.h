#pragma once
// Images handed to the caller: one result buffer holding a CZeltImage record, then the rows, each padded to
// a multiple of 4 bytes, the record's Image pointing behind the record in the same buffer.

#include <Lectra/PavoRecords.h>
#include <ZREmbed/Rle/RleImage.h>

class COutputBufferHolder;

namespace PAVO4 {

// Row length of an output image, padded to 4 bytes; only 1, 8 and 24 bits can be written (internal error
// otherwise).
int PaddedOutputRowLength(int width, int bitsPerPixel);

// Writes the run-length image as a 1-bit image: runs (black) become 0 bits, everything else 1 bits, padding
// bits 1. `resolution` goes into the record as given.
void WriteBinaryImageToBuffer(const CRleImage& image, int resolution, COutputBufferHolder& holder);

// Copies an engine-owned image (described by a record) into a result buffer.
class COutputZeltImage {
public:
	explicit COutputZeltImage(const CZeltImage& source) : source(source) {}

	int GetExportSize() const;
	void Export(COutputBufferHolder& holder) const;
	// Writes the record at `recordOffset` and the rows at `dataOffset`, which then moves behind them; for
	// records embedded in larger result buffers.
	void ExportAt(COutputBufferHolder& holder, int recordOffset, int& dataOffset) const;

private:
	const CZeltImage& source;
};

} // namespace PAVO4
