#include "LayoutTestSupport.h"

#include <ZREmbed/DA/Layout/ParagraphBuilder.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using LayoutTest::Add;

namespace {

const int Dpi = 300;

// The values of the document analyser's text step.
CParagraphBuilderParams textStepParams()
{
	CParagraphBuilderParams p;
	p.LineHeightRatio = ZObj::rational(9, 10);
	p.SpacingRatio = ZObj::rational(1, 2);
	p.OverlapRatio = ZObj::rational(11, 20);
	p.PitchRatio = ZObj::rational(18, 4);
	p.SeparatorMargin = ScaleByResolution(1, 12);
	p.BaseWideGapFloor = ScaleByResolution(1, 4);
	p.SeparatorRatio = ZObj::rational(13, 20);
	p.BaseWideGapRatio = ZObj::rational(3, 2);
	p.MinimumPitch = ScaleByResolution(1, 20);
	p.MaximumPitch = ScaleByResolution(2, 3);
	p.GutterMargin = ScaleByResolution(3, 4);
	p.WideContainer = ScaleByResolution(2, 1);
	p.GapFloor = ScaleByResolution(1, 12);
	p.GapRatio = p.SeparatorRatio;
	p.WideGapFloor = p.BaseWideGapFloor;
	p.WideGapRatio = p.BaseWideGapRatio;
	return p;
}

} // namespace

TEST(ParagraphBuilder, LinesOfOneBlockBecomeOneParagraph)
{
	struct TCase {
		const char* Name;
		int Lines;
		int Pitch;
		int ExpectedChildren;
		int ExpectedParagraphLines;
	};
	const TCase cases[] = {
		{"a single line forms no paragraph", 1, 45, 1, 0},
		{"two lines", 2, 45, 1, 2},
		{"a third line joins the paragraph above it", 3, 45, 1, 3},
		{"lines further apart than the largest pitch", 2, 260, 2, 0},
	};
	for (const TCase& c : cases) {
		DATest::RunInAnalysis(Dpi, [&] {
			CImageObject source;
			for (int i = 0; i < c.Lines; i++) {
				Add(&source, CRect(100, 100 + c.Pitch * i, 700, 130 + c.Pitch * i), IOF_Word | IOF_HorzLine);
			}
			CImageObject separators;
			const CParagraphBuilderParams params = textStepParams();
			CParagraphBuilder builder(&source, &separators, &params);
			builder.Build();
			EXPECT_EQ(LayoutTest::ChildCount(source), c.ExpectedChildren) << c.Name;
			const CImageObject* first = source.GetFirstChild();
			const bool isParagraph = (first->KindFlags & IOF_Paragraph) != 0;
			EXPECT_EQ(isParagraph ? LayoutTest::ChildCount(*first) : 0, c.ExpectedParagraphLines) << c.Name;
		});
	}
}

TEST(ParagraphBuilder, VerticalRuleKeepsColumnsApart)
{
	for (bool withRule : {false, true}) {
		DATest::RunInAnalysis(Dpi, [&] {
			CImageObject source;
			// Two lines of two words each, the words of a line 30 pixels apart.
			for (int i = 0; i < 2; i++) {
				Add(&source, CRect(100, 100 + 45 * i, 320, 130 + 45 * i), IOF_Word | IOF_HorzLine);
				Add(&source, CRect(350, 100 + 45 * i, 570, 130 + 45 * i), IOF_Word | IOF_HorzLine);
			}
			CImageObject separators;
			if (withRule) {
				Add(&separators, CRect(333, 80, 337, 200), IOF_VertSeparator);
			}
			const CParagraphBuilderParams params = textStepParams();
			CParagraphBuilder builder(&source, &separators, &params);
			builder.Build();
			ASSERT_EQ(LayoutTest::ChildCount(source), withRule ? 2 : 1);
			for (const CImageObject* p = source.GetFirstChild(); p != nullptr; p = p->GetNextSibling()) {
				EXPECT_NE(p->KindFlags & IOF_Paragraph, 0u);
				EXPECT_EQ(LayoutTest::ChildCount(*p), withRule ? 2 : 4);
			}
		});
	}
}

TEST(ParagraphBuilder, NullContainersAreInternalErrors)
{
	DATest::RunInAnalysis(Dpi, [] {
		CImageObject container;
		const CParagraphBuilderParams params;
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { CParagraphBuilder(nullptr, &container, &params); }));
		EXPECT_TRUE(ModelTest::RaisesInternalError([&] { CParagraphBuilder(&container, nullptr, &params); }));
	});
}
