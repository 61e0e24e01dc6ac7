#include <Barcode/Linear/Codabar.h>

#include "LinearTestSupport.h"

using namespace Barcodes_PAVO4;
using namespace LinearTest;

// zint writes Codabar with its start and stop characters, optionally with the modulo-16 check character;
// the text keeps the ends as marked letters and leaves the check character out.
TEST(Codabar, DecodesZintSymbols)
{
	ASSERT_TRUE(HaveZint()) << "zint is installed by scripts/install-deps.sh";
	const std::string cases[] = {"A1B", "A1234B", "C$-:/.+D", "D0123456789A", "B40156C"};
	for (const std::string& data : cases) {
		for (bool check : {false, true}) {
			const std::vector<int> modules = ZintModules(18, data, check ? "--vers=1" : "");
			ASSERT_FALSE(modules.empty()) << data;
			for (int pixels : {2, 3, 6}) {
				const CScanLine line = MakeScanLine(modules, pixels, pixels / 3, pixels);
				CBarcodeCodabar model(check);
				CBarcodeTextArray letters;
				ASSERT_EQ(model.Recognize(letters, line.Widths, line.Coordinates), MA_Recognized)
					<< data << " " << check << " " << pixels;
				EXPECT_EQ(TextOf(letters), Wide(data));
				EXPECT_TRUE(letters.Letters.First().IsStartStop);
				EXPECT_TRUE(letters.Letters.Last().IsStartStop);
			}
		}
	}
	// Without a check character in the print, the model that expects one finds the sum wrong.
	const CScanLine line = MakeScanLine(ZintModules(18, "A1234B"), 3);
	CBarcodeCodabar checked(true);
	CBarcodeTextArray letters;
	EXPECT_EQ(checked.Recognize(letters, line.Widths, line.Coordinates), MA_NotRecognized);
	// Start, one data character and stop are too few when a check character is expected.
	const CScanLine shortLine = MakeScanLine(ZintModules(18, "A1B"), 3);
	CBarcodeCodabar shortChecked(true);
	EXPECT_EQ(shortChecked.Recognize(letters, shortLine.Widths, shortLine.Coordinates), MA_NotRecognized);
}
