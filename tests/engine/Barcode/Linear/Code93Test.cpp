#include <Barcode/Linear/Code93.h>

#include "LinearTestSupport.h"

using namespace Barcodes_PAVO4;
using namespace LinearTest;

// zint writes Code 93 with both check characters and the full-ASCII shift pairs.
TEST(Code93, DecodesZintSymbols)
{
	ASSERT_TRUE(HaveZint()) << "zint is installed by scripts/install-deps.sh";
	const std::string cases[] = {"TEST93", "A", "CODE 93-$/+%.", "abc", "Hello, World!", "x{|}~;<=>?@[]^_`",
		"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
	for (const std::string& data : cases) {
		const std::vector<int> modules = ZintModules(25, data);
		ASSERT_FALSE(modules.empty()) << data;
		for (int pixels : {2, 3, 6}) {
			const CScanLine line = MakeScanLine(modules, pixels, pixels / 6, pixels);
			CBarcodeCode93 model;
			CBarcodeTextArray letters;
			ASSERT_EQ(model.Recognize(letters, line.Widths, line.Coordinates), MA_Recognized) << data << " " << pixels;
			EXPECT_EQ(TextOf(letters), Wide(data));
		}
	}
	// Control characters through the ($) shift.
	const CScanLine control = MakeScanLine(ZintModules(25, "A\\tB", "--esc"), 3);
	CBarcodeCode93 model;
	CBarcodeTextArray letters;
	ASSERT_EQ(model.Recognize(letters, control.Widths, control.Coordinates), MA_Recognized);
	EXPECT_EQ(TextOf(letters), L"A\tB");
}

TEST(Code93, RejectsBrokenChecksAndShifts)
{
	ASSERT_TRUE(HaveZint());
	// K replaced by the pattern of another value: the check fails.
	std::vector<int> modules = ZintModules(25, "TEST93");
	const int kStart = static_cast<int>(modules.size()) - 7 - 6;
	const std::vector<int> zero = {1, 3, 1, 1, 1, 2}, one = {1, 1, 1, 2, 1, 3};
	const std::vector<int> current(modules.begin() + kStart, modules.begin() + kStart + 6);
	const std::vector<int>& replacement = current == zero ? one : zero;
	std::copy(replacement.begin(), replacement.end(), modules.begin() + kStart);
	CScanLine line = MakeScanLine(modules, 3);
	CBarcodeCode93 model;
	CBarcodeTextArray letters;
	EXPECT_EQ(model.Recognize(letters, line.Widths, line.Coordinates), MA_NotRecognized);

	// A symbol 1.5 times as wide as the others is no Code 93 print.
	modules = ZintModules(25, "TEST93");
	line = MakeScanLine(modules, 4);
	for (int k = 6; k < 12; k++)
		line.Widths[k] = line.Widths[k] * 3 / 2;
	for (int k = 0; k < line.Widths.Size(); k++)
		line.Coordinates[k + 2] = line.Coordinates[k + 1] + line.Widths[k];
	CBarcodeCode93 wide;
	EXPECT_EQ(wide.Recognize(letters, line.Widths, line.Coordinates), MA_NotRecognized);
}
