#include "OrientationTestSupport.h"

#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Orientation/OrientationLayoutsBuilder.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using namespace OrientationTest;
using PAVO4::CRleImage;
using PAVO4::CTextLayout;

namespace {

// Analyses a page as the drawn-page model does, counting its calls and remembering the page it saw.
class CModelAnalysis : public IOrientationPageAnalysis {
public:
	int Calls = 0;
	int Width = -1;
	int Height = -1;

	CTextLayout* AnalyzeTurnedPage(const CRleImage& page, int, CProgressStage*) override
	{
		Calls++;
		Width = page.IsNull() ? 0 : page.Width();
		Height = page.IsNull() ? 0 : page.Height();
		CTextLayout* layout = new CTextLayout();
		CDrawnPage::Upright().Turned(3).Turned(1).BuildLayout(*layout, MarkedLineImage());
		return layout;
	}
};

TEST(OrientationLayoutsBuilderTest, TheTurnedDirectionIsBuiltOnceAndOnlyWhenAsked)
{
	const CDrawnPage drawn = CDrawnPage::Upright().Turned(3);
	const CRleImage page = drawn.Image();
	CTextLayout result;
	CModelAnalysis analysis;
	COrientationLayoutsBuilder builder(page, 300, result, analysis, nullptr);
	EXPECT_EQ(&result, &builder.GetLayout(0));
	EXPECT_EQ(page.Body(), builder.GetPageImage(0).Body());
	EXPECT_EQ(0, analysis.Calls) << "direction 0 builds nothing";

	const CTextLayout& turned = builder.GetLayout(1);
	EXPECT_EQ(&turned, &builder.GetLayout(1));
	EXPECT_EQ(1, analysis.Calls);
	EXPECT_EQ(page.Height(), analysis.Width) << "the page was turned a quarter turn";
	EXPECT_EQ(page.Width(), analysis.Height);
	EXPECT_EQ(analysis.Width, builder.GetPageImage(1).Width());
	EXPECT_INTERNAL_ERROR(builder.GetLayout(2));

	// The expert over the builder reads the turned page when the page as given has vertical lines.
	CScriptedManager manager(false);
	CTextLayout given;
	drawn.BuildLayout(given, MarkedLineImage());
	CModelAnalysis second;
	COrientationLayoutsBuilder layouts(page, 300, given, second, nullptr);
	COrientationExpert expert(layouts, manager, nullptr);
	expert.Decide();
	EXPECT_EQ(1, second.Calls);
}

TEST(OrientationLayoutsBuilderTest, AnEmptyPageIsAnalysedAsItIs)
{
	CTextLayout result;
	CModelAnalysis analysis;
	COrientationLayoutsBuilder builder(CRleImage(), 300, result, analysis, nullptr);
	builder.GetLayout(1);
	EXPECT_EQ(1, analysis.Calls);
	EXPECT_EQ(0, analysis.Width);
	EXPECT_TRUE(builder.GetPageImage(1).IsNull());
}

} // namespace
