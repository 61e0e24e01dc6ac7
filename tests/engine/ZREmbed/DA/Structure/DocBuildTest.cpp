#include "../Core/DATestSupport.h"

#include <ZREmbed/DA/Layout/LineBuilder.h>
#include <ZREmbed/DA/Segmentation/RXYCBlock.h>
#include <ZREmbed/DA/Structure/DocBuild.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

namespace {

const int Resolution = 300;

CImageObject* add(CImageObject& container, const CRect& rect, uint32_t flags)
{
	CImageObject* object = new CImageObject(rect, flags);
	object->PixelCount = rect.Width() * rect.Height() / 2;
	object->RunCount = rect.Height();
	object->TopEdgePixelCount = rect.Width();
	object->MaxRunLength = rect.Width();
	container.AddChildLast(object);
	return object;
}

} // namespace

TEST(StructureDocBuild, PlainParagraphs)
{
	const struct {
		const char* what;
		int inverted;
		int normal;
		int paragraphs;
	} cases[] = {{"normal words", 0, 3, 1}, {"normal and inverted", 1, 2, 2}, {"no words", 0, 0, 0}};
	for (const auto& c : cases) {
		DATest::RunInAnalysis(Resolution, [&] {
			CRXYCBlock root(CRect(0, 0, 1000, 1000));
			CImageObject target;
			for (int i = 0; i < c.normal + c.inverted; i++) {
				add(root.Words, CRect(100, 100 + 40 * i, 600, 130 + 40 * i),
					IOF_Word | (i < c.inverted ? uint32_t(IOF_Inverted) : 0u));
			}
			CBuilder builder(&root, &target, nullptr, 0);
			builder.BuildPlainParagraphs(&root);
			EXPECT_EQ(c.paragraphs, root.Words.CountChildren(AllKinds)) << c.what;
			EXPECT_EQ(c.paragraphs, root.Words.CountChildren(IOF_Paragraph)) << c.what;
		});
	}
}

TEST(StructureDocBuild, InvertedBlocksWidenWordGaps)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CRXYCBlock block(CRect(0, 0, 1200, 100));
		block.TextHeight = 30;
		block.LineGap = 10;
		block.HorzGapThreshold = 20;
		add(block.Words, CRect(0, 0, 1200, 100), IOF_Picture);
		CLineBuilderParams plain(0);
		CBuilder::AdaptLineParams(&block, plain);
		block.KindFlags |= IOF_Inverted;
		CLineBuilderParams inverted(0);
		CBuilder::AdaptLineParams(&block, inverted);
		EXPECT_EQ(plain.WordGap * 3 / 2, inverted.WordGap);
		EXPECT_EQ(plain.GapRatio * ZObj::rational(3, 2), inverted.GapRatio);
	});
}

TEST(StructureDocBuild, BoxCornersNeedBothRules)
{
	const struct {
		bool withVertical;
		int moved;
	} cases[] = {{false, 0}, {true, 1}};
	for (const auto& c : cases) {
		DATest::RunInAnalysis(Resolution, [&] {
			CRXYCBlock root(CRect(0, 0, 1000, 1000));
			CImageObject target;
			// A solid 20-pixel square where the rules meet.
			CImageObject* mark = add(root.Words, CRect(100, 100, 120, 120), IOF_Picture);
			mark->RunCount = 20;
			mark->TopEdgePixelCount = 20;
			add(root.Objects, CRect(100, 100, 600, 104), IOF_HorzSeparator);
			if (c.withVertical) {
				add(root.Objects, CRect(100, 101, 104, 600), IOF_VertSeparator);
			}
			CBuilder builder(&root, &target, nullptr, 0);
			builder.RemoveBoxCorners(&root);
			EXPECT_EQ(c.moved, target.CountChildren(AllKinds)) << c.withVertical;
		});
	}
}

TEST(StructureDocBuild, SetAsideObjectsReturnUnlessInsideText)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CRXYCBlock root(CRect(0, 0, 1000, 1000));
		root.TextHeight = 30;
		CImageObject target;
		add(root.Words, CRect(100, 100, 600, 130), IOF_Word);
		// A dot inside the word widened by 2 pixels, and one on its own.
		add(root.Words, CRect(598, 128, 601, 131), 0);
		add(root.Words, CRect(800, 300, 803, 303), 0);
		CBuilder builder(&root, &target, nullptr, 0);
		builder.SetAsideSmallObjects(&root);
		EXPECT_EQ(2, builder.SmallObjects().CountChildren(AllKinds));
		CBuilder::ReturnSetAsideObjects(&root.Words, &builder.SmallObjects());
		EXPECT_EQ(2, root.Words.CountChildren(AllKinds));
		EXPECT_EQ(1, builder.SmallObjects().CountChildren(AllKinds));
	});
}

