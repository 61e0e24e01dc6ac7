#pragma once
// Walks the pixels of a segment between two integer points one axis step at a time (never diagonally), so
// consecutive points are 4-neighbours and the walk visits |dx| + |dy| + 1 points.
//
// Full walk: p = GetCurrentPoint(); while (!IsFinished()) { use p; p = Next(); }

#include "AlgorithmsApi.h"

#include <ZObj/Rect.h>

namespace Image {

class IMAGEALG_API CRasterLineSegmentIterator {
public:
	CRasterLineSegmentIterator(const ZObj::CPoint& start, const ZObj::CPoint& end);

	void Reset();
	ZObj::CPoint GetCurrentPoint() const { return current; }
	// One step; stepping after the walk has finished is an internal error.
	ZObj::CPoint Next();
	bool IsFinished() const { return finished; }
	bool IsAtEnd() const { return current == end; }

private:
	ZObj::CPoint start;
	ZObj::CPoint end;
	ZObj::CPoint current;
	int error;
	bool finished;
	int dx;
	int dy;
	int sx;
	int sy;
};

} // namespace Image
