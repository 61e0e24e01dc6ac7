// Packed 1-bit rows and run-length lines, and the scale tables of run-length scaling.

#include "../RleLine.h"

#include <ZObj/PackedRuns.h>

namespace Image {

static_assert(RleTerminatorStart == ZObj::PackedRuns::TerminatorStart &&
				  RleTerminatorEnd == ZObj::PackedRuns::TerminatorEnd,
			  "the library's lines end as the shared conversions end them");

CRleStroke* PackedBitsToRleLines(const unsigned char* rows, int width, CRleStroke* output, int ink, int alignment,
								 int rowCount)
{
	// Positions are written as 16-bit values: a wider row would wrap them.
	if (width > RleMaxWidth) {
		RleCheckSize(width, 1);
	}
	return ZObj::PackedRuns::ToRuns(rows, width, PackedRowStride(width, alignment),
									static_cast<unsigned char>(ink != 0 ? 0x00 : 0xFF), output, rowCount);
}

const CRleStroke* RleLinesToPackedBits(const CRleStroke* lines, unsigned char* rows, int width, int ink, int alignment,
									   int rowCount)
{
	return ZObj::PackedRuns::FromRuns(lines, rows, PackedRowStride(width, alignment),
									  static_cast<unsigned char>(ink != 0 ? 0x00 : 0xFF), rowCount);
}

void MakeScaleTable(int sourceLength, int count, int32* table, int phase)
{
	table[0] = 0;
	if (count <= 0) {
		return;
	}
	const int q = sourceLength / count;
	const int s = sourceLength % count;
	int accumulator = phase;
	int value = 0;
	for (int k = 1; k <= count; k++) {
		accumulator += s;
		value += q;
		if (accumulator >= count) {
			value++;
			accumulator -= count;
		}
		table[k] = value;
	}
}

} // namespace Image
