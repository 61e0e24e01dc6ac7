#pragma once
// Rows of a rectangle of an 8, 24 or 32-bit image as inverted grey (0 paper, 255 ink), for the grey-cluster
// binarizer. Each converted row takes its width rounded up to 4 bytes in the output.

#include <Lectra/PavoRecords.h>

#include <ZObj/FastArray.h>
#include <ZObj/Rect.h>

namespace PAVO4 {

typedef ZObj::CFastArray<unsigned char, 64> CGreyRowBuffer;

class CZeltImageToGreyConverter {
public:
	// `rect.left` must be a multiple of 8; the image 8, 24 or 32 bits with rows as long as it claims.
	CZeltImageToGreyConverter(const CZeltImage& image, const ZObj::CRect& rect);

	// Rows top + first .. top + first + count - 1 into the emptied output.
	void GetGreyRows(int first, int count, CGreyRowBuffer& output) const;
	// Appends one converted row of the image (absolute row index).
	void GetGreyRow(int imageRow, CGreyRowBuffer& output) const;
	int RowLength() const { return rowLength; }

private:
	const CZeltImage& image;
	ZObj::CRect rect;
	int rowLength;
};

// One row of ink-scale bytes (255 minus luma) from `count` pixels of 8, 24 or 32 bits.
void ConvertRowToInk(const unsigned char* in, int bitsPerPixel, int count, unsigned char* out);

} // namespace PAVO4
