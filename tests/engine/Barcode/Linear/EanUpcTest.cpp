#include <Barcode/Linear/EanUpc.h>

#include "LinearTestSupport.h"

using namespace Barcodes_PAVO4;
using namespace LinearTest;

namespace {

int recognize(CBarcodeModel& model, const std::vector<int>& modules, std::wstring& text, int pixels = 3,
	int jitter = 0)
{
	const CScanLine line = MakeScanLine(modules, pixels, jitter, 11);
	CBarcodeTextArray letters;
	const int answer = model.Recognize(letters, line.Widths, line.Coordinates);
	text = TextOf(letters);
	return answer;
}

} // namespace

// zint writes each retail code (it adds the check digit); the models read the full number back.
TEST(EanUpc, DecodesZintSymbols)
{
	ASSERT_TRUE(HaveZint()) << "zint is installed by scripts/install-deps.sh";
	struct CCase {
		int Symbology;
		std::string Data;
		const char* Model;
		std::wstring Text;
	};
	const CCase cases[] = {
		{13, "590123412345", "ean13", L"5901234123457"},
		{13, "400638133393", "ean13", L"4006381333931"},
		{13, "000000000000", "ean13", L"0000000000000"},
		{34, "03600029145", "upca", L"036000291452"},
		{34, "03600029145", "ean13", L"0036000291452"},
		{13, "9638507", "ean8", L"96385074"},
		{37, "0425261", "upce", L"04252614"},
		{37, "1425261", "upce", L"14252611"},
	};
	for (const CCase& c : cases) {
		const std::vector<int> modules = ZintModules(c.Symbology, c.Data);
		ASSERT_FALSE(modules.empty()) << c.Data;
		for (int pixels : {1, 2, 4}) {
			for (int jitter : {0, pixels / 4}) {
				const std::string model = c.Model;
				std::wstring text;
				int answer;
				if (model == "ean13" || model == "upca") {
					CBarcodeEAN13AndUPCA ean(model == "ean13");
					answer = recognize(ean, modules, text, pixels, jitter);
				} else if (model == "ean8") {
					CBarcodeEAN8 ean;
					answer = recognize(ean, modules, text, pixels, jitter);
				} else {
					CBarcodeUPCE upc;
					answer = recognize(upc, modules, text, pixels, jitter);
				}
				ASSERT_EQ(answer, MA_Recognized) << c.Data << " " << model << " " << pixels << "/" << jitter;
				EXPECT_EQ(text, c.Text) << c.Data;
			}
		}
	}
}

TEST(EanUpc, RejectsWrongSymbols)
{
	ASSERT_TRUE(HaveZint());
	std::wstring text;
	// Set B digits on the left are no UPC-A: its grid pass fails, and whatever the per-digit pass reads
	// weighs far more than the EAN-13 reading, which the driver then prefers.
	{
		const CScanLine line = MakeScanLine(ZintModules(13, "590123412345"), 3);
		CBarcodeEAN13AndUPCA upca(false), ean(true);
		CBarcodeTextArray upcaLetters, eanLetters;
		ASSERT_EQ(ean.Recognize(eanLetters, line.Widths, line.Coordinates), MA_Recognized);
		if (upca.Recognize(upcaLetters, line.Widths, line.Coordinates) == MA_Recognized) {
			EXPECT_GT(upcaLetters.ErrorSum(), eanLetters.ErrorSum() + 50);
		}
	}

	// One digit changed (its modules swapped for another digit's) breaks the check.
	std::vector<int> modules = ZintModules(13, "590123412345");
	// Right-hand digit at position 8 starts after 3 + 24 + 5 elements.
	const int digit[] = {1, 4, 1, 1}; // "3" instead of whatever stood there
	for (int k = 0; k < 4; k++)
		modules[32 + k] = digit[k];
	CBarcodeEAN13AndUPCA ean13(true);
	EXPECT_EQ(recognize(ean13, modules, text), MA_NotRecognized);

	// EAN-8 of 59 elements does not fit its layout.
	CBarcodeEAN8 ean8;
	EXPECT_EQ(recognize(ean8, ZintModules(13, "590123412345"), text), MA_LayoutMismatch);
}

TEST(EanUpc, AddOns)
{
	ASSERT_TRUE(HaveZint());
	struct CCase {
		std::string Data;
		std::wstring Text;
	};
	const CCase cases[] = {{"590123412345+52495", L"52495"}, {"590123412345+34", L"34"}, {"590123412345+00000", L"00000"},
		{"590123412345+99", L"99"}, {"590123412345+12345", L"12345"}};
	for (const CCase& c : cases) {
		const std::vector<int> all = ZintModules(13, c.Data);
		// The main symbol's 59 elements and the gap before the add-on.
		ASSERT_GT(all.size(), 60u) << c.Data;
		const std::vector<int> addOn(all.begin() + 60, all.end());
		std::wstring text;
		int answer;
		if (c.Text.size() == 5) {
			CBarcodeSup5 model;
			answer = recognize(model, addOn, text);
		} else {
			CBarcodeSup2 model;
			answer = recognize(model, addOn, text);
		}
		ASSERT_EQ(answer, MA_Recognized) << c.Data;
		EXPECT_EQ(text, c.Text);
	}
	// The five-digit add-on with its parities swapped for another check value fails.
	std::vector<int> all = ZintModules(13, "590123412345+52495");
	std::vector<int> addOn(all.begin() + 60, all.end());
	// Digit 1 (5) from set B to set A: "1231" in place of "1321".
	const int setA[] = {1, 2, 3, 1};
	for (int k = 0; k < 4; k++)
		addOn[3 + k] = setA[k];
	CBarcodeSup5 model;
	std::wstring text;
	EXPECT_EQ(recognize(model, addOn, text), MA_NotRecognized);
}
