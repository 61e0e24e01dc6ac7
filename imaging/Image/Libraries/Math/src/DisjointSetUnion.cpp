// Union-find with absent elements.

#include "../DisjointSetUnion.h"

#include <ZObj/Exceptions.h>

namespace Image {

namespace {

const char* const DisjointSetSource = "Image/Libraries/Algorithms/src/DisjointSetUnion";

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
	parents.Add(Absent, count);
	ranks.DeleteAll();
	ranks.Add(0, count);
	ready = true;
}

int CDisjointSetUnion::AddRange(int first, int length)
{
	parents[first] = Root;
	if (length >= 2) {
		for (int i = first + 1; i < first + length; i++) {
			parents[i] = first;
		}
		ranks[first] = 1;
	}
	return first;
}

int CDisjointSetUnion::FindRoot(int index)
{
	if (parents[index] == Absent) {
		return Absent;
	}
	int root = index;
	while (parents[root] != Root) {
		root = parents[root];
	}
	for (int i = index; i != root;) {
		const int next = parents[i];
		if (next != root) {
			parents[i] = root;
		}
		i = next;
	}
	return root;
}

int CDisjointSetUnion::UnionRoots(int a, int b)
{
	if (a == b) {
		return a;
	}
	if (ranks[a] < ranks[b]) {
		parents[a] = b;
		return b;
	}
	parents[b] = a;
	if (ranks[a] == ranks[b]) {
		ranks[a] = static_cast<ZObj::int16>(ranks[a] + 1);
	}
	return a;
}

} // namespace Image
