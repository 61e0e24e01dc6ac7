#include <Barcode/Linear/Code25.h>

#include "LinearTestSupport.h"

using namespace Barcodes_PAVO4;
using namespace LinearTest;

// zint writes each member of the family, with and without its check digit where it has one.
TEST(Code25, DecodesZintSymbols)
{
	ASSERT_TRUE(HaveZint()) << "zint is installed by scripts/install-deps.sh";
	enum TKind { Interleaved, Industrial, Iata, Matrix };
	struct CCase {
		TKind Kind;
		int Symbology;
		std::string Data;
		bool Check;
		std::wstring Text;
	};
	const CCase cases[] = {
		{Interleaved, 3, "12345670", false, L"12345670"},
		{Interleaved, 3, "1234567", true, L"1234567"},
		{Interleaved, 3, "00", false, L"00"},
		{Interleaved, 3, "98765432109876543210", false, L"98765432109876543210"},
		{Industrial, 7, "1234567890", false, L"1234567890"},
		{Industrial, 7, "7", false, L"7"},
		{Iata, 4, "1234567890", false, L"1234567890"},
		{Matrix, 2, "1234567890", false, L"1234567890"},
		{Matrix, 2, "4711", true, L"4711"},
	};
	for (const CCase& c : cases) {
		const std::vector<int> modules = ZintModules(c.Symbology, c.Data, c.Check ? "--vers=1" : "");
		ASSERT_FALSE(modules.empty()) << c.Data;
		for (int pixels : {2, 3, 6}) {
			const CScanLine line = MakeScanLine(modules, pixels, pixels / 3, pixels);
			CBarcodeTextArray letters;
			int answer;
			if (c.Kind == Interleaved) {
				CBarcodeInterl25 model(c.Check);
				answer = model.Recognize(letters, line.Widths, line.Coordinates);
			} else if (c.Kind == Matrix) {
				CBarcodeMatrix25 model(c.Check);
				answer = model.Recognize(letters, line.Widths, line.Coordinates);
			} else {
				CBarcodeIndustrialAndIATA25 model(c.Kind == Industrial);
				answer = model.Recognize(letters, line.Widths, line.Coordinates);
			}
			ASSERT_EQ(answer, MA_Recognized) << c.Data << " " << pixels;
			EXPECT_EQ(TextOf(letters), c.Text) << c.Data;
		}
	}
}

TEST(Code25, RejectsWhatDoesNotFit)
{
	ASSERT_TRUE(HaveZint());
	CBarcodeTextArray letters;
	// The check digit of 1234567 is 0: 12345671 fails the check.
	const CScanLine wrong = MakeScanLine(ZintModules(3, "12345671"), 3);
	CBarcodeInterl25 checked(true);
	EXPECT_EQ(checked.Recognize(letters, wrong.Widths, wrong.Coordinates), MA_NotRecognized);

	// Industrial and IATA prints differ in start and stop only: each model reads its own.
	const std::vector<int> industrial = ZintModules(7, "123456");
	const CScanLine line = MakeScanLine(industrial, 3);
	CBarcodeIndustrialAndIATA25 iata(false);
	EXPECT_NE(iata.Recognize(letters, line.Widths, line.Coordinates), MA_Recognized);

	// Wide spaces inside the digits are no Industrial print.
	CScanLine wideSpaces = MakeScanLine(industrial, 3);
	for (int i = 7; i < wideSpaces.Widths.Size() - 6; i += 2)
		wideSpaces.Widths[i] = 9;
	CBarcodeIndustrialAndIATA25 model(true);
	EXPECT_EQ(model.Recognize(letters, wideSpaces.Widths, wideSpaces.Coordinates), MA_NotRecognized);
}
