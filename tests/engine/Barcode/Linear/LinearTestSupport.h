#pragma once
// Support of the bar-width symbology tests: symbols written by the zint encoder, read back as module
// runs, and turned into scan lines of pixel widths with a fixed-seed jitter.

#include <Barcode/Linear/BarcodeModel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace LinearTest {

inline bool HaveZint() { return std::system("command -v zint >/dev/null 2>&1") == 0; }

// The element widths in modules of the first row of a symbol zint writes (bar first), or empty when zint
// refused the data.
inline std::vector<int> ZintModules(int symbology, const std::string& data, const std::string& options = "")
{
	const std::string command = "zint -b " + std::to_string(symbology) + " --dump " + options + " -d '" + data + "' 2>/dev/null";
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return {};
	std::string line;
	int c;
	while ((c = fgetc(pipe)) != EOF && c != '\n')
		line += static_cast<char>(c);
	pclose(pipe);
	// Hexadecimal digits, one module per bit, most significant first; padding zeros at the end.
	std::vector<int> bits;
	for (char h : line) {
		int v;
		if (h >= '0' && h <= '9')
			v = h - '0';
		else if (h >= 'A' && h <= 'F')
			v = h - 'A' + 10;
		else
			continue;
		for (int b = 3; b >= 0; b--)
			bits.push_back((v >> b) & 1);
	}
	while (!bits.empty() && bits.back() == 0)
		bits.pop_back();
	size_t start = 0;
	while (start < bits.size() && bits[start] == 0)
		start++;
	std::vector<int> runs;
	for (size_t i = start; i < bits.size(); i++) {
		if (i == start || bits[i] != bits[i - 1])
			runs.push_back(0);
		runs.back()++;
	}
	return runs;
}

// A scan line of `modules` at `pixels` pixels per module; each width moves by up to `jitter` pixels.
struct CScanLine {
	ZObj::CArray<int> Widths;
	ZObj::CArray<int> Coordinates;
};

inline CScanLine MakeScanLine(const std::vector<int>& modules, int pixels, int jitter = 0, unsigned seed = 1)
{
	std::mt19937 random(seed);
	CScanLine line;
	int x = 10;
	line.Coordinates.Add(0);
	for (int m : modules) {
		int w = m * pixels;
		if (jitter > 0)
			w += static_cast<int>(random() % (2 * jitter + 1)) - jitter;
		if (w < 1)
			w = 1;
		line.Coordinates.Add(x);
		line.Widths.Add(w);
		x += w;
	}
	line.Coordinates.Add(x);
	return line;
}

inline std::wstring TextOf(const Barcodes_PAVO4::CBarcodeTextArray& letters)
{
	std::wstring text;
	for (const Barcodes_PAVO4::CBarcodeTextElement& letter : letters.Letters)
		for (int i = 0; i < letter.Text.Length(); i++)
			text += letter.Text[i];
	return text;
}

inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

} // namespace LinearTest

#include "../../EngineTestSupport.h"

#include <Barcode/FrontEnd/BarcodeModule.h>
#include <Session/CallFrame.h>

namespace LinearTest {

// Runs the work inside an engine call whose barcode context replaces undecodable letters by '?'.
template <class TWork> void InBarcodeCall(TWork&& work)
{
	EngineTest::CTestSession session;
	const int result = RunInCallFrame(session.Get(), "LinearTest", [&] {
		GetBarcodeContext().UnknownLetter = L'?';
		work();
	});
	EXPECT_EQ(0, result);
}

} // namespace LinearTest
