// Transition images of bitonal pages and the best-window search.

#include "../Algorithms/AlgorithmsTestTools.h"

#include "Image/Libraries/Toolset/BWImageHelper.h"

#include <cmath>

using namespace Image;
using TransformsTest::CPixels;

namespace {

CPixels blank(int width, int height, unsigned char value)
{
	CPixels pixels;
	pixels.Width = width;
	pixels.Height = height;
	pixels.Bytes.assign(static_cast<std::size_t>(width) * height, value);
	return pixels;
}

} // namespace

TEST(BWImageHelperTransitionsTest, SinglePixelsAndPlainPages)
{
	CPixels dot = blank(9, 8, 0);
	dot.Bytes[4 * 9 + 5] = 1;
	CBWImageHelper helper(TransformsTest::MakeBitonal(dot));
	const CPixels marks = TransformsTest::PixelsOf(helper.CreateTransitionsImage(false));
	for (int y = 0; y < 8; y++) {
		for (int x = 0; x < 9; x++) {
			const bool inSquare = std::abs(x - 5) <= 1 && std::abs(y - 4) <= 1;
			ASSERT_EQ(inSquare ? 1 : 0, marks.At(x, y)) << x << "," << y;
		}
	}
	for (unsigned char value : {0, 1}) {
		CBWImageHelper plain(TransformsTest::MakeBitonal(blank(12, 7, value)));
		const CPixels none = TransformsTest::PixelsOf(plain.CreateTransitionsImage(false));
		EXPECT_EQ(std::vector<unsigned char>(none.Bytes.size(), 0), none.Bytes);
	}
	EXPECT_INTERNAL_ERROR(CBWImageHelper(TransformsTest::MakeImage(blank(3, 3, 0))));
}

TEST(BWImageHelperTransitionsTest, BestWindows)
{
	CWindowCounts counts;
	EXPECT_EQ(-1, CBWImageHelper::CalculateWindowScore(counts, 10));
	counts.Black = 18;
	counts.Strokes = 18;
	const double d = 0.18;
	EXPECT_DOUBLE_EQ(d * std::exp(-(4 * d) * (4 * d)) / (std::pow(0.2, 4) + 1),
					 CBWImageHelper::CalculateWindowScore(counts, 10));

	// One stroke from 5 to 25 in a row of cells of side 10: 5, 10 and 5 pixels and a stroke in each of cells 0-2.
	CPixels row = blank(40, 20, 0);
	for (int x = 5; x < 25; x++) {
		row.Bytes[static_cast<std::size_t>(x)] = 1;
	}
	const ZObj::CPtr<IImage> image = TransformsTest::MakeBitonal(row);
	CBWImageHelper helper(image);
	// Cells 0 and 2 score best (5 pixels, mean length 5); the later one wins ties.
	EXPECT_EQ(ZObj::CRect(20, 0, 30, 10), helper.FindBestWindow(image, ZObj::CRect(0, 0, 40, 20), 10));
	EXPECT_EQ(ZObj::CRect(20, 10, 30, 20),
			  helper.FindBestWindow(TransformsTest::MakeBitonal(blank(40, 20, 0)), ZObj::CRect(0, 0, 40, 20), 10));
	EXPECT_INTERNAL_ERROR(helper.FindBestWindow(image, ZObj::CRect(0, 0, 15, 20), 10));

	// A 1000 x 1000 page at 300 dpi keeps four 180 x 180 windows, one per quadrant around the centre.
	const CPixels page = TransformsTest::RandomBitonal(1000, 1000, 5);
	CBWImageHelper pageHelper(TransformsTest::MakeBitonal(page));
	const CPixels all = TransformsTest::PixelsOf(pageHelper.CreateTransitionsImage(false));
	const CPixels best = TransformsTest::PixelsOf(pageHelper.CreateTransitionsImage(true));
	long long kept = 0;
	for (std::size_t k = 0; k < best.Bytes.size(); k++) {
		ASSERT_LE(best.Bytes[k], all.Bytes[k]);
		kept += best.Bytes[k];
	}
	EXPECT_GT(kept, 0);
	for (int y = 0; y < 1000; y++) {
		for (int x = 0; x < 1000; x++) {
			// The widening of the vertical marks may reach one pixel beyond a window.
			if (std::abs(x - 500) >= 362 || std::abs(y - 500) >= 362) {
				ASSERT_EQ(0, best.At(x, y)) << x << "," << y;
			}
		}
	}
}
