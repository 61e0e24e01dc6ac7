#include "PackedBits.h"

#include <ZObj/PackedRuns.h>

namespace PAVO4 {

namespace {

static_assert(RleTerminatorStart == ZObj::PackedRuns::TerminatorStart &&
				  RleTerminatorEnd == ZObj::PackedRuns::TerminatorEnd,
			  "the engine's rows end as the shared conversions end them");

inline unsigned char backgroundByte(int foreground)
{
	return static_cast<unsigned char>(foreground - 1);
}

} // namespace

int PackedRowStride(int width, int alignment)
{
	const int unit = 8 * alignment;
	return (width + unit - 1) / unit * alignment;
}

TRleRun* PackedBitsToRleLines(const unsigned char* rows, int width, TRleRun* out, int foreground, int alignment,
							  int rowCount)
{
	const int stride = width > 0 ? PackedRowStride(width, alignment) : 0;
	return ZObj::PackedRuns::ToRuns(rows, width, stride, backgroundByte(foreground), out, rowCount);
}

const TRleRun* RleLinesToPackedBits(const TRleRun* lines, unsigned char* out, int width, int foreground, int alignment,
									int rowCount)
{
	const int stride = width > 0 ? PackedRowStride(width, alignment) : 0;
	return ZObj::PackedRuns::FromRuns(lines, out, stride, backgroundByte(foreground), rowCount);
}

} // namespace PAVO4
