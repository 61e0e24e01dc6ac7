#include <ZREmbed/DA/PageObjects/Histogram.h>

#include "../Texture/TextureTestSupport.h"

#include <gtest/gtest.h>

using namespace DAEmbed_PAVO4;
using ZObj::CRect;

namespace {

class SpeckProcessorsTest : public TextureTest::CAreaPoolTest {};

// A 2 x 2 grid of 10-pixel cells with the cell index of its 21 coordinates.
struct TGrid {
	TGrid()
	{
		for (int i = 0; i < 4; i++) {
			cells.Add(new CTextureCell(CRect((i % 2) * 10, (i / 2) * 10, (i % 2) * 10 + 10, (i / 2) * 10 + 10)));
		}
		BuildCellIndex(10, 20, 20, index);
		distributor.Cells = cells.GetPtr();
		distributor.CellCount = cells.Size();
		distributor.GridWidth = 2;
		distributor.CellIndex = index.GetPtr();
		distributor.CellIndexSize = index.Size();
		distributor.SpeckMaxPixels = 6;
		distributor.SpeckMaxSize = 4;
	}
	CTextureCellArray cells;
	ZObj::CArray<int16_t> index;
	CImageObjectDistributor distributor;
};

void addArea(CSimpleConnAreaList& list, const CRect& rect, int pixels)
{
	list.AddLast(new CSimpleConnArea(rect, pixels));
}

int speckCopies(const CTextureCell& cell)
{
	int n = 0;
	for (const CSimpleConnArea* s = cell.Specks.First(); s != nullptr; s = CSimpleConnAreaList::Next(s)) {
		n++;
	}
	return n;
}

} // namespace

TEST_F(SpeckProcessorsTest, DistributorCountsSpecksInEveryCellTheyTouch)
{
	Run([] {
		TGrid grid;
		CSimpleConnAreaList areas;
		addArea(areas, CRect(8, 8, 12, 12), 6); // a speck at the limits, over four cells
		addArea(areas, CRect(1, 1, 5, 5), 7);	// one pixel too many
		addArea(areas, CRect(1, 1, 6, 3), 3);	// one column too wide
		grid.distributor.ProcessObjects(areas);
		EXPECT_TRUE(areas.IsEmpty());
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(1, grid.cells[i]->SpeckCount);
			EXPECT_EQ(1, speckCopies(*grid.cells[i]));
		}
		// Forty more specks in the first cell: counted, but only 39 copies in all.
		for (int k = 0; k < 40; k++) {
			addArea(areas, CRect(1, 1, 2, 2), 1);
		}
		grid.distributor.ProcessObjects(areas);
		EXPECT_EQ(41, grid.cells[0]->SpeckCount);
		EXPECT_EQ(39, speckCopies(*grid.cells[0]));
		// The first cell row ends at row 10: its cells are finalised and lose their copies.
		grid.distributor.OnStripeDone(10);
		EXPECT_EQ(0, speckCopies(*grid.cells[0]));
		EXPECT_EQ(0, speckCopies(*grid.cells[1]));
		EXPECT_EQ(1, speckCopies(*grid.cells[2]));
		EXPECT_EQ(41, grid.cells[0]->SpeckCount);
		grid.distributor.OnStripeDone(20);
	});
}

TEST_F(SpeckProcessorsTest, CounterAddsSpeckPixelsOnly)
{
	Run([] {
		CSmallImageObjectCounter counter;
		counter.SpeckMaxPixels = 10;
		counter.SpeckMaxSize = 5;
		CSimpleConnAreaList areas;
		addArea(areas, CRect(0, 0, 5, 5), 10);
		addArea(areas, CRect(0, 0, 5, 6), 4);
		addArea(areas, CRect(0, 0, 2, 2), 3);
		counter.ProcessObjects(areas);
		EXPECT_EQ(13, counter.SpeckPixelTotal);
		EXPECT_TRUE(areas.IsEmpty());
	});
}

TEST_F(SpeckProcessorsTest, CalculatorCountsEveryAreaClampedIntoItsHistograms)
{
	Run([] {
		CImageObjectPropertiesCalculator calculator(1, 10, 1, 5);
		calculator.SpeckMaxPixels = 4;
		calculator.SpeckMaxSize = 3;
		CSimpleConnAreaList areas;
		addArea(areas, CRect(0, 0, 2, 2), 4); // a speck
		addArea(areas, CRect(0, 0, 9, 1), 9); // size 9 lands in the last size counter
		addArea(areas, CRect(0, 0, 1, 1), 0); // zero pixels land in the first pixel counter
		addArea(areas, CRect(0, 0, 3, 3), 40);
		calculator.ProcessObjects(areas);
		EXPECT_TRUE(areas.IsEmpty());
		EXPECT_EQ(4, calculator.SpeckPixelTotal);
		EXPECT_EQ(1, calculator.PixelCountHistogram.At(1));
		EXPECT_EQ(1, calculator.PixelCountHistogram.At(4));
		EXPECT_EQ(1, calculator.PixelCountHistogram.At(9));
		EXPECT_EQ(1, calculator.PixelCountHistogram.At(10));
		EXPECT_EQ(1, calculator.SizeHistogram.At(5));
		EXPECT_EQ(2, calculator.SizeHistogram.At(1) + calculator.SizeHistogram.At(2));
		// Sizes 1, 2, 3, 5: from the peak at 1 the counters dip to 0 at 4 and rise again at 5.
		EXPECT_EQ(4, calculator.SizePeakEnd());
	});
}
