#pragma once
// Union-find over element numbers 0..count-1. The structure is usable after Reset (the count constructor
// runs it); a parent entry of -2 marks a singleton root.

#include "MathApi.h"

#include <ZObj/Array.h>
#include <ZObj/Types.h>

namespace Image {

class IMAGEMATH_API CDisjointSetUnion {
public:
	CDisjointSetUnion();
	explicit CDisjointSetUnion(int count);

	// count singleton sets; a count below 1 is an internal error and leaves both arrays empty.
	void Reset(int count);

	bool IsReady() const { return ready; }
	int Size() const { return parents.Size(); }
	const ZObj::CArray<ZObj::int32>& Parents() const { return parents; }
	const ZObj::CArray<ZObj::int16>& Ranks() const { return ranks; }

private:
	ZObj::CArray<ZObj::int32> parents;
	ZObj::CArray<ZObj::int16> ranks;
	bool ready;
};

} // namespace Image