TEST(StructureDocBuild, NarrowInvertedTextLeavesThePage)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CRXYCBlock root(CRect(0, 0, 2000, 2000));
		CImageObject target;
		add(root.Words, CRect(100, 100, 199, 130), IOF_Word | IOF_Inverted);
		add(root.Words, CRect(100, 200, 500, 230), IOF_Word | IOF_Inverted);
		// A large blob without text bits becomes a picture.
		add(root.Words, CRect(100, 400, 600, 800), 0);
		CBuilder builder(&root, &target, nullptr, 0);
		builder.ClassifyPictures();
		EXPECT_EQ(1, target.CountChildren(AllKinds));
		EXPECT_EQ(1, root.Words.CountChildren(IOF_Picture));
		EXPECT_EQ(1, root.Words.CountChildren(IOF_Inverted));
	});
}

TEST(StructureDocBuild, RunBuildsParagraphsAndPictures)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CRXYCBlock root(CRect(0, 0, 2000, 2000));
		root.TextHeight = 25;
		root.LineGap = 15;
		root.HorzGapThreshold = 20;
		for (int line = 0; line < 3; line++) {
			for (int word = 0; word < 4; word++) {
				const int left = 100 + word * 75;
				const int top = 100 + line * 40;
				add(root.Words, CRect(left, top, left + 60, top + 25), IOF_Word);
			}
		}
		CImageObject* blob = add(root.Words, CRect(1000, 1000, 1400, 1400), 0);
		blob->PixelCount = 400 * 400 * 3 / 4;
		root.Words.SortChildrenByPosition();
		CImageObject target;
		CBuilder builder(&root, &target, nullptr, 0);
		builder.BuildParagraphsSwitch = 0;
		builder.Run();
		EXPECT_EQ(1, root.Words.CountChildren(IOF_Paragraph));
		EXPECT_EQ(1, root.Words.CountChildren(IOF_Picture));
		const CImageObject* paragraph = root.Words.GetFirstChild();
		EXPECT_EQ(CRect(100, 100, 385, 205), paragraph->Rect());
	});
}

TEST(StructureDocBuild, ParagraphPitchRatio)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CRXYCBlock block(CRect(0, 0, 1000, 200));
		block.TextHeight = 30;
		block.LineGap = 10;
		auto adapted = [&block]() {
			TParagraphParamValues values;
			values.PitchRatio = ZObj::rational(18, 4);
			values.SeparatorMargin = 25;
			values.BaseWideGapFloor = 75;
			values.SeparatorRatio = ZObj::rational(13, 20);
			values.BaseWideGapRatio = ZObj::rational(3, 2);
			CBuilder::AdaptParagraphParams(&block, values);
			return values.PitchRatio;
		};
		// 3 (S + H) / 2H = 120 / 60, below 18/4.
		EXPECT_EQ(ZObj::rational(2, 1), adapted());
		block.LineGap = 60;
		EXPECT_EQ(ZObj::rational(270, 60), adapted());
		block.KindFlags |= IOF_Inverted;
		EXPECT_EQ(ZObj::rational(2, 1), adapted());
	});
}

namespace {

// A line of a paragraph or of a marked column: a word with its vertical centre at `centre`.
void addLine(CImageObject& parent, int left, int right, int centre)
{
	add(parent, CRect(left, centre - 12, right, centre + 13), IOF_Word | IOF_HorzLine);
}

} // namespace

TEST(StructureDocBuild, MarkedColumnsMergeIntoAlignedParagraphs)
{
	const struct {
		int columnLines;
		int shift;
		bool merged;
	} cases[] = {{3, 0, true}, {3, 2, true}, {3, 9, false}, {4, 0, false}};
	for (const auto& c : cases) {
		DATest::RunInAnalysis(Resolution, [&] {
			CRXYCBlock root(CRect(0, 0, 2000, 2000));
			CImageObject* paragraph = add(root.Words, CRect(300, 100, 900, 265), IOF_Paragraph);
			for (int i = 0; i < 3; i++) {
				addLine(*paragraph, 300, 900, 112 + 60 * i);
			}
			CImageObject list;
			CImageObject* column = add(list, CRect(210, 100, 290, 100 + 60 * c.columnLines), IOF_VertSeparator);
			column->KindFlags |= IOF_SeparatorMark;
			for (int i = 0; i < c.columnLines; i++) {
				addLine(*column, 210, 290, 112 + 60 * i + (i == 1 ? c.shift : 0));
			}
			int32_t tolerances[2];
			SetMergeTolerances(tolerances);
			MergeAlignedTextAreas(tolerances, &root, &list, nullptr);
			EXPECT_EQ(c.merged ? 0 : 1, list.CountChildren(AllKinds)) << c.columnLines << " " << c.shift;
			EXPECT_EQ(c.merged ? 6 : 3, paragraph->CountChildren(AllKinds));
		});
	}
}

