// Four-connected raster walk of a segment with an integer error term.

#include "../RasterLineSegmentIterator.h"

#include <ZObj/Exceptions.h>

#include <cstdlib>

namespace Image {

CRasterLineSegmentIterator::CRasterLineSegmentIterator(const ZObj::CPoint& start_, const ZObj::CPoint& end_)
	: start(start_), end(end_), current(start_), error(0), finished(false), dx(std::abs(end_.x - start_.x)),
	  dy(std::abs(end_.y - start_.y)), sx(end_.x > start_.x ? 1 : -1), sy(end_.y > start_.y ? 1 : -1)
{
	error = dx - dy;
}

void CRasterLineSegmentIterator::Reset()
{
	current = start;
	error = dx - dy;
	finished = false;
}

ZObj::CPoint CRasterLineSegmentIterator::Next()
{
	if (finished) {
		ZObj::GenerateInternalError(0, L"raster walk past its end", L"",
									"Image/Libraries/Algorithms/src/RasterLineSegmentIterator", __LINE__, 0);
	}
	finished = current == end;
	// One axis per step: a single if/else, not the two tests of the diagonal walk.
	if (2 * error > -dy) {
		error -= dy;
		current.x += sx;
	} else {
		error += dx;
		current.y += sy;
	}
	return current;
}

} // namespace Image
