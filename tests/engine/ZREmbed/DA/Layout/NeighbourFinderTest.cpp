#include "LayoutTestSupport.h"

#include <ZREmbed/DA/Layout/NeighbourFinder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

using namespace DAEmbed_PAVO4;
using LayoutTest::Add;

namespace {

const int Dpi = 288; // R/72 = 4, R/4 = 72

typedef std::set<std::pair<int, int>> TLinks;

// The links of the root's children as (index, index) pairs for one direction at the first index's end.
TLinks linksOf(CDocumentObject* root, TNeighbourDirection direction)
{
	std::vector<CDocumentObject*> blocks;
	for (CImageObject* child = root->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
		blocks.push_back(child->GetDocumentObject());
	}
	TLinks links;
	for (size_t i = 0; i < blocks.size(); i++) {
		CGraphNode* node = NodeOf(blocks[i]);
		for (CGraphLink* link = CGraphLink::FirstOf(node); link != nullptr; link = link->NextOf(node)) {
			if (link->DirectionAt(node) == direction) {
				CDocumentObject* other = DocumentOfNode(link->OtherNode(node));
				const size_t j = std::find(blocks.begin(), blocks.end(), other) - blocks.begin();
				links.insert({static_cast<int>(i), static_cast<int>(j)});
			}
		}
	}
	return links;
}

struct TBuilt {
	TLinks Right;
	TLinks Below;
	std::vector<CRect> Rects;
};

// Builds the graph over words at the given rectangles (their order after the position sort is the index).
TBuilt build(const std::vector<CRect>& words, uint32_t flags = IOF_Word)
{
	TBuilt built;
	DATest::RunInAnalysis(Dpi, [&] {
		CImageObject source;
		for (const CRect& r : words) {
			Add(&source, r, flags);
		}
		CImageObject extras;
		CNeighbourFinderParams params;
		CNeighbourFinder finder(&params);
		CDocumentObject* root = finder.Build(&source, &extras);
		built.Right = linksOf(root, ND_Right);
		built.Below = linksOf(root, ND_Below);
		built.Rects = LayoutTest::ChildRects(*root);
		delete root;
	});
	return built;
}

} // namespace

TEST(NeighbourFinder, EmptyPageGivesAnEmptyRoot)
{
	DATest::RunInAnalysis(Dpi, [] {
		CImageObject source;
		CImageObject extras;
		CNeighbourFinderParams params;
		CNeighbourFinder finder(&params);
		CDocumentObject* root = finder.Build(&source, &extras);
		EXPECT_EQ(root->Kind, DOK_Container);
		EXPECT_EQ(root->Rect(), CRect(0, 0, 32767, 32767));
		EXPECT_FALSE(root->HasChildren());
		delete root;
	});
}

TEST(NeighbourFinder, LinksBlocksBesideAndBelowWithOppositeEnds)
{
	// In position order: 0 and 1 side by side; 2 right of 1 but only touching its bottom edge; 3 below 0.
	const TBuilt built = build(
		{CRect(100, 100, 200, 150), CRect(300, 100, 400, 150), CRect(100, 300, 200, 350), CRect(500, 150, 600, 200)});
	EXPECT_EQ(built.Right, (TLinks{{0, 1}}));
	EXPECT_EQ(built.Below, (TLinks{{0, 3}}));
}

TEST(NeighbourFinder, NearerBlockHidesAFartherOneItOverlapsEnough)
{
	// Seen from block 0, block 1 stands in front of block 2; 1 and 2 overlap vertically by 30 rows,
	// more than half the smaller height (25): 2 is hidden. With 3 rows of overlap it is not.
	const TBuilt hidden = build({CRect(100, 100, 200, 150), CRect(300, 100, 400, 150), CRect(500, 120, 600, 170)});
	EXPECT_EQ(hidden.Right, (TLinks{{0, 1}, {1, 2}}));
	const TBuilt visible = build({CRect(100, 100, 200, 150), CRect(300, 100, 400, 150), CRect(500, 147, 600, 197)});
	EXPECT_EQ(visible.Right, (TLinks{{0, 1}, {0, 2}, {1, 2}}));
}

TEST(NeighbourFinder, WideRuleHasNoSideNeighbours)
{
	DATest::RunInAnalysis(Dpi, [] {
		CImageObject source;
		Add(&source, CRect(100, 100, 200, 150), IOF_Word);
		Add(&source, CRect(300, 100, 900, 104), IOF_HorzSeparator);
		Add(&source, CRect(1000, 100, 1100, 150), IOF_Word);
		CImageObject extras;
		CNeighbourFinderParams params;
		CNeighbourFinder finder(&params);
		CDocumentObject* root = finder.Build(&source, &extras);
		const TLinks right = linksOf(root, ND_Right);
		// The two words (grown upwards, they sort before the rule) see each other across the rule, which takes
		// no part.
		EXPECT_EQ(right, (TLinks{{0, 1}}));
		delete root;
	});
}

TEST(NeighbourFinder, TextBlocksGrowTowardsTheirNeighbours)
{
	// R/72 = 4. Block 0 grows by the clamp 4 * 4 towards the page edge and, with its right neighbour 6
	// pixels away, by the lower clamp 4 on the right; block 1 (expanded after 0) sees a left gap of 1 and
	// grows by 4 there, and by 16 on its open right side. Both move up by min(top / 2, height / 4) = 12.
	const TBuilt built = build({CRect(100, 100, 200, 150), CRect(206, 100, 300, 150)});
	ASSERT_EQ(built.Rects.size(), 2u);
	EXPECT_EQ(built.Rects[0], CRect(84, 88, 204, 154));
	EXPECT_EQ(built.Rects[1], CRect(202, 88, 316, 154));
}

TEST(NeighbourFinder, TextUnderlinesStayOutOfTheGraph)
{
	for (bool besideRule : {false, true}) {
		DATest::RunInAnalysis(Dpi, [&] {
			CImageObject source;
			Add(&source, CRect(100, 100, 300, 130), IOF_Word);
			CImageObject extras;
			if (besideRule) {
				// A vertical rule within 1/20 inch of the underline makes it a separator of the page.
				Add(&extras, CRect(305, 50, 308, 200), IOF_VertSeparator);
			}
			Add(&extras, CRect(100, 135, 300, 137), IOF_HorzSeparator);
			CNeighbourFinderParams params;
			CNeighbourFinder finder(&params);
			CDocumentObject* root = finder.Build(&source, &extras);
			EXPECT_EQ(LayoutTest::ChildCount(*root), besideRule ? 3 : 1) << besideRule;
			delete root;
		});
	}
}

TEST(NeighbourFinder, RebuildLinksTheMovedBlocksAfresh)
{
	DATest::RunInAnalysis(Dpi, [] {
		CImageObject source;
		Add(&source, CRect(100, 100, 200, 150), IOF_Word);
		Add(&source, CRect(300, 100, 400, 150), IOF_Word);
		CImageObject extras;
		CNeighbourFinderParams params;
		CNeighbourFinder finder(&params);
		CDocumentObject* root = finder.Build(&source, &extras);
		EXPECT_EQ(linksOf(root, ND_Right), (TLinks{{0, 1}}));
		// The second block now stands below the first.
		root->GetLastChild()->SetRect(CRect(100, 300, 200, 350));
		finder.Rebuild(root);
		EXPECT_TRUE(linksOf(root, ND_Right).empty());
		EXPECT_EQ(linksOf(root, ND_Below), (TLinks{{0, 1}}));
		EXPECT_EQ(linksOf(root, ND_Above), (TLinks{{1, 0}}));
		delete root;
	});
}
