// Union-find construction and reset.

#include "../DisjointSetUnion.h"

#include <ZObj/Exceptions.h>

namespace Image {

namespace {

const char* const DisjointSetSource = "Image/Libraries/Algorithms/src/DisjointSetUnion";
// A parent entry that marks an element as the root of its own singleton set.
const ZObj::int32 SingletonRoot = -2;

} // namespace

CDisjointSetUnion::CDisjointSetUnion() : ready(false) {}

CDisjointSetUnion::CDisjointSetUnion(int count) : ready(false)
{
	Reset(count);
}

void CDisjointSetUnion::Reset(int count)
{
	if (count < 1) {
		parents.DeleteAll();
		ranks.DeleteAll();
		ZObj::GenerateInternalError(0, L"disjoint-set count below 1", L"", DisjointSetSource, __LINE__, count);
	}
	parents.DeleteAll();
	parents.Add(SingletonRoot, count);
	ranks.DeleteAll();
	ranks.Add(0, count);
	ready = true;
}

} // namespace Image
