#include <ZREmbed/DA/Segmentation/SeparatorBuilder.h>
#include <ZREmbed/DA/Segmentation/WordBuilder.h>

#include "SegmentationTestSupport.h"

#include <vector>

using namespace DAEmbed_PAVO4;
using namespace SegmentationTest;
using ZObj::CRect;

namespace {

const int Dpi = 300;

std::vector<CRect> rectsOf(const CImageObject& container)
{
	std::vector<CRect> rects;
	for (const CImageObject* c = container.GetFirstChild(); c != nullptr; c = c->GetNextSibling()) {
		rects.push_back(c->Rect());
	}
	return rects;
}

} // namespace

TEST(SegmentationBuildersTest, SeparatorSegmentsJoin)
{
	RunInAnalysis(Dpi, [] {
		CSeparatorBuilderParams params; // align 6, gap unit 15, min length 300
		const struct {
			const char* name;
			CRect a, b;
			bool withObstacle;
			size_t expected;
		} cases[] = {
			{"close", CRect(0, 100, 400, 104), CRect(410, 101, 800, 105), false, 1},
			{"six units apart", CRect(0, 100, 400, 104), CRect(490, 100, 800, 104), false, 2},
			{"bridged by a crossing rule", CRect(0, 100, 400, 104), CRect(490, 100, 800, 104), true, 1},
			{"short dashes", CRect(0, 100, 40, 104), CRect(42, 100, 80, 104), false, 2},
			{"inside the other", CRect(0, 100, 800, 110), CRect(300, 101, 400, 103), false, 1},
			{"misaligned", CRect(0, 100, 400, 104), CRect(410, 108, 800, 112), false, 2},
		};
		for (const auto& c : cases) {
			CImageObject source;
			source.AddChildLast(Box(c.a.left, c.a.top, c.a.right, c.a.bottom, IOF_HorzSeparator));
			source.AddChildLast(Box(c.b.left, c.b.top, c.b.right, c.b.bottom, IOF_HorzSeparator));
			source.SortChildrenByPosition();
			CImageObject obstacles;
			obstacles.AddChildLast(Box(405, 0, 485, 300, IOF_VertSeparator)); // 80 wide: bridges up to 95
			CSeparatorBuilder(&source, &params, c.withObstacle ? &obstacles : nullptr).Build();
			EXPECT_EQ(rectsOf(source).size(), c.expected) << c.name;
		}
		// A solid segment joined with a non-solid one keeps both as children.
		CImageObject mixed;
		mixed.AddChildLast(Box(0, 100, 400, 104, IOF_HorzSeparator | IOF_SolidLine));
		mixed.AddChildLast(Box(410, 100, 800, 104, IOF_HorzSeparator));
		CSeparatorBuilder(&mixed, &params, nullptr).Build();
		ASSERT_EQ(mixed.ChildCount(), 1);
		EXPECT_EQ(mixed.GetFirstChild()->ChildCount(), 2);
		EXPECT_EQ(mixed.GetFirstChild()->Rect(), CRect(0, 100, 800, 104));
	});
}

TEST(SegmentationBuildersTest, DottedVerticalRulePiecesRejoin)
{
	RunInAnalysis(Dpi, [] {
		const uint32_t dotted = IOF_VertSeparator | IOF_SeparatorMark;
		CImageObject block;
		// Three pieces of one dotted rule (gaps below one unit of 15 px), a piece of another rule far to the
		// right, a black rule in line with the first and a word.
		block.AddChildLast(Box(100, 100, 104, 500, dotted));
		block.AddChildLast(Box(101, 510, 105, 900, dotted));
		block.AddChildLast(Box(100, 905, 104, 1300, dotted));
		block.AddChildLast(Box(900, 100, 904, 500, dotted));
		block.AddChildLast(Box(100, 1310, 104, 1700, IOF_VertSeparator));
		block.AddChildLast(Box(200, 100, 400, 140, IOF_Word));
		RejoinMarkedChildren(&block);
		const std::vector<CRect> rects = rectsOf(block);
		const std::vector<CRect> expected = {CRect(100, 100, 105, 1300), CRect(900, 100, 904, 500),
											 CRect(100, 1310, 104, 1700), CRect(200, 100, 400, 140)};
		EXPECT_EQ(expected, rects);
	});
}

TEST(SegmentationBuildersTest, LettersJoinIntoWords)
{
	RunInAnalysis(Dpi, [] {
		CWordBuilderParams params(0); // aligned gap 8, max gap 20
		// Three letters on one baseline, 6 apart, then one 40 further, then an inverted one.
		CImageObject letters;
		const int lefts[] = {100, 126, 152, 218, 244};
		for (int left : lefts) {
			CImageObject* letter = Box(left, 100, left + 20, 130, IOF_WordCandidate);
			if (left == 244) {
				letter->KindFlags |= IOF_Inverted;
			}
			letters.AddChildLast(letter);
		}
		CWordBuilder(&letters, &params, true).Build();
		EXPECT_EQ(rectsOf(letters), (std::vector<CRect>{CRect(100, 100, 172, 130), CRect(218, 100, 238, 130),
														CRect(244, 100, 264, 130)}));

		// Memberships at their knots.
		EXPECT_EQ(FallingMembership(10, 20, 15), ZObj::rational(1, 2));
		EXPECT_EQ(FallingMembership(10, 20, 20), ZObj::rational(0));
		EXPECT_EQ(RisingMembership(ZObj::rational(1, 4), ZObj::rational(1, 2), ZObj::rational(3, 8)),
				  ZObj::rational(1, 2));
	});
}
