#include <Barcode/Linear/Code128.h>

#include "LinearTestSupport.h"

using namespace Barcodes_PAVO4;
using namespace LinearTest;

namespace {

// Modules of a symbol built from character values: start (103-105), data, then the check (computed here
// unless given) and the stop.
std::vector<int> composeSymbol(const std::vector<int>& values, int check = -1)
{
	const char* starts[] = {"211412", "211214", "211232"};
	std::vector<int> modules;
	auto append = [&](const char* pattern) {
		for (const char* c = pattern; *c != 0; c++)
			modules.push_back(*c - '0');
	};
	append(starts[values[0] - 103]);
	int sum = values[0];
	for (size_t i = 1; i < values.size(); i++) {
		append(Code128Modules[values[i]]);
		sum += values[i] * static_cast<int>(i);
	}
	append(Code128Modules[check >= 0 ? check : sum % 103]);
	append("2331112");
	return modules;
}

int recognize(CBarcodeCode128& model, const std::vector<int>& modules, std::wstring& text, int pixels = 3,
	int jitter = 0)
{
	const CScanLine line = MakeScanLine(modules, pixels, jitter, 7);
	CBarcodeTextArray letters;
	ZObj::CArray<int> noHints;
	const int answer = model.RecognizeWithBoundaries(letters, line.Widths, 1, 1, line.Coordinates, noHints);
	text = TextOf(letters);
	return answer;
}

} // namespace

// zint chooses the code sets (C for digit runs, shifts and switches between A and B); the model reads
// them back at several sizes and jitters.
TEST(Code128, DecodesZintSymbols)
{
	ASSERT_TRUE(HaveZint()) << "zint is installed by scripts/install-deps.sh";
	const std::string cases[] = {"A", "Code", "123456", "12A", "abc123456789DEF", "Hello, World! 2026",
		"0123456789012345678901234567890123456789", "x~{|}"};
	for (const std::string& data : cases) {
		const std::vector<int> modules = ZintModules(20, data);
		ASSERT_FALSE(modules.empty()) << data;
		for (int pixels : {2, 3, 5}) {
			CBarcodeCode128 model(true, false);
			std::wstring text;
			ASSERT_EQ(recognize(model, modules, text, pixels, pixels / 4), MA_Recognized) << data << " " << pixels;
			EXPECT_EQ(text, Wide(data)) << pixels;
		}
	}
	// Control characters through code set A.
	const std::vector<int> control = ZintModules(20, "A\\tB\\nc", "--esc");
	CBarcodeCode128 model(true, false);
	std::wstring text;
	ASSERT_EQ(recognize(model, control, text), MA_Recognized);
	EXPECT_EQ(text, L"A\tB\nc");
}

TEST(Code128, Gs1Form)
{
	ASSERT_TRUE(HaveZint());
	struct CCase {
		std::string Data;
		std::wstring Text;
	};
	// The leading FNC1 is dropped; a later FNC1 ends a variable-length field.
	const CCase cases[] = {{"[01]12345678901231", L"0112345678901231"},
		{"[10]ABC123[21]XYZ", L"10ABC123\x11" L"21XYZ"}};
	for (const CCase& c : cases) {
		const std::vector<int> modules = ZintModules(16, c.Data);
		ASSERT_FALSE(modules.empty()) << c.Data;
		CBarcodeCode128 gs1(true, true);
		std::wstring text;
		ASSERT_EQ(recognize(gs1, modules, text), MA_Recognized) << c.Data;
		EXPECT_EQ(text, c.Text);
		// The plain form rejects FNC1 in the data.
		CBarcodeCode128 plain(true, false);
		EXPECT_EQ(recognize(plain, modules, text), MA_NotRecognized) << c.Data;
	}
	// The GS1 form requires FNC1 first.
	CBarcodeCode128 gs1(true, true);
	std::wstring text;
	EXPECT_EQ(recognize(gs1, ZintModules(20, "Code"), text), MA_NotRecognized);
}

TEST(Code128, CodeSetsAndCheck)
{
	struct CCase {
		const char* Name;
		std::vector<int> Values;
		int Check;
		int Answer;
		std::wstring Text;
	};
	const CCase cases[] = {
		{"Code in B", {104, 35, 79, 68, 69}, 56, MA_Recognized, L"Code"},
		{"wrong check", {104, 35, 79, 68, 69}, 57, MA_NotRecognized, L""},
		{"pairs in C", {105, 12, 34, 56}, -1, MA_Recognized, L"123456"},
		{"C then B", {105, 12, 100, 33}, -1, MA_Recognized, L"12A"},
		{"shift from A", {103, 98, 65, 34}, -1, MA_Recognized, L"aB"},
		{"NUL gives no letter", {103, 33, 64, 34}, -1, MA_Recognized, L"AB"},
		{"functions", {104, 96, 97, 100}, -1, MA_Recognized, L"\x13\x12\x14"},
	};
	for (const CCase& c : cases) {
		CBarcodeCode128 model(true, false);
		std::wstring text;
		EXPECT_EQ(recognize(model, composeSymbol(c.Values, c.Check), text), c.Answer) << c.Name;
		if (c.Answer == MA_Recognized) {
			EXPECT_EQ(text, c.Text) << c.Name;
		}
	}
}

TEST(Code128, BoundaryHints)
{
	// Hints that match no element boundary leave ranges outside the line: nothing is read and nothing is
	// touched out of bounds. A single hint gives no range at all.
	const std::vector<int> modules = composeSymbol({104, 35, 79, 68, 69});
	const CScanLine line = MakeScanLine(modules, 3);
	ZObj::CArray<int> hints;
	for (int i = 0; i < 8; i++)
		hints.Add(100000 + 33 * i);
	CBarcodeCode128 model(true, false);
	CBarcodeTextArray letters;
	EXPECT_EQ(model.RecognizeWithBoundaries(letters, line.Widths, 1, 1, line.Coordinates, hints), MA_NotRecognized);
	ZObj::CArray<int> single;
	single.Add(10);
	CBarcodeCode128 lone(true, false);
	EXPECT_EQ(lone.RecognizeWithBoundaries(letters, line.Widths, 1, 1, line.Coordinates, single), MA_NotRecognized);
}
