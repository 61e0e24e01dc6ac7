#pragma once
// A small undirected graph over vertices 0 to n - 1 as adjacency lists (edges kept in the order added, once
// in each direction, duplicates kept), with connected components and a bounded search for maximal cliques.

#include <ZObj/Array.h>

#include <cstdint>

namespace Image_PAVO4 {

typedef ZObj::CArray<int> CVertexList;

// A set of vertex indices as bits of 32-bit words.
class CVertexSet {
public:
	explicit CVertexSet(int vertexCount = 0);
	CVertexSet(const CVertexSet& other) { other.words.CopyTo(words); }
	CVertexSet(CVertexSet&& other) noexcept : words(std::move(other.words)) {}
	CVertexSet& operator=(const CVertexSet& other)
	{
		other.words.CopyTo(words);
		return *this;
	}

	bool Has(int v) const { return (words.GetPtr()[v >> 5] >> (v & 31)) & 1u; }
	void Add(int v) { words.GetPtr()[v >> 5] |= 1u << (v & 31); }
	void Remove(int v) { words.GetPtr()[v >> 5] &= ~(1u << (v & 31)); }
	bool IsEmpty() const;
	void IntersectWith(const CVertexSet& other);
	void Subtract(const CVertexSet& other);
	// Vertices in increasing order.
	void GetVertices(CVertexList& vertices) const;

private:
	ZObj::CArray<uint32_t> words;
};

class CUndirectedGraph {
public:
	explicit CUndirectedGraph(int vertexCount);

	void AddEdge(int i, int j);
	int GetVertexCount() const { return adjacency.Size(); }
	const CVertexList& GetNeighbours(int i) const;
	// One vertex list per component, components numbered in the order of their smallest vertex, each list in
	// increasing order; remembers every vertex's component.
	void GetConnectedComponents(ZObj::CArray<CVertexList>& components);
	int GetComponentOfVertex(int i) const;

private:
	ZObj::CArray<CVertexList> adjacency;
	CVertexList componentLabels;
};

// Bron-Kerbosch with pivoting, cut off after a number of recursive steps.
class CMaximalCliquesFinder {
public:
	explicit CMaximalCliquesFinder(const CUndirectedGraph& graph) : graph(graph), callLimit(0), callCount(0) {}

	// True when the search finished below the limit.
	bool FindCliques(ZObj::CArray<CVertexSet>& cliques, int limit);

private:
	const CUndirectedGraph& graph;
	int callLimit;
	int callCount;
	ZObj::CArray<CVertexSet> found;
	ZObj::CArray<CVertexSet> neighbourSets;

	void step(const CVertexSet& r, CVertexSet p, CVertexSet x);
};

} // namespace Image_PAVO4
