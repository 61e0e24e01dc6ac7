#pragma once
// The walk over the pixels that differ between two run-length lines, shared by xor, column runs,
// boundary counts and transposition.

#include "../RleLine.h"

namespace Image {

// Calls visit(a, c) for every maximal interval [a, c) of pixels black in exactly one of the two lines. A
// line's 16-bit values in memory order are its boundaries (start, end, start, ...) and the terminator's
// start 0x7FFF, above every coordinate, stops the walk; the parity of the values passed tells whether a
// line is inside a stroke.
template <class TVisit> inline void ForEachRleDifference(const CRleStroke* a, const CRleStroke* b, TVisit visit)
{
	const int16* baseA = reinterpret_cast<const int16*>(a);
	const int16* baseB = reinterpret_cast<const int16*>(b);
	const int16* pa = baseA;
	const int16* pb = baseB;
	bool inside = false;
	int open = 0;
	for (;;) {
		const int xa = *pa;
		const int xb = *pb;
		const int x = xa < xb ? xa : xb;
		if (x == RleTerminatorStart) {
			return;
		}
		pa += xa == x ? 1 : 0;
		pb += xb == x ? 1 : 0;
		const bool now = (((pa - baseA) ^ (pb - baseB)) & 1) != 0;
		if (now != inside) {
			if (now) {
				open = x;
			} else {
				visit(open, x);
			}
			inside = now;
		}
	}
}

} // namespace Image
