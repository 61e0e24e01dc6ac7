#include "../../ModelTestSupport.h"

#include <ZREmbed/Image/Algorithms/UndirectedGraph.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace Image_PAVO4;

namespace {

std::vector<int> listOf(const CVertexList& list)
{
	return std::vector<int>(list.begin(), list.end());
}

std::set<std::vector<int>> cliquesOf(const ZObj::CArray<CVertexSet>& cliques)
{
	std::set<std::vector<int>> result;
	for (const CVertexSet& clique : cliques) {
		CVertexList members;
		clique.GetVertices(members);
		result.insert(listOf(members));
	}
	return result;
}

TEST(UndirectedGraphTest, Components)
{
	CUndirectedGraph graph(5);
	graph.AddEdge(0, 3);
	graph.AddEdge(4, 1);
	graph.AddEdge(0, 3);
	EXPECT_EQ(listOf(graph.GetNeighbours(0)), (std::vector<int>{3, 3}));
	ZObj::CArray<CVertexList> components;
	graph.GetConnectedComponents(components);
	ASSERT_EQ(components.Size(), 3);
	EXPECT_EQ(listOf(components[0]), (std::vector<int>{0, 3}));
	EXPECT_EQ(listOf(components[1]), (std::vector<int>{1, 4}));
	EXPECT_EQ(listOf(components[2]), (std::vector<int>{2}));
	EXPECT_EQ(graph.GetComponentOfVertex(4), 1);
	EXPECT_INTERNAL_ERROR(graph.AddEdge(2, 2));
	EXPECT_INTERNAL_ERROR(graph.AddEdge(0, 5));
	EXPECT_INTERNAL_ERROR(graph.GetComponentOfVertex(-1));
	EXPECT_INTERNAL_ERROR(CUndirectedGraph(0));

	// A long chain does not exhaust the stack.
	CUndirectedGraph chain(100000);
	for (int v = 0; v + 1 < 100000; v++) {
		chain.AddEdge(v, v + 1);
	}
	chain.GetConnectedComponents(components);
	EXPECT_EQ(components.Size(), 1);
}

TEST(UndirectedGraphTest, Cliques)
{
	CUndirectedGraph single(1);
	CMaximalCliquesFinder finder(single);
	ZObj::CArray<CVertexSet> cliques;
	EXPECT_TRUE(finder.FindCliques(cliques, 10));
	EXPECT_EQ(cliquesOf(cliques), (std::set<std::vector<int>>{{0}}));

	CUndirectedGraph graph(4);
	graph.AddEdge(0, 1);
	graph.AddEdge(1, 2);
	graph.AddEdge(0, 2);
	graph.AddEdge(2, 3);
	CMaximalCliquesFinder search(graph);
	EXPECT_TRUE(search.FindCliques(cliques, 100));
	EXPECT_EQ(cliquesOf(cliques), (std::set<std::vector<int>>{{0, 1, 2}, {2, 3}}));
	EXPECT_FALSE(search.FindCliques(cliques, 1));
	EXPECT_EQ(cliques.Size(), 0);
}

} // namespace
