#include "RleTestSupport.h"

#include "../ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace PAVO4;
using namespace RleTest;

namespace {

TBitmap transposed(const TBitmap& b, int width)
{
	TBitmap t(width, std::vector<bool>(b.size()));
	for (size_t y = 0; y < b.size(); y++) {
		for (int x = 0; x < width; x++) {
			t[x][y] = b[y][x];
		}
	}
	return t;
}

TEST(RleImageTest, TransposeRotateMirrorAgainstPixels)
{
	std::mt19937 random(3);
	const int sizes[][2] = {{1, 1}, {5, 3}, {82, 82}, {90, 10}, {13, 120}};
	for (const auto& size : sizes) {
		const int width = size[0];
		const int height = size[1];
		const TBitmap bitmap = RandomBitmap(random, width, height, 45);
		const CRleImage image = ImageOf(bitmap, width);
		const CRleImage t = image.Transpose();
		EXPECT_EQ(t.Width(), height);
		EXPECT_EQ(t.Height(), width);
		EXPECT_EQ(BitmapOf(t), transposed(bitmap, width));
		EXPECT_EQ(t.GetDataLength(), t.Body()->ByteSize / 4) << "transposition sizes its body exactly";

		CRleImage turned(image);
		turned.RotateRight();
		TBitmap right(width, std::vector<bool>(height));
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				right[x][height - 1 - y] = bitmap[y][x];
			}
		}
		EXPECT_EQ(BitmapOf(turned), right);
		for (int k = 0; k < 3; k++) {
			turned.RotateRight();
		}
		EXPECT_EQ(BitmapOf(turned), bitmap);
		EXPECT_EQ(turned.GetHash(), image.GetHash());

		CRleImage left(image);
		left.RotateLeft();
		left.RotateRight();
		EXPECT_EQ(BitmapOf(left), bitmap);
		CRleImage half(image);
		half.Rotate180();
		TBitmap flipped(height, std::vector<bool>(width));
		for (int y = 0; y < height; y++) {
			for (int x = 0; x < width; x++) {
				flipped[height - 1 - y][width - 1 - x] = bitmap[y][x];
			}
		}
		EXPECT_EQ(BitmapOf(half), flipped);
		// The first image was shared by all the copies and never changed.
		EXPECT_EQ(BitmapOf(image), bitmap);
	}
	const CRleImage empty = ImageOf(TBitmap(4, std::vector<bool>(6)), 6);
	EXPECT_EQ(BitmapOf(empty.Transpose()), TBitmap(6, std::vector<bool>(4)));
}

TEST(RleImageTest, CropCountInvertScale)
{
	std::mt19937 random(5);
	const int width = 37;
	const int height = 23;
	const TBitmap bitmap = RandomBitmap(random, width, height, 50);
	const CRleImage image = ImageOf(bitmap, width);
	int black = 0;
	for (const auto& row : bitmap) {
		for (bool b : row) {
			black += b ? 1 : 0;
		}
	}
	EXPECT_EQ(image.CountBlack(), black);

	const ZObj::CRect rect(3, 4, 30, 20);
	const CRleImage crop = image.CropToRect(rect);
	int inRect = 0;
	TBitmap expected(rect.Height(), std::vector<bool>(rect.Width()));
	for (int y = rect.top; y < rect.bottom; y++) {
		for (int x = rect.left; x < rect.right; x++) {
			expected[y - rect.top][x - rect.left] = bitmap[y][x];
			inRect += bitmap[y][x] ? 1 : 0;
		}
	}
	EXPECT_EQ(BitmapOf(crop), expected);
	EXPECT_EQ(image.CountBlackInRect(rect), inRect);
	EXPECT_TRUE(image.CropToRect(ZObj::CRect(3, 4, 3, 20)).IsNull());
	EXPECT_EQ(BitmapOf(image.CropToRect(ZObj::CRect(0, 0, width, height))), bitmap);
	EXPECT_INTERNAL_ERROR(image.CropToRect(ZObj::CRect(0, 0, width + 1, height)));

	TBitmap inverse = bitmap;
	for (auto& row : inverse) {
		row.flip();
	}
	EXPECT_EQ(BitmapOf(image.Invert()), inverse);

	const CRleImage big = image.EnlargeByTwo();
	TBitmap doubled(2 * height, std::vector<bool>(2 * width));
	for (int y = 0; y < 2 * height; y++) {
		for (int x = 0; x < 2 * width; x++) {
			doubled[y][x] = bitmap[y / 2][x / 2];
		}
	}
	EXPECT_EQ(BitmapOf(big), doubled);
	EXPECT_EQ(BitmapOf(big.DownscaleByTwo()), bitmap);

	const CRleImage small = image.DownscaleByTwo();
	EXPECT_EQ(small.Height(), height / 2);
	EXPECT_EQ(small.Width(), (width + 1) / 2);
	TBitmap halved(height / 2, std::vector<bool>((width + 1) / 2));
	for (int y = 0; y < height / 2; y++) {
		for (int x = 0; x < width; x++) {
			if (bitmap[2 * y][x] || bitmap[2 * y + 1][x]) {
				halved[y][x / 2] = true;
			}
		}
	}
	EXPECT_EQ(BitmapOf(small), halved);
	EXPECT_TRUE(ImageOf(TBitmap{bitmap[0]}, width).DownscaleByTwo().IsNull());
}

