#include "../Matrix/EncoderModules.h"

#include <Barcode/Aztec/AztecDecoder.h>
#include <Barcode/Aztec/AztecOrientation.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;
using namespace MatrixTest;

namespace {

// The symbol turned clockwise by quarter turns.
TModules turned(const TModules& m, int quarters)
{
	TModules r = m;
	for (int q = 0; q < quarters; q++) {
		TModules next = r;
		for (int y = 0; y < r.Height; y++) {
			for (int x = 0; x < r.Width; x++) {
				next.Dark[(r.Width - 1 - y) + r.Width * x] = r.Dark[x + r.Width * y];
			}
		}
		r = next;
	}
	return r;
}

TModules mirrored(const TModules& m)
{
	TModules r = m;
	for (int y = 0; y < m.Height; y++) {
		for (int x = 0; x < m.Width; x++) {
			r.Dark[(m.Width - 1 - x) + m.Width * y] = m.Dark[x + m.Width * y];
		}
	}
	return r;
}

} // namespace

// Symbols turned by every quarter and mirrored come upright again and decode.
TEST(AztecOrientation, TurnedAndMirroredSymbols)
{
	if (!HasTool("zint")) {
		GTEST_SKIP() << "zint is not installed (scripts/install-deps.sh installs it)";
	}
	// The index names the turn that brings the symbol back: a symbol turned clockwise is turned back
	// counter-clockwise.
	const int expectedIndex[4] = {AO_Upright, AO_QuarterCounterClockwise, AO_HalfTurn, AO_QuarterClockwise};
	for (const char* options : {"-b 92 --vers=2", "-b 92 --vers=7"}) {
		const bool full = std::string(options).find("vers=7") != std::string::npos;
		const TModules upright = ZintModules(options, "Orientation 123", 0);
		ASSERT_FALSE(upright.Empty());
		int codes[4];
		ReadAztecCornerCodes(upright.Dark, upright.Width, full, codes);
		EXPECT_EQ(codes[0], 7);
		EXPECT_EQ(codes[1], 3);
		EXPECT_EQ(codes[2], 4);
		EXPECT_EQ(codes[3], 0);
		for (int mirror = 0; mirror < 2; mirror++) {
			for (int quarters = 0; quarters < 4; quarters++) {
				const TModules base = mirror ? mirrored(upright) : upright;
				TModules symbol = turned(base, quarters);
				int orientation = 0;
				bool wasMirrored = false;
				ASSERT_TRUE(NormalizeAztecOrientation(symbol.Dark, symbol.Width, full, orientation, wasMirrored))
					<< options << " " << quarters;
				EXPECT_EQ(wasMirrored, mirror == 1);
				if (mirror == 0) {
					EXPECT_EQ(orientation, expectedIndex[quarters]);
				}
				EXPECT_EQ(symbol.Dark, upright.Dark) << options << " " << quarters << " " << mirror;
				CAztecRecResultInterpreter interpreter(28591, true);
				CMatrixLetters letters;
				ASSERT_TRUE(interpreter.Interpret(CAztecSymbol(symbol.Dark, symbol.Width, full), letters));
				EXPECT_EQ(letters.ToUtf8(), "Orientation 123");
			}
		}
		// A damaged corner no longer forms the valid arrangement.
		TModules damaged = upright;
		const int c = upright.Width / 2, r = full ? 7 : 5;
		damaged.Flip(c - r, c - r); // top-left reads dark, light, dark: 5
		int orientation = 0;
		bool wasMirrored = false;
		EXPECT_FALSE(NormalizeAztecOrientation(damaged.Dark, damaged.Width, full, orientation, wasMirrored));
	}
}
