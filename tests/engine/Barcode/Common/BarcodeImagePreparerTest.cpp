#include "../BarcodeTestSupport.h"

#include <Barcode/Common/BarcodeImagePreparer.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;

namespace {

// A preparer with the PDF417 limits that records what the base hands to the derived steps.
class CTestPreparer : public CBarcodeImagePreparer {
public:
	CTestPreparer(const CRLEImageHolder* image, int maxArea = 1311750)
		: CBarcodeImagePreparer(image, 15, 300, 7), maxArea(maxArea)
	{}
	int orientationCalls = 0;
	int seenWidth = 0;
	int seenHeight = 0;
	void Invert(CRLEImageHolder& image) { InvertImage(image, true); }

protected:
	int GetMinSymbolSize() const override { return 7; }
	int GetMaxImageArea() const override { return maxArea; }
	bool FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted) override
	{
		orientationCalls++;
		seenWidth = image->Width;
		seenHeight = image->LineCount;
		orientation = 1;
		inverted = false;
		return true;
	}
	bool FindSymbolRect(CRLEImageHolder& image, int, CRect& rect) override
	{
		rect = CRect(0, 0, image->Width, image->LineCount);
		return true;
	}

private:
	int maxArea;
};

std::vector<std::string> blackBox(int width, int height, int left, int top, int boxWidth, int boxHeight)
{
	std::vector<std::string> rows(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.'));
	for (int y = top; y < top + boxHeight; y++) {
		for (int x = left; x < left + boxWidth; x++) {
			rows[y][x] = '#';
		}
	}
	return rows;
}

} // namespace

TEST(BarcodeImagePreparerTest, CropsFramesAndRejectsSmallImages)
{
	struct Case {
		int boxWidth;
		int boxHeight;
		bool prepared;
	};
	const Case cases[] = {{0, 0, false}, {6, 20, false}, {7, 7, true}, {12, 9, true}};
	for (const Case& c : cases) {
		CRLEImageHolder image = ImageFromRows(blackBox(30, 25, 5, 3, c.boxWidth, c.boxHeight));
		CTestPreparer preparer(&image);
		EXPECT_EQ(c.prepared, preparer.Prepare()) << c.boxWidth;
		if (c.prepared) {
			EXPECT_EQ(c.boxWidth + 4, preparer.seenWidth);
			EXPECT_EQ(c.boxHeight + 4, preparer.seenHeight);
			EXPECT_TRUE(preparer.GetWorkImage()->IsBlack(2, 2));
			EXPECT_FALSE(preparer.GetWorkImage()->IsBlack(1, 2));
			EXPECT_EQ(1, preparer.GetOrientation());
		} else {
			EXPECT_EQ(0, preparer.orientationCalls);
		}
		EXPECT_EQ(30, image->Width); // the caller's image is untouched
	}
}

TEST(BarcodeImagePreparerTest, HalvesOnlyAboveTheArea)
{
	for (int extra : {0, 1}) {
		CRLEImageHolder image = ImageFromRows(blackBox(40, 30, 0, 0, 40, 30));
		CTestPreparer preparer(&image, 40 * 30 - extra);
		ASSERT_TRUE(preparer.Prepare());
		EXPECT_EQ(extra == 0 ? 44 : 24, preparer.seenWidth);
	}
}

TEST(BarcodeImagePreparerTest, InversionAndHelpers)
{
	CRLEImageHolder image = ImageFromRows(blackBox(10, 10, 4, 4, 3, 3));
	CTestPreparer preparer(&image);
	preparer.Invert(image);
	EXPECT_EQ(7, image->Width);
	EXPECT_EQ(7, image->LineCount);
	EXPECT_EQ(0, image->CountBlackPixels());
	struct Case {
		int orientation;
		int bit;
	};
	for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 4}, Case{3, 8}, Case{4, 2}, Case{5, 0}}) {
		EXPECT_EQ(c.bit, OrientationToMaskBit(c.orientation));
	}
	EXPECT_FALSE(IsWithinAbsLimits(1, 1, 0, 1));
	EXPECT_TRUE(IsWithinAbsLimits(-1, 2, 0, 1));
}
