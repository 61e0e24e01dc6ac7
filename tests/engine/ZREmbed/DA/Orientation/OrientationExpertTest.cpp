#include "OrientationTestSupport.h"

#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Orientation/OrientationExpert.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using namespace OrientationTest;
using PAVO4::CRleImage;
using PAVO4::CTextLayout;

namespace {

CRleImage MarkedTurned(int turns)
{
	CRleImage image = MarkedLineImage();
	for (int k = 0; k < turns % 4; k++) {
		image.RotateRight();
	}
	return image;
}

// A drawn page turned `turns` quarter turns clockwise from upright, with its layouts in both text
// directions; every line image shows the turns of the text on it.
class CDrawnLayouts : public IOrientationLayouts {
public:
	explicit CDrawnLayouts(int turns) : upright(CDrawnPage::Upright())
	{
		for (int direction = 0; direction < 2; direction++) {
			const CDrawnPage page = upright.Turned(turns + direction);
			pages[direction] = page.Image();
			page.BuildLayout(layouts[direction], MarkedTurned(turns + direction));
		}
	}
	// A blank page without text.
	CDrawnLayouts() {}

	const CRleImage& GetPageImage(int direction) override
	{
		requests[direction]++;
		return pages[direction];
	}
	const CTextLayout& GetLayout(int direction) override
	{
		requests[direction]++;
		return layouts[direction];
	}

	int requests[2] = {};

private:
	CDrawnPage upright;
	CRleImage pages[2];
	CTextLayout layouts[2];
};

TEST(OrientationExpertTest, OrientationMappings)
{
	const int opposite[] = {2, 3, 0, 1};
	for (int code = 0; code < 4; code++) {
		EXPECT_EQ(opposite[code], GetOppositeOrientation(code));
		EXPECT_EQ(code % 2, GetTextDirection(code));
	}
	EXPECT_EQ(1, GetDirectionOrientation(1));
	EXPECT_INTERNAL_ERROR(GetOppositeOrientation(4));
	EXPECT_INTERNAL_ERROR(GetTextDirection(-1));
	EXPECT_INTERNAL_ERROR(GetDirectionOrientation(2));
}

TEST(OrientationExpertTest, TurnedPagesGetTheCodeThatTurnsThemUpright)
{
	// The page turned `turns` clockwise needs (4 - turns) % 4 more clockwise quarter turns. The geometry
	// tells the text direction; reading sample lines tells the two codes of that direction apart.
	for (int turns = 0; turns < 4; turns++) {
		CScriptedManager manager(false);
		CDrawnLayouts layouts(turns);
		COrientationExpert expert(layouts, manager, nullptr);
		EXPECT_EQ((4 - turns) % 4, expert.Decide()) << turns;
		if (turns % 2 == 0) {
			EXPECT_EQ(0, layouts.requests[1]) << "the page is not analysed turned when its lines run along x";
		}
		if (turns == 0) {
			EXPECT_EQ(2, manager.Calls) << "an upright page is settled on two lines";
		}
	}
}

TEST(OrientationExpertTest, BlankPageIsUprightThroughElimination)
{
	CScriptedManager manager(false);
	CDrawnLayouts layouts;
	COrientationExpert expert(layouts, manager, nullptr);
	EXPECT_EQ(0, expert.Decide());
	EXPECT_EQ(0, manager.Calls);
}

TEST(OrientationExpertTest, CjkPagesAreDecidedByReading)
{
	const struct {
		int turns;
		bool option;
		int code;
		int calls;
	} cases[] = {
		{0, false, 0, 1}, // settled by the first sample line
		{0, true, 0, 2},  // the option skips the one-line sample: two lines settle it
		// Every code reads the first line of the page as given, turned: 0, then 1, then 2 (which settles).
		{2, false, 2, 3},
		{1, false, 3, 4},
	};
	for (const auto& c : cases) {
		CScriptedManager manager(true, c.option);
		manager.Code = 0x4E00;
		CDrawnLayouts layouts(c.turns);
		COrientationExpert expert(layouts, manager, nullptr);
		EXPECT_EQ(c.code, expert.Decide()) << c.turns;
		EXPECT_EQ(c.calls, manager.Calls) << c.turns;
	}
}

TEST(OrientationExpertTest, UserStopLeavesNothingBehind)
{
	EngineTest::CFailingManager memory;
	{
		ZObj::CMemoryManagerSwitcher switcher(&memory);
		CProgressCallback callback;
		callback.Init(nullptr, [](void*, int, int, void*) { return 0; });
		CProgressStage stage;
		stage.InitRoot(callback);
		CScriptedManager manager(false);
		CDrawnLayouts layouts(2);
		COrientationExpert expert(layouts, manager, &stage);
		const ModelTest::TCaught caught = ModelTest::Catch([&] { expert.Decide(); });
		EXPECT_TRUE(caught.Thrown);
		EXPECT_EQ(ZObj::EK_User, caught.Kind);
		EXPECT_EQ(1, manager.Calls);
	}
	EXPECT_EQ(0, memory.Live());
}

} // namespace
