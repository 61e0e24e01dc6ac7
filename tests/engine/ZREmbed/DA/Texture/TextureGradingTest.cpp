#include "TextureTestSupport.h"

#include <ZREmbed/DA/Texture/TextureGrading.h>

using namespace DAEmbed_PAVO4;
using namespace TextureTest;

namespace {

TEST(TextureGradingTest, ShortSpansCountInTheirCellOnly)
{
	// Cells of 72 on a 144 x 3 page. Row 0 is black but for column 70, row 1 black but for column 71 (that
	// gap ends at 72, in the next cell), row 2 holds a run of 3 at 100 and a run of 4 at 110.
	TBitmap bitmap(3, std::vector<bool>(144));
	for (int x = 0; x < 144; x++) {
		bitmap[0][x] = x != 70;
		bitmap[1][x] = x != 71;
	}
	for (int x = 100; x < 103; x++) {
		bitmap[2][x] = true;
	}
	for (int x = 110; x < 114; x++) {
		bitmap[2][x] = true;
	}
	const CPage page(bitmap);
	ZObj::CArray<int16_t> index;
	BuildCellIndex(72, 144, 3, index);
	CTextureCellArray cells;
	cells.Add(new CTextureCell(ZObj::CRect(0, 0, 72, 3)));
	cells.Add(new CTextureCell(ZObj::CRect(72, 0, 144, 3)));
	const CTextureGrid grid{72, 2, 3, index.GetPtr()};
	CountTinyRuns(page.view, grid, cells, 0);
	EXPECT_EQ(1, cells[0]->TinyRuns) << "the gap at column 70";
	EXPECT_EQ(1, cells[1]->TinyRuns) << "the run of 3; the run of 4 is too long";
	EXPECT_EQ(0, cells[1]->TinyRunsClosed);
	CountTinyRuns(page.view, grid, cells, 1);
	EXPECT_EQ(1, cells[1]->TinyRunsClosed);
}

TEST(TextureGradingTest, CellGradesFollowTheRules)
{
	const struct {
		int specks, tiny, tinyClosed, gain2, gain4, grade;
	} cases[] = {
		{0, 400, 5, 7, 8, 0},						// dense: 7 x 7 > 6 x 8
		{0, 400, 5, 6, 7, 1},						// 7 x 6 = 42 = 6 x 7: not 0; 3 x 6 > 2 x 7
		{0, 200, 6, 1, 1, 1}, {0, 200, 7, 1, 1, 4}, // 200 < 30 x 7
		{40, 0, 0, 0, 0, 2},  {0, 400, 5, 0, 0, 2},	 {10, 0, 0, 0, 0, 3},
		{9, 199, 0, 0, 0, 4}, {0, 300, 10, 0, 0, 3}, {0, 300, 11, 0, 0, 4},
	};
	for (const auto& c : cases) {
		CTextureCell cell;
		cell.SpeckCount = c.specks;
		cell.TinyRuns = c.tiny;
		cell.TinyRunsClosed = c.tinyClosed;
		cell.Gain2 = c.gain2;
		cell.Gain4 = c.gain4;
		EXPECT_EQ(c.grade, ClassifyCell(cell)) << c.specks << " " << c.tiny << " " << c.tinyClosed;
	}
}

TEST(TextureGradingTest, AreasNeedSmallSpecksForTheirKind)
{
	const CTextureSizes sizes(300); // 16 pixels, 5 pixels wide
	const struct {
		int kind, pixels, size;
		bool made;
	} cases[] = {
		{0, 48, 15, true},	{0, 49, 15, false}, {1, 64, 20, true},
		{1, 64, 21, false}, {2, 80, 25, true},	{3, 81, 25, false},
	};
	for (const auto& c : cases) {
		CTextureArea area{};
		EXPECT_EQ(c.made, MakeTextureArea(ZObj::CRect(1, 2, 3, 4), c.kind, c.pixels, c.size, sizes, area));
		if (c.made) {
			EXPECT_EQ(c.kind, area.Kind);
			EXPECT_EQ(c.pixels, area.SpeckPixels);
		}
	}
	CTextureArea area{};
	EXPECT_INTERNAL_ERROR(MakeTextureArea(ZObj::CRect(), 4, 0, 0, sizes, area));
}

TEST(TextureGradingTest, CoveredAreasGoUnlessOfHigherKindAndLargeEnough)
{
	const auto run = [](std::vector<CTextureArea> input) {
		CTextureAreaArray areas;
		for (const CTextureArea& a : input) {
			areas.Add(a);
		}
		RemoveCoveredAreas(areas);
		std::vector<std::pair<int, int>> kept; // (left, kind)
		for (const CTextureArea& a : areas) {
			kept.emplace_back(a.Rect.left, a.Kind);
		}
		return kept;
	};
	typedef std::vector<std::pair<int, int>> TKept;
	EXPECT_EQ((TKept{{0, 1}}), run({{ZObj::CRect(0, 0, 10, 10), 1, 0, 0}, {ZObj::CRect(0, 0, 10, 10), 1, 0, 0}}));
	EXPECT_EQ((TKept{{0, 1}, {0, 2}}),
			  run({{ZObj::CRect(0, 0, 10, 10), 1, 0, 0}, {ZObj::CRect(0, 0, 10, 10), 2, 0, 0}}));
	// Inside a 160 x 160 area of lower kind: 40 x 40 is exactly a sixteenth and stays, 39 x 40 goes.
	EXPECT_EQ((TKept{{0, 0}, {10, 1}}),
			  run({{ZObj::CRect(0, 0, 160, 160), 0, 0, 0}, {ZObj::CRect(10, 10, 50, 50), 1, 0, 0}}));
	EXPECT_EQ((TKept{{0, 0}}), run({{ZObj::CRect(0, 0, 160, 160), 0, 0, 0}, {ZObj::CRect(10, 10, 49, 50), 1, 0, 0}}));
	EXPECT_EQ((TKept{{0, 0}, {5, 0}}),
			  run({{ZObj::CRect(5, 5, 200, 20), 0, 0, 0}, {ZObj::CRect(0, 0, 160, 160), 0, 0, 0}}))
		<< "a record reaching out of the other stays";
}

} // namespace
