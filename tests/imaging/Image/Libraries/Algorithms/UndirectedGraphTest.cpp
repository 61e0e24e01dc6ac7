// Connected components and maximal cliques.

#include "Image/Libraries/Algorithms/UndirectedGraph.h"

#include "../../Services/Core/ImageModelTestTools.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using Image::CMaximalCliquesSearch;
using Image::CUndirectedGraph;
using Image::CVertexSet;

namespace {

typedef std::vector<std::vector<int>> TGroups;

TGroups components(CUndirectedGraph& graph)
{
	ZObj::CArray<ZObj::CArray<int>> found;
	graph.GetConnectedComponents(found);
	TGroups result;
	for (int i = 0; i < found.Size(); i++) {
		result.emplace_back(found[i].GetPtr(), found[i].GetPtr() + found[i].Size());
	}
	return result;
}

CUndirectedGraph makeGraph(int n, const std::vector<std::pair<int, int>>& edges)
{
	CUndirectedGraph graph(n);
	for (const auto& edge : edges) {
		graph.AddEdge(edge.first, edge.second);
	}
	return graph;
}

} // namespace

TEST(UndirectedGraphTest, ComponentsInOrderOfTheirSmallestVertex)
{
	struct {
		int N;
		std::vector<std::pair<int, int>> Edges;
		TGroups Expected;
	} cases[] = {
		{1, {}, {{0}}},
		{5, {{3, 1}, {4, 0}}, {{0, 4}, {1, 3}, {2}}},
		{4, {{1, 2}, {1, 2}}, {{0}, {1, 2}, {3}}},
	};
	for (auto& c : cases) {
		CUndirectedGraph graph = makeGraph(c.N, c.Edges);
		EXPECT_EQ(c.Expected, components(graph));
		// A second call replaces the first result.
		EXPECT_EQ(c.Expected, components(graph));
	}
	CUndirectedGraph twice = makeGraph(3, {{1, 2}, {1, 2}});
	EXPECT_EQ(2, twice.Neighbours(1).Size());
	EXPECT_EQ(2, twice.Neighbours(2).Size());
}

TEST(UndirectedGraphTest, LongChainNeedsNoDeepRecursion)
{
	const int n = 200000;
	CUndirectedGraph graph(n);
	for (int i = 0; i + 1 < n; i++) {
		graph.AddEdge(i + 1, i);
	}
	ZObj::CArray<ZObj::CArray<int>> found;
	graph.GetConnectedComponents(found);
	ASSERT_EQ(1, found.Size());
	EXPECT_EQ(n, found[0].Size());
	EXPECT_EQ(0, graph.ComponentLabel(n - 1));
}

TEST(UndirectedGraphTest, BadArgumentsAreInternalErrors)
{
	CUndirectedGraph graph(3);
	EXPECT_INTERNAL_ERROR(graph.AddEdge(2, 2));
	EXPECT_INTERNAL_ERROR(graph.AddEdge(0, 3));
	EXPECT_INTERNAL_ERROR(graph.AddEdge(-1, 0));
	EXPECT_INTERNAL_ERROR(graph.Neighbours(3));
	EXPECT_INTERNAL_ERROR(CUndirectedGraph bad(0));
	EXPECT_INTERNAL_ERROR(graph.Reset(0));
}

TEST(MaximalCliquesSearchTest, CliquesAndStepLimits)
{
	struct {
		int N;
		std::vector<std::pair<int, int>> Edges;
		int Limit;
		TGroups Expected;
		bool Complete;
	} cases[] = {
		{1, {}, 2, {{0}}, false},
		{1, {}, 3, {{0}}, true},
		{4, {{0, 1}, {1, 2}, {0, 2}, {2, 3}}, 6, {{0, 1, 2}, {2, 3}}, true},
		{4, {{0, 1}, {1, 2}, {0, 2}, {2, 3}}, 5, {{0, 1, 2}, {2, 3}}, false},
		{3, {}, 5, {{0}, {1}, {2}}, true},
		{5, {{3, 1}, {4, 0}}, 100, {{0, 4}, {1, 3}, {2}}, true},
		{5, {{3, 1}, {4, 0}}, 0, {}, false},
	};
	for (auto& c : cases) {
		const CUndirectedGraph graph = makeGraph(c.N, c.Edges);
		CMaximalCliquesSearch search(graph);
		ZObj::CArray<CVertexSet> cliques;
		cliques.Add(CVertexSet());
		EXPECT_EQ(c.Complete, search.Search(cliques, c.Limit)) << c.N << " " << c.Limit;
		TGroups found;
		for (int i = 0; i < cliques.Size(); i++) {
			found.emplace_back();
			for (int v = cliques[i].FirstElement(); v >= 0; v = cliques[i].NextElement(v)) {
				found.back().push_back(v);
			}
		}
		EXPECT_EQ(c.Expected, found) << c.N << " " << c.Limit;
	}
}

TEST(MaximalCliquesSearchTest, SetOperationsKeepTheFirstOperandsLength)
{
	CVertexSet a;
	for (int v : {1, 5, 40, 70}) {
		a.Set(v);
	}
	CVertexSet b;
	b.Set(5);
	b.Set(1);
	const CVertexSet difference = CMaximalCliquesSearch::Difference(a, b);
	const CVertexSet intersection = CMaximalCliquesSearch::Intersection(a, b);
	EXPECT_FALSE(difference.Has(1));
	EXPECT_FALSE(difference.Has(5));
	EXPECT_TRUE(difference.Has(40));
	EXPECT_TRUE(difference.Has(70));
	EXPECT_EQ(2, intersection.Count());
	EXPECT_TRUE(intersection.Has(1) && intersection.Has(5));
}
