#include <Barcode/Linear/ImageCorrectionTools.h>

#include "../BarcodeTestSupport.h"

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;

TEST(ImageCorrectionTools, CollectRowEnds)
{
	struct CCase {
		std::vector<std::string> Rows;
		std::vector<int> Left, Right, LeftY;
		int FirstLeftmost, LastLeftmost, FirstRightmost, LastRightmost;
	};
	const CCase cases[] = {
		{{"......", "......"}, {}, {}, {}, -1, -1, -1, -1},
		// Lines starting at 5, 3, 3: the first leftmost is point 1, the last point 2.
		{{".....#..", "...####.", "...#.#.#"}, {5, 3, 3}, {6, 7, 8}, {0, 1, 2}, 1, 2, 2, 2},
		// Empty lines leave no point; y keeps the line number.
		{{"..##....", "........", "..#...#.", "........", "######.."}, {2, 2, 0}, {4, 7, 6}, {0, 2, 4}, 2, 2, 1, 1},
	};
	for (const CCase& c : cases) {
		const CRLEImageHolder image = BarcodeTest::ImageFromRows(c.Rows);
		CRowEnds ends;
		ASSERT_TRUE(BarcodeImageCorrectionTools::CollectRowEnds(image, ends));
		std::vector<int> left, right, leftY;
		for (const CRowEndPoint& p : ends.LeftEnds) {
			left.push_back(p.x);
			leftY.push_back(p.y);
		}
		for (const CRowEndPoint& p : ends.RightEnds)
			right.push_back(p.x);
		EXPECT_EQ(left, c.Left);
		EXPECT_EQ(right, c.Right);
		EXPECT_EQ(leftY, c.LeftY);
		EXPECT_EQ(ends.FirstLeftmost, c.FirstLeftmost);
		EXPECT_EQ(ends.LastLeftmost, c.LastLeftmost);
		EXPECT_EQ(ends.FirstRightmost, c.FirstRightmost);
		EXPECT_EQ(ends.LastRightmost, c.LastRightmost);
	}
}
