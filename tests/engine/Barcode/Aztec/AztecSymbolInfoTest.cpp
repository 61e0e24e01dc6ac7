#include "../BarcodeTestSupport.h"

#include <Barcode/Aztec/AztecSymbolInfo.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

TEST(AztecSymbolInfo, RectanglesStayInsideThePaddedImage)
{
	const CRLEImageHolder image = ImageFromRows(std::vector<std::string>(20, "#.........#........."));
	struct TCase {
		CRect Rect;
		int Width, Height, ShiftX, ShiftY;
	} cases[] = {
		{CRect(2, 2, 18, 18), 20, 20, 0, 0},
		{CRect(-3, 4, 10, 12), 25, 20, 5, 0},
		{CRect(5, 0, 19, 21), 21, 25, 0, 2},
	};
	for (const TCase& c : cases) {
		CAztecSymbolInfo info(image, CRect(), CRect(6, 6, 10, 10), ZObj::rational(2, 1), ZObj::rational(2, 1), false);
		info.SetSymbolRect(c.Rect);
		EXPECT_EQ(info.Image()->Width, c.Width);
		EXPECT_EQ(info.Image()->LineCount, c.Height);
		EXPECT_EQ(info.ShiftX(), c.ShiftX);
		EXPECT_EQ(info.ShiftY(), c.ShiftY);
		EXPECT_EQ(info.FinderRect().left, 6 + c.ShiftX);
		const CRect back = info.GetRectInImage();
		EXPECT_EQ(back.left, c.Rect.left);
		EXPECT_EQ(back.top, c.Rect.top);
		EXPECT_EQ(back.right, c.Rect.right);
		EXPECT_EQ(back.bottom, c.Rect.bottom);
		// The image's content moved with the shift.
		EXPECT_TRUE(info.Image()->IsBlack(c.ShiftX, c.ShiftY + 3));
	}
	CAztecSymbolInfo full(image, CRect(), CRect(), ZObj::rational(1, 1), ZObj::rational(1, 1), true);
	const int sizes[][2] = {{1, 19}, {5, 37}, {12, 67}, {20, 101}, {27, 131}, {28, 135}, {32, 151}};
	for (const auto& s : sizes) {
		full.LayerCount = s[0];
		EXPECT_EQ(full.GetMatrixSize(), s[1]);
	}
}
