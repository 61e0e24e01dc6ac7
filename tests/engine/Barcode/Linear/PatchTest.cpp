#include <Barcode/Linear/Patch.h>

#include "LinearTestSupport.h"

using namespace Barcodes_PAVO4;
using namespace LinearTest;

TEST(Patch, ReadsTheSixLetters)
{
	struct CCase {
		std::vector<int> Bars;
		std::wstring Text;
		int Weight;
	};
	// Bars with narrow spaces of 10 between them.
	const CCase cases[] = {{{30, 10, 30, 10}, L"3", 0}, {{10, 30, 10, 30}, L"T", 0}, {{30, 30, 10, 10}, L"1", 0},
						   {{10, 10, 30, 30}, L"6", 0}, {{30, 10, 10, 30}, L"2", 0}, {{10, 30, 30, 10}, L"4", 0}};
	for (const CCase& c : cases) {
		std::vector<int> widths;
		for (size_t i = 0; i < c.Bars.size(); i++) {
			widths.push_back(c.Bars[i]);
			if (i + 1 < c.Bars.size())
				widths.push_back(10);
		}
		const CScanLine line = MakeScanLine(widths, 1);
		CBarcodePatch model;
		CBarcodeTextArray letters;
		ASSERT_EQ(model.Recognize(letters, line.Widths, line.Coordinates), MA_Recognized);
		EXPECT_EQ(TextOf(letters), c.Text);
		EXPECT_EQ(letters.Letters[0].Weight, c.Weight);
	}
	// Three wide bars: the two earlier ones count as wide, the third weighs as a badly printed narrow bar;
	// the confidence drops by twice the weight, as there is no check character.
	const CScanLine three = MakeScanLine({30, 10, 30, 10, 30, 10, 10}, 1);
	CBarcodePatch model;
	CBarcodeTextArray letters;
	ASSERT_EQ(model.Recognize(letters, three.Widths, three.Coordinates), MA_Recognized);
	EXPECT_EQ(TextOf(letters), L"1");
	EXPECT_EQ(letters.Letters[0].Weight, 37);
	EXPECT_EQ(letters.Letters[0].Confidence, 26);
	// Four equal bars weigh 96: a confidence below 20 shows the request's unknown letter instead.
	InBarcodeCall([] {
		const CScanLine equal = MakeScanLine({30, 10, 30, 10, 30, 10, 30}, 1);
		CBarcodePatch patch;
		CBarcodeTextArray text;
		ASSERT_EQ(patch.Recognize(text, equal.Widths, equal.Coordinates), MA_Recognized);
		EXPECT_EQ(TextOf(text), L"?");
		EXPECT_EQ(text.Letters[0].Confidence, 0);
	});
}
