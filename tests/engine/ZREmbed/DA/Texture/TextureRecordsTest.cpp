#include "../../ModelTestSupport.h"

#include <ZREmbed/DA/Texture/TextureRecords.h>

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;

namespace {

TEST(TextureRecordsTest, SizesFollowTheResolution)
{
	const struct {
		int resolution, cell, reach, pixels, size, tiny, property;
	} cases[] = {
		{300, 72, 4, 16, 5, 3, 20},
		{200, 48, 2, 10, 3, 2, 13},
		{374, 89, 4, 19, 6, 3, 24},
		{4, 0, 0, 0, 0, 0, 0},
	};
	for (const auto& c : cases) {
		const CTextureSizes sizes(c.resolution);
		EXPECT_EQ(c.cell, sizes.CellSize) << c.resolution;
		EXPECT_EQ(c.reach, sizes.ClosingReach) << c.resolution;
		EXPECT_EQ(c.pixels, sizes.SpeckMaxPixels) << c.resolution;
		EXPECT_EQ(c.size, sizes.SpeckMaxSize) << c.resolution;
		EXPECT_EQ(c.tiny, sizes.TinyRunMax) << c.resolution;
		EXPECT_EQ(c.property, sizes.PropertyLimit) << c.resolution;
	}
	EXPECT_EQ(-1, ScaleTextureLength(-1, 3)) << "floor also below zero";
	EXPECT_EQ(2147483647 / 300 * 72 + (2147483647 % 300) * 72 / 300, ScaleTextureLength(2147483647, 72));
}

TEST(TextureRecordsTest, CellIndexCoversBothPageSides)
{
	ZObj::CArray<int16_t> index;
	BuildCellIndex(72, 1000, 700, index);
	ASSERT_EQ(1001, index.Size());
	EXPECT_EQ(0, index[71]);
	EXPECT_EQ(1, index[72]);
	EXPECT_EQ(13, index[999]);
	EXPECT_EQ(13, index[1000]);
	EXPECT_INTERNAL_ERROR(BuildCellIndex(0, 10, 10, index));
}

TEST(TextureRecordsTest, CellArrayOwnsItsCells)
{
	CTextureCellArray cells;
	for (int i = 0; i < 4; i++) {
		cells.Add(new CTextureCell(ZObj::CRect(i, 0, i + 1, 1)));
	}
	cells[2]->TinyRuns = 7;
	CTextureCell* copy = cells[2]->CopyCounters();
	EXPECT_EQ(7, copy->TinyRuns);
	CTextureCell* detached = cells.Detach(0);
	cells.DeleteAt(0);
	ASSERT_EQ(2, cells.Size());
	EXPECT_EQ(2, cells[0]->Rect.left);
	CTextureCellArray other;
	other.Add(detached);
	other.Add(copy);
	cells.TakeAll(other);
	EXPECT_TRUE(other.IsEmpty());
	ASSERT_EQ(4, cells.Size());
	EXPECT_EQ(0, cells[2]->Rect.left);
}

} // namespace
