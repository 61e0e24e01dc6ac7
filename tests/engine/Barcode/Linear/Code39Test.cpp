#include <Barcode/Linear/Code39.h>

#include "LinearTestSupport.h"

using namespace Barcodes_PAVO4;
using namespace LinearTest;

// Symbols written by zint across lengths, with and without the modulo-43 check character, at several
// sizes and print jitters; the ends hidden (default) or shown as marked letters.
TEST(Code39, DecodesZintSymbols)
{
	ASSERT_TRUE(HaveZint()) << "zint is installed by scripts/install-deps.sh";
	struct CCase {
		std::string Data;
		bool Check;
	};
	const CCase cases[] = {{"A", false}, {"AB", true}, {"CODE 39", false}, {"HELLO-WORLD.123", true},
		{"$/+%", false}, {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", true}, {"X", true}};
	for (const CCase& c : cases) {
		const std::vector<int> modules = ZintModules(8, c.Data, c.Check ? "--vers=1" : "");
		ASSERT_FALSE(modules.empty()) << c.Data;
		for (int pixels : {2, 3, 6}) {
			const CScanLine line = MakeScanLine(modules, pixels, pixels / 3, pixels);
			for (bool omit : {true, false}) {
				CBarcodeCode39 model(c.Check, omit);
				CBarcodeTextArray letters;
				ASSERT_EQ(model.Recognize(letters, line.Widths, line.Coordinates), MA_Recognized)
					<< c.Data << " at " << pixels;
				EXPECT_EQ(TextOf(letters), omit ? Wide(c.Data) : Wide("*" + c.Data + "*")) << c.Data;
				if (!omit) {
					EXPECT_TRUE(letters.Letters.First().IsStartStop);
					EXPECT_TRUE(letters.Letters.Last().IsStartStop);
				}
				// A clean print is read with full confidence and a small error.
				EXPECT_LT(letters.ErrorSum(), 30 * (letters.Letters.Size() + 1)) << c.Data;
			}
		}
	}
}

TEST(Code39, RejectsWhatIsNotCode39)
{
	// A wrong check character: zint's symbol with the check character replaced by the next value.
	std::vector<int> modules = ZintModules(8, "AB", "--vers=1");
	const std::vector<int> other = ZintModules(8, "ABM");
	ASSERT_EQ(modules.size(), other.size());
	// "ABL" is AB with its right check character; "ABM" differs only there.
	CScanLine line = MakeScanLine(other, 3);
	CBarcodeCode39 checked(true, true);
	CBarcodeTextArray letters;
	EXPECT_EQ(checked.Recognize(letters, line.Widths, line.Coordinates), MA_NotRecognized);

	// The last symbol must be "*" while the ends are hidden.
	std::vector<int> cut = ZintModules(8, "AB");
	cut.resize(cut.size() - 10);
	line = MakeScanLine(cut, 3);
	CBarcodeCode39 model(false, true);
	EXPECT_NE(model.Recognize(letters, line.Widths, line.Coordinates), MA_Recognized);

	// An element count off by one does not fit the layout.
	modules = ZintModules(8, "AB");
	modules.pop_back();
	line = MakeScanLine(modules, 3);
	CBarcodeCode39 shorter(false, true);
	EXPECT_EQ(shorter.Recognize(letters, line.Widths, line.Coordinates), MA_LayoutMismatch);
}
