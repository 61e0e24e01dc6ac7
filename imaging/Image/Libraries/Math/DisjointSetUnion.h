#pragma once
// Union-find over element numbers 0..count-1 with union by rank and full path compression. An element may
// also be absent: a caller sizes the structure for every pixel of an image and switches elements on one by
// one as its sweep reaches them. Indices are not checked; one outside 0..count-1 is a caller error.

#include "MathApi.h"

#include <ZObj/Array.h>
#include <ZObj/Types.h>

namespace Image {

class IMAGEMATH_API CDisjointSetUnion {
public:
	// Parent entries: an index of the parent, or one of these marks.
	static constexpr ZObj::int32 Absent = -2;
	static constexpr ZObj::int32 Root = -1;

	CDisjointSetUnion();
	explicit CDisjointSetUnion(int count);

	// count absent elements, every rank 0; a count below 1 is an internal error.
	void Reset(int count);

	bool IsReady() const { return ready; }
	int Size() const { return parents.Size(); }
	const ZObj::CArray<ZObj::int32>& Parents() const { return parents; }
	const ZObj::CArray<ZObj::int16>& Ranks() const { return ranks; }

	// The element becomes a set of its own; returns it.
	int AddElement(int index)
	{
		parents[index] = Root;
		return index;
	}
	// first..first+length-1 become one set rooted at first (rank 1 from two elements on); returns first.
	int AddRange(int first, int length);
	// Absent for an absent element, else the root of its set; compresses the walked path.
	int FindRoot(int index);
	// Joins the sets of two roots and returns the joined set's root; on equal ranks `a` stays the root.
	int UnionRoots(int a, int b);

private:
	ZObj::CArray<ZObj::int32> parents;
	ZObj::CArray<ZObj::int16> ranks;
	bool ready;
};

} // namespace Image
