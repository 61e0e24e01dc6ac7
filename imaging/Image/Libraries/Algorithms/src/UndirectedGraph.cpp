// Connected components and maximal cliques of an undirected graph.

#include "../UndirectedGraph.h"

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Image {

namespace {

const char* const GraphSource = "Image/Libraries/Algorithms/src/UndirectedGraph";

[[noreturn]] void graphError(const wchar_t* text, int line, int code)
{
	ZObj::GenerateInternalError(0, text, L"", GraphSource, line, code);
}

} // namespace

CUndirectedGraph::CUndirectedGraph(int n) : vertexCount(0)
{
	Reset(n);
}

void CUndirectedGraph::Reset(int n)
{
	if (n < 1) {
		graphError(L"graph vertex count below 1", __LINE__, n);
	}
	vertexCount = n;
	adjacency.DeleteAll();
	adjacency.SetSize(n);
	labels.DeleteAll();
}

void CUndirectedGraph::checkVertex(int vertex, int line) const
{
	if (vertex < 0 || vertex >= vertexCount) {
		graphError(L"vertex outside the graph", line, vertex);
	}
}

void CUndirectedGraph::AddEdge(int i, int j)
{
	checkVertex(i, __LINE__);
	checkVertex(j, __LINE__);
	if (i == j) {
		graphError(L"edge from a vertex to itself", __LINE__, i);
	}
	adjacency[i].Add(j);
	adjacency[j].Add(i);
}

const ZObj::CArray<int>& CUndirectedGraph::Neighbours(int vertex) const
{
	checkVertex(vertex, __LINE__);
	return adjacency[vertex];
}

int CUndirectedGraph::ComponentLabel(int vertex) const
{
	checkVertex(vertex, __LINE__);
	return labels[vertex];
}

void CUndirectedGraph::GetConnectedComponents(ZObj::CArray<ZObj::CArray<int>>& components)
{
	components.DeleteAll();
	labels.DeleteAll();
	labels.Add(-1, vertexCount);
	// An explicit stack: a component may be a chain of every vertex.
	ZObj::CArray<int> stack;
	int count = 0;
	for (int start = 0; start < vertexCount; start++) {
		if (labels[start] != -1) {
			continue;
		}
		stack.Add(start);
		while (stack.Size() > 0) {
			const int vertex = stack[stack.Size() - 1];
			stack.SetSize(stack.Size() - 1);
			if (labels[vertex] != -1) {
				continue;
			}
			labels[vertex] = count;
			const ZObj::CArray<int>& next = adjacency[vertex];
			for (int k = next.Size() - 1; k >= 0; k--) {
				if (labels[next[k]] == -1) {
					stack.Add(next[k]);
				}
			}
		}
		count++;
	}
	components.SetSize(count);
	for (int k = 0; k < vertexCount; k++) {
		components[labels[k]].Add(k);
	}
}

CMaximalCliquesSearch::CMaximalCliquesSearch(const CUndirectedGraph& graph_) : graph(graph_), stepLimit(0), stepCount(0)
{}

CVertexSet CMaximalCliquesSearch::Difference(const CVertexSet& a, const CVertexSet& b)
{
	CVertexSet result(a);
	const int common = std::min(result.GetWordCount(), b.GetWordCount());
	for (int w = 0; w < common; w++) {
		result.GetWords()[w] &= ~b.GetWords()[w];
	}
	return result;
}

CVertexSet CMaximalCliquesSearch::Intersection(const CVertexSet& a, const CVertexSet& b)
{
	CVertexSet result(a);
	for (int w = 0; w < result.GetWordCount(); w++) {
		result.GetWords()[w] &= w < b.GetWordCount() ? b.GetWords()[w] : 0u;
	}
	return result;
}

CVertexSet CMaximalCliquesSearch::neighbourSet(int vertex) const
{
	CVertexSet result;
	const ZObj::CArray<int>& next = graph.Neighbours(vertex);
	for (int k = 0; k < next.Size(); k++) {
		result.Set(next[k]);
	}
	return result;
}

bool CMaximalCliquesSearch::Search(ZObj::CArray<CVertexSet>& cliques, int limit)
{
	stepLimit = limit;
	stepCount = 0;
	found.DeleteAll();
	CVertexSet r;
	CVertexSet x;
	CVertexSet p(graph.VertexCount());
	for (int v = 0; v < graph.VertexCount(); v++) {
		p.Set(v);
	}
	Expand(r, p, x);
	cliques.DeleteAll();
	cliques = std::move(found);
	found.DeleteAll();
	return stepCount < stepLimit;
}

void CMaximalCliquesSearch::AddClique(const CVertexSet& r)
{
	// The copy holds only the words its highest member needs.
	CVertexSet copy;
	for (int v = r.FirstElement(); v >= 0; v = r.NextElement(v)) {
		copy.Set(v);
	}
	if (found.Size() == found.BufferSize()) {
		found.SetBufferSize(found.Size() + std::max(8, found.BufferSize() / 2));
	}
	found.Add(std::move(copy));
}

void CMaximalCliquesSearch::Expand(const CVertexSet& r, const CVertexSet& p, const CVertexSet& x)
{
	const int step = stepCount++;
	if (step >= stepLimit) {
		return;
	}
	if (p.IsEmpty() && x.IsEmpty()) {
		AddClique(r);
		return;
	}
	CVertexSet rr(r);
	CVertexSet pp(p);
	CVertexSet xx(x);
	// The pivot: the first vertex of largest degree among the candidates, then the tried vertices.
	int pivot = -1;
	int pivotDegree = -1;
	for (const CVertexSet* set : {&pp, &xx}) {
		for (int v = set->FirstElement(); v >= 0; v = set->NextElement(v)) {
			const int degree = graph.Neighbours(v).Size();
			if (degree > pivotDegree) {
				pivot = v;
				pivotDegree = degree;
			}
		}
	}
	if (pivot < 0) {
		graphError(L"no pivot for a clique step", __LINE__, 0);
	}
	const CVertexSet candidates = Difference(pp, neighbourSet(pivot));
	for (int v = candidates.FirstElement(); v >= 0; v = candidates.NextElement(v)) {
		const CVertexSet next = neighbourSet(v);
		rr.Set(v);
		Expand(rr, Intersection(pp, next), Intersection(xx, next));
		rr.Reset(v);
		pp.Reset(v);
		xx.Set(v);
	}
}

} // namespace Image
