#pragma once
// A small adjacency-list graph over the vertices 0..n-1 whose job is to split its vertices into connected
// components, and the search of its maximal cliques. Edges are stored once at each end, in the order they
// were added; an edge added twice is stored twice.

#include "AlgorithmsApi.h"

#include <ZObj/Array.h>
#include <ZObj/BitSet.h>

namespace Image {

class IMAGEALG_API CUndirectedGraph {
public:
	// n below 1 is an internal error.
	explicit CUndirectedGraph(int n);

	void Reset(int n);
	// Both ends inside the graph and different, else an internal error.
	void AddEdge(int i, int j);
	// Components numbered by their smallest vertex, each listing its vertices in increasing order; the
	// caller's previous content is replaced.
	void GetConnectedComponents(ZObj::CArray<ZObj::CArray<int>>& components);

	int VertexCount() const { return vertexCount; }
	const ZObj::CArray<int>& Neighbours(int vertex) const;
	// Meaningful after GetConnectedComponents.
	int ComponentLabel(int vertex) const;

private:
	int vertexCount;
	ZObj::CArray<ZObj::CArray<int>> adjacency;
	ZObj::CArray<int> labels;

	void checkVertex(int vertex, int line) const;
};

typedef ZObj::CDynamicBitSet<> CVertexSet;

// Bron-Kerbosch with a pivot over bit sets, with a cap on the number of recursive steps.
class IMAGEALG_API CMaximalCliquesSearch {
public:
	explicit CMaximalCliquesSearch(const CUndirectedGraph& graph);

	// Fills `cliques` with the maximal cliques in the order found; true when the search took fewer steps
	// than the limit (false: the list may be incomplete).
	bool Search(ZObj::CArray<CVertexSet>& cliques, int stepLimit);

	// A copy of a without the members of b; a copy of a keeping only the members of b.
	static CVertexSet Difference(const CVertexSet& a, const CVertexSet& b);
	static CVertexSet Intersection(const CVertexSet& a, const CVertexSet& b);

private:
	const CUndirectedGraph& graph;
	int stepLimit;
	int stepCount;
	ZObj::CArray<CVertexSet> found;

	void Expand(const CVertexSet& r, const CVertexSet& p, const CVertexSet& x);
	void AddClique(const CVertexSet& r);
	CVertexSet neighbourSet(int vertex) const;
};

} // namespace Image
