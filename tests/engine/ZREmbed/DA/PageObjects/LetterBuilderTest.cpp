#include <ZREmbed/DA/PageObjects/LetterBuilder.h>

#include "PageObjectsTestSupport.h"

using namespace DAEmbed_PAVO4;
using namespace PageObjectsTest;
using ZObj::CRect;

namespace {

class LetterBuilderTest : public CAnalysisTest {};

} // namespace

TEST_F(LetterBuilderTest, PassesJoinFragmentsCloserThanThePassNumber)
{
	Run([] {
		CImageObject components;
		CLetterBuilder builder(&components, 8, 50);
		EXPECT_EQ(38, builder.MaxLetterSize());
		EXPECT_EQ(6, builder.PassCount());
		// Gap 5 joins in pass 6; gap 6 never does; a fragment of side 38 is never a seed and only joins
		// a seed whose union stays at most 38.
		components.AddChildLast(Solid(0, 0, 10, 20));
		components.AddChildLast(Solid(15, 0, 25, 20)); // gap 5 to the first
		components.AddChildLast(Solid(100, 0, 110, 20));
		components.AddChildLast(Solid(116, 0, 126, 20)); // gap 6 to the previous
		components.AddChildLast(Solid(300, 0, 338, 10)); // larger side 38
		components.SortChildrenByPosition();
		builder.Build();
		std::vector<CRect> rects;
		for (const CImageObject* c = components.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			rects.push_back(c->Rect());
		}
		ASSERT_EQ(4u, rects.size());
		EXPECT_TRUE(SameRect(CRect(0, 0, 25, 20), rects[0]));
		EXPECT_TRUE(SameRect(CRect(100, 0, 110, 20), rects[1]));
		EXPECT_TRUE(SameRect(CRect(116, 0, 126, 20), rects[2]));
		EXPECT_EQ(400, components.GetFirstChild()->PixelCount);
	});
}