TEST(RleImageTest, CopyOnWriteAndTrims)
{
	TBitmap bitmap(5, std::vector<bool>(12));
	bitmap[1][3] = bitmap[1][4] = bitmap[1][5] = true;
	bitmap[3][6] = bitmap[3][7] = true;
	CRleImage a = ImageOf(bitmap, 12);
	CRleImage b(a);
	EXPECT_EQ(a.Body(), b.Body());
	b.MirrorHorizontally();
	EXPECT_NE(a.Body(), b.Body());
	EXPECT_EQ(BitmapOf(a), bitmap);

	int top = 0;
	int left = 0;
	CRleImage trimmed(a);
	trimmed.TrimToContent(top, left);
	EXPECT_EQ(top, 1);
	EXPECT_EQ(left, 3);
	EXPECT_EQ(trimmed.Width(), 5);
	EXPECT_EQ(trimmed.Height(), 3);

	CRleImage eroded(a);
	eroded.ErodeRight(3, top, left);
	EXPECT_TRUE(eroded.IsNull());
	CRleImage kept(a);
	kept.ErodeRightKeepingPixels(5);
	EXPECT_EQ(kept.CountBlack(), 2);
	CRleImage narrow(a);
	narrow.RemoveNarrowRuns(2);
	EXPECT_EQ(narrow.CountBlack(), 3);

	CRleImage sheared(a);
	EXPECT_EQ(sheared.Shear(0, 1), 0);
	EXPECT_EQ(BitmapOf(sheared), bitmap);

	CRleImage scaled(a);
	scaled.ScaleToWidth(24);
	EXPECT_EQ(scaled.Width(), 24);
	EXPECT_EQ(scaled.CountBlack(), 10);

	CRleImage cleared(a);
	cleared.ClearOutsideRect(ZObj::CRect(0, 2, 12, 5));
	EXPECT_EQ(cleared.CountBlack(), 2);
	CRleImage target = ImageOf(TBitmap(5, std::vector<bool>(12)), 12);
	CRleImage::PasteRect(a, target, ZObj::CRect(4, 0, 7, 5));
	EXPECT_EQ(target.CountBlack(), 3);

	int vTop = 0;
	int vLeft = 0;
	TBitmap tall(4, std::vector<bool>(6));
	tall[0][2] = tall[1][2] = tall[1][3] = tall[2][2] = true;
	const CRleImage v = ImageOf(tall, 6).VerticalErode(1, vTop, vLeft);
	EXPECT_EQ(v.Height(), 3);
	EXPECT_EQ(vLeft, 2);
	EXPECT_EQ(v.Width(), 1);
	EXPECT_EQ(v.CountBlack(), 2);
}

} // namespace
