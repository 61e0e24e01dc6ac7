#include "UndirectedGraph.h"

#include <utility>

namespace Image_PAVO4 {

CVertexSet::CVertexSet(int vertexCount)
{
	words.SetSize((vertexCount + 31) / 32);
	for (uint32_t& word : words) {
		word = 0;
	}
}

bool CVertexSet::IsEmpty() const
{
	for (uint32_t word : words) {
		if (word != 0) {
			return false;
		}
	}
	return true;
}

void CVertexSet::IntersectWith(const CVertexSet& other)
{
	for (int k = 0; k < words.Size(); k++) {
		words.GetPtr()[k] &= other.words.GetPtr()[k];
	}
}

void CVertexSet::Subtract(const CVertexSet& other)
{
	for (int k = 0; k < words.Size(); k++) {
		words.GetPtr()[k] &= ~other.words.GetPtr()[k];
	}
}

void CVertexSet::GetVertices(CVertexList& vertices) const
{
	vertices.DeleteAll();
	for (int k = 0; k < words.Size(); k++) {
		for (uint32_t word = words.GetPtr()[k]; word != 0; word &= word - 1) {
			vertices.Add(32 * k + __builtin_ctz(word));
		}
	}
}

CUndirectedGraph::CUndirectedGraph(int vertexCount)
{
	ZOBJ_ASSERT(vertexCount >= 1);
	adjacency.SetSize(vertexCount);
	componentLabels.SetSize(vertexCount);
	for (int& label : componentLabels) {
		label = -1;
	}
}

void CUndirectedGraph::AddEdge(int i, int j)
{
	ZOBJ_ASSERT(i >= 0 && i < adjacency.Size());
	ZOBJ_ASSERT(j >= 0 && j < adjacency.Size());
	ZOBJ_ASSERT(i != j);
	adjacency[i].Add(j);
	adjacency[j].Add(i);
}

const CVertexList& CUndirectedGraph::GetNeighbours(int i) const
{
	ZOBJ_ASSERT(i >= 0 && i < adjacency.Size());
	return adjacency[i];
}

void CUndirectedGraph::GetConnectedComponents(ZObj::CArray<CVertexList>& components)
{
	const int n = adjacency.Size();
	components.DeleteAll();
	for (int& label : componentLabels) {
		label = -1;
	}
	// Depth first with an explicit stack, so long chains cannot exhaust the call stack.
	int count = 0;
	CVertexList stack;
	for (int v = 0; v < n; v++) {
		if (componentLabels[v] >= 0) {
			continue;
		}
		componentLabels[v] = count;
		stack.Add(v);
		while (stack.Size() > 0) {
			const int u = stack.Last();
			stack.DeleteLast();
			for (int w : adjacency[u]) {
				if (componentLabels[w] < 0) {
					componentLabels[w] = count;
					stack.Add(w);
				}
			}
		}
		count++;
	}
	components.SetSize(count);
	for (int v = 0; v < n; v++) {
		components[componentLabels[v]].Add(v);
	}
}

int CUndirectedGraph::GetComponentOfVertex(int i) const
{
	ZOBJ_ASSERT(i >= 0 && i < componentLabels.Size());
	return componentLabels[i];
}

bool CMaximalCliquesFinder::FindCliques(ZObj::CArray<CVertexSet>& cliques, int limit)
{
	const int n = graph.GetVertexCount();
	callLimit = limit;
	callCount = 0;
	found.DeleteAll();
	neighbourSets.DeleteAll();
	neighbourSets.SetBufferSize(n);
	for (int v = 0; v < n; v++) {
		CVertexSet neighbours(n);
		for (int w : graph.GetNeighbours(v)) {
			neighbours.Add(w);
		}
		neighbourSets.Add(std::move(neighbours));
	}
	CVertexSet all(n);
	for (int v = 0; v < n; v++) {
		all.Add(v);
	}
	step(CVertexSet(n), all, CVertexSet(n));
	found.MoveTo(cliques);
	return callCount < callLimit;
}

void CMaximalCliquesFinder::step(const CVertexSet& r, CVertexSet p, CVertexSet x)
{
	if (callCount++ >= callLimit) {
		return;
	}
	if (p.IsEmpty() && x.IsEmpty()) {
		found.Add(r);
		return;
	}
	// The pivot: most neighbours among P, then X, the first to reach the maximum.
	CVertexList members;
	int pivot = -1;
	int most = -1;
	for (const CVertexSet* set : {&p, &x}) {
		set->GetVertices(members);
		for (int v : members) {
			if (graph.GetNeighbours(v).Size() > most) {
				most = graph.GetNeighbours(v).Size();
				pivot = v;
			}
		}
	}
	CVertexSet candidates(p);
	candidates.Subtract(neighbourSets[pivot]);
	CVertexList order;
	candidates.GetVertices(order);
	for (int v : order) {
		CVertexSet withV(r);
		withV.Add(v);
		CVertexSet nextP(p);
		nextP.IntersectWith(neighbourSets[v]);
		CVertexSet nextX(x);
		nextX.IntersectWith(neighbourSets[v]);
		step(withV, std::move(nextP), std::move(nextX));
		p.Remove(v);
		x.Add(v);
	}
}

} // namespace Image_PAVO4
