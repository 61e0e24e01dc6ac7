#include <ZREmbed/DA/PageObjects/PicBuild.h>

#include "PageObjectsTestSupport.h"

using namespace DAEmbed_PAVO4;
using namespace PageObjectsTest;
using ZObj::CRect;

namespace {

class PictureBuilderTest : public CAnalysisTest {};

struct TBlock {
	CImageObject source;
	CImageObject separators;
	CImageObject discard;
	CPictureLineHolder lines;

	TBlock()
	{
		lines.PageWidth = 2480;
		lines.PageHeight = 3508;
	}
	void Build()
	{
		source.SortChildrenByPosition();
		separators.SortChildrenByPosition();
		CPictureBuilderParams params;
		CPictureBuilder(&source, &separators, lines, &discard, params).Build();
	}
	std::vector<const CImageObject*> Pictures() const
	{
		std::vector<const CImageObject*> pictures;
		for (const CImageObject* c = source.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
			if ((c->KindFlags & 0x1) != 0) {
				pictures.push_back(c);
			}
		}
		return pictures;
	}
};

} // namespace

TEST_F(PictureBuilderTest, LargeBlobTakesTouchingPiecesAndLeavesDistantText)
{
	Run([] {
		TBlock block;
		block.source.AddChildLast(Shape(100, 100, 700, 500, 0, 150000, 8000, 600));
		block.source.AddChildLast(Solid(690, 200, 760, 260));
		CImageObject* text = Shape(100, 800, 1500, 850, 0x1200, 20000, 2000, 4000);
		block.source.AddChildLast(text);
		block.Build();
		const auto pictures = block.Pictures();
		ASSERT_EQ(1u, pictures.size());
		EXPECT_TRUE(SameRect(CRect(100, 100, 760, 500), pictures[0]->Rect()));
		EXPECT_EQ(0x1u, pictures[0]->KindFlags);
		EXPECT_EQ(150000 + 70 * 60, pictures[0]->PixelCount);
		EXPECT_EQ(&block.source, text->GetParentObject());
		EXPECT_EQ(0x1200u, text->KindFlags);
		EXPECT_EQ(2, block.source.ChildCount());
	});
}

TEST_F(PictureBuilderTest, RuledFrameBecomesOnePictureWithItsDrawings)
{
	Run([] {
		TBlock block;
		// A frame of four rules, 500 x 400, around two small drawings.
		block.separators.AddChildLast(Solid(200, 200, 700, 204, 0x4));
		block.separators.AddChildLast(Solid(200, 596, 700, 600, 0x4));
		block.separators.AddChildLast(Solid(200, 200, 204, 600, 0x8));
		block.separators.AddChildLast(Solid(696, 200, 700, 600, 0x8));
		block.source.AddChildLast(Shape(300, 300, 360, 360, 0, 1500, 120, 60));
		block.source.AddChildLast(Shape(450, 420, 520, 480, 0, 1800, 120, 70));
		block.Build();
		const auto pictures = block.Pictures();
		ASSERT_EQ(1u, pictures.size());
		// The box between the rules' centres seeds the picture; the rules touching it join it.
		EXPECT_TRUE(SameRect(CRect(200, 200, 700, 600), pictures[0]->Rect()));
		EXPECT_EQ(1, block.source.ChildCount()) << "the drawings are inside the picture";
	});
}

TEST_F(PictureBuilderTest, TallNarrowPictureIsDissolvedIntoDiscard)
{
	Run([] {
		TBlock block;
		CImageObject* tall = Solid(100, 100, 150, 400, 0x1);
		block.source.AddChildLast(tall);
		block.Build();
		EXPECT_TRUE(block.Pictures().empty());
		EXPECT_EQ(&block.discard, tall->GetParentObject());
	});
}

TEST_F(PictureBuilderTest, SecondPassJoinsNearbyPiecesUnlessARuleRunsBetween)
{
	for (const bool rule : {false, true}) {
		Run([rule] {
			TBlock block;
			block.source.AddChildLast(Solid(100, 100, 400, 400, 0x1));
			CImageObject* lower = Solid(100, 460, 400, 760);
			block.source.AddChildLast(lower);
			if (rule) {
				block.separators.AddChildLast(Solid(50, 425, 450, 429, 0x4));
			}
			block.Build();
			const auto pictures = block.Pictures();
			ASSERT_EQ(1u, pictures.size());
			if (rule) {
				EXPECT_TRUE(SameRect(CRect(100, 100, 400, 400), pictures[0]->Rect()));
				EXPECT_EQ(0u, lower->KindFlags);
				EXPECT_EQ(1, block.separators.ChildCount()) << "the rule goes back to the separators";
			} else {
				EXPECT_TRUE(SameRect(CRect(100, 100, 400, 760), pictures[0]->Rect()));
			}
		});
	}
}