TEST(StructureDocBuild, SmallObjectsJoinTheNearestText)
{
	DATest::RunInAnalysis(Resolution, [&] {
		CSmallObjectLimits limits;
		SetSmallObjectLimits(limits);
		ASSERT_EQ(12, limits.MaxSize);
		ASSERT_EQ(6, limits.MaxDistance);

		CRXYCBlock root(CRect(0, 0, 2000, 2000));
		CImageObject* word = add(root.Words, CRect(100, 100, 400, 140), IOF_Word);
		CImageObject* paragraph = add(root.Words, CRect(100, 300, 900, 420), IOF_Paragraph);
		CImageObject* upperLine = add(*paragraph, CRect(100, 300, 900, 340), IOF_HorzLine);
		CImageObject* lowerLine = add(*paragraph, CRect(100, 380, 900, 420), IOF_HorzLine);

		struct Case {
			const char* what;
			CRect rect;
			uint32_t flags;
			CImageObject* joins;
		};
		const Case cases[] = {
			{"full stop 6 px right of the word", CRect(406, 130, 410, 134), 0, word},
			{"dot 7 px right of the word", CRect(407, 130, 411, 134), 0, nullptr},
			{"comma under the paragraph's lower line", CRect(500, 422, 504, 428), 0, lowerLine},
			{"accent above the upper line", CRect(300, 295, 306, 299), 0, upperLine},
			{"speck too large to be small", CRect(402, 100, 415, 113), 0, nullptr},
			{"dot of a dotted rule", CRect(406, 130, 410, 134), IOF_SeparatorMark, nullptr},
			{"copied letter", CRect(406, 130, 410, 134), IOF_CopiedToBlocks, nullptr},
		};
		for (const Case& c : cases) {
			for (bool copy : {false, true}) {
				CImageObject container;
				CImageObject* object = add(container, c.rect, c.flags);
				AssignSmallObjects(limits, &root, &container, copy);
				if (c.joins == nullptr) {
					EXPECT_EQ(object, container.GetFirstChild()) << c.what;
					EXPECT_EQ(CRect(100, 100, 400, 140), word->Rect()) << c.what;
					continue;
				}
				// The page's letters stay where they are and a copy joins; others move.
				EXPECT_EQ(copy ? 1 : 0, container.CountChildren(AllKinds)) << c.what;
				const CImageObject* joined = c.joins->GetLastChild();
				ASSERT_NE(nullptr, joined) << c.what;
				EXPECT_EQ(c.rect, joined->Rect()) << c.what;
				EXPECT_EQ(copy, joined != object) << c.what;
				// The text and its ancestors grow over the object.
				for (const CImageObject* o = c.joins; o != &root.Words; o = o->GetParentObject()) {
					CRect grown;
					grown.UnionRect(o->Rect(), c.rect);
					EXPECT_EQ(grown, o->Rect()) << c.what;
				}
				delete c.joins->GetLastChild();
				word->SetRect(CRect(100, 100, 400, 140));
			}
		}
	});
}

TEST(StructureDocBuild, BorderObjectsAndRulesOffThePageLeaveIt)
{
	DATest::RunInAnalysis(Resolution, [&] {
		const int width = 2480;
		const int height = 3508;
		CRXYCBlock root(CRect(0, 0, width, height));
		CImageObject target;
		// A vertical rule along the left margin sets the margin line; a horizontal rule touches the top edge.
		add(root.Objects, CRect(100, 200, 104, 3300), IOF_VertWhiteSeparator);
		CImageObject* offPage = add(root.Objects, CRect(300, 0, 2000, 4), IOF_HorzSeparator);
		CImageObject* blot = add(root.Words, CRect(10, 1000, 90, 1100), 0);
		CImageObject* word = add(root.Words, CRect(1000, 1000, 1500, 1030), IOF_Word);
		CBorderShadowContext border(root.Rect(), root.Objects, width, height, false);
		CBuilder builder(&root, &target, nullptr, 0);
		builder.Border = &border;
		builder.RemoveBorderObjects();
		ASSERT_EQ(2, target.CountChildren(AllKinds));
		for (const CImageObject* o = target.GetFirstChild(); o != nullptr; o = o->GetNextSibling()) {
			EXPECT_TRUE(o == blot || o == offPage);
			EXPECT_EQ(uint32_t(IOF_PictureContent), o->KindFlags);
		}
		EXPECT_EQ(word, root.Words.GetFirstChild());
		EXPECT_EQ(1, root.Objects.CountChildren(AllKinds));
	});
}
