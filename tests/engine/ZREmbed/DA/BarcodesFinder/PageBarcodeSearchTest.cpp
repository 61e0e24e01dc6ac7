// The page barcode search end to end through PavoExtractBarcodes: pages rendered with text, a picture and
// barcodes made by zint and qrencode at known places (make_barcode_page.py) give every barcode with its text
// and a rectangle over its known place; pages without barcodes give none.

#include "../../../EngineTestSupport.h"

#include <Lectra/PavoApi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace EngineTest;

namespace {

struct TKnownBarcode {
	int Mask;
	int Left, Top, Right, Bottom;
	std::string Text;
};

// An 8-bit grey page read from a binary PGM.
struct TPage {
	std::vector<unsigned char> Pixels;
	CZeltImage Record{};
	std::vector<TKnownBarcode> Known;
};

std::string Quoted(const std::string& text)
{
	return "'" + text + "'";
}

// Renders a page of the given kind; false when Python or an encoder is missing.
bool RenderPage(const std::string& kind, int dpi, const std::string& size, int seed, TPage& page)
{
	static std::atomic<int> counter(0);
	const std::string base = "/tmp/barcode_page_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
	std::string tests = LECTRA_TEST_DATA_DIR;
	tests = tests.substr(0, tests.rfind('/'));
	const std::string command =
		"/usr/bin/python3 " + Quoted(tests + "/engine/ZREmbed/DA/BarcodesFinder/make_barcode_page.py") + " " +
		Quoted(base + ".pgm") + " " + Quoted(base + ".txt") + " --kind " + kind + " --dpi " + std::to_string(dpi) +
		" --size " + size + " --seed " + std::to_string(seed) + " 2>/dev/null";
	if (std::system(command.c_str()) != 0) {
		return false;
	}
	std::ifstream pgm(base + ".pgm", std::ios::binary);
	std::string magic;
	int width = 0, height = 0, maxValue = 0;
	pgm >> magic >> width >> height >> maxValue;
	pgm.get();
	if (magic != "P5" || width <= 0 || height <= 0 || maxValue != 255) {
		return false;
	}
	page.Record.ImageWidth = width;
	page.Record.ImageHeight = height;
	page.Record.BitsPerPixel = 8;
	page.Record.ImageByteWidth = (width + 3) / 4 * 4;
	page.Record.Resolution = dpi;
	page.Pixels.assign(static_cast<size_t>(page.Record.ImageByteWidth) * height, 0);
	for (int y = 0; y < height; y++) {
		pgm.read(reinterpret_cast<char*>(&page.Pixels[static_cast<size_t>(y) * page.Record.ImageByteWidth]), width);
	}
	page.Record.Image = page.Pixels.data();
	std::ifstream list(base + ".txt");
	std::string line;
	while (std::getline(list, line)) {
		std::istringstream fields(line);
		TKnownBarcode known;
		fields >> known.Mask >> known.Left >> known.Top >> known.Right >> known.Bottom;
		std::getline(fields >> std::ws, known.Text);
		page.Known.push_back(known);
	}
	std::remove((base + ".pgm").c_str());
	std::remove((base + ".txt").c_str());
	return static_cast<bool>(pgm);
}

std::string TextOf(const TPavoTextLine& line)
{
	std::string text;
	for (int i = 0; i < line.CharCount; i++) {
		text += static_cast<char>(line.Chars[i].Code);
	}
	return text;
}

// The found rectangle holds the known one, but for a margin of 8 percent of its sides (the bars' ends of a
// linear code are trimmed to the rows its bars cover densely).
bool Covers(const TPavoRect& found, const TKnownBarcode& known)
{
	const int mx = (known.Right - known.Left) * 8 / 100 + 2, my = (known.Bottom - known.Top) * 8 / 100 + 2;
	return found.Left <= known.Left + mx && found.Top <= known.Top + my && found.Right >= known.Right - mx &&
		   found.Bottom >= known.Bottom - my;
}

std::string Describe(const TPavoLayout& layout)
{
	std::string text;
	for (int i = 0; i < layout.BarcodeCount; i++) {
		const TPavoBarcode& b = layout.Barcodes[i];
		text += std::to_string(b.Type) + " '" + TextOf(b.Line) + "' [" + std::to_string(b.Rect.Left) + "," +
				std::to_string(b.Rect.Top) + "," + std::to_string(b.Rect.Right) + "," + std::to_string(b.Rect.Bottom) +
				"]\n";
	}
	return text;
}

int stopAtOnce(void*, int, int, void*)
{
	return 0;
}

// Every known barcode of the page is found with its symbology, text and place, and nothing else.
void CheckPage(const char* kind, int dpi, const char* size, int seed = 7)
{
	CTestSession session;
	TPage page;
	ASSERT_TRUE(RenderPage(kind, dpi, size, seed, page)) << "rendering needs /usr/bin/python3 with PIL, zint, qrencode";
	TPavoLayout* layout = nullptr;
	ASSERT_EQ(PAVO_RESULT_OK,
			  PavoExtractBarcodes(session, &page.Record, 0xFFFFF, 15, 7, 0, 0, 1, 65001, &layout, nullptr, nullptr))
		<< kind << ": " << std::string(session.LastError().begin(), session.LastError().end());
	ASSERT_NE(nullptr, layout);
	EXPECT_EQ(0, layout->BlockCount);
	const std::string found = Describe(*layout);
	for (const TKnownBarcode& known : page.Known) {
		bool seen = false;
		for (int i = 0; i < layout->BarcodeCount && !seen; i++) {
			const TPavoBarcode& b = layout->Barcodes[i];
			seen = b.Type == known.Mask && TextOf(b.Line) == known.Text && Covers(b.Rect, known);
		}
		EXPECT_TRUE(seen) << kind << ": " << known.Text << " at " << known.Left << "," << known.Top << ","
						  << known.Right << "," << known.Bottom << " not among\n"
						  << found;
	}
	EXPECT_EQ(static_cast<int>(page.Known.size()), layout->BarcodeCount) << kind << ":\n" << found;
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, layout));
}

} // namespace

// Code 128, QR code, EAN-13, DataMatrix, PDF417, a Code 39 turned a quarter and a QR code skewed by 6 degrees
// among text and a picture on an A4 page.
TEST(PageBarcodeSearchTest, FindsSevenSymbologiesAmongTextAndAPicture)
{
	CheckPage("mixed", 200, "8.27x11.69");
}

// A Code 128 with a QR code; a QR code beside one cut by the page edge (the cut one is not readable and
// costs nothing); a MaxiCode beside text; a Postnet code of mail size under an address of taller text; text
// and a picture only.
TEST(PageBarcodeSearchTest, FindsPairsAndNothingOnTextPages)
{
	for (const char* kind : {"pair", "edge", "maxicode", "postnet", "text"}) {
		CheckPage(kind, 150, "8.27x4");
	}
}

// At 150 dpi the skewed QR code has modules of two pixels, read only at twice the size and thinned by half a
// pixel; at 300 dpi the page is searched at half its size, where the MaxiCode's modules join other objects
// and it grows as two halves.
TEST(PageBarcodeSearchTest, FindsSmallModulesAndReducedPages)
{
	CheckPage("mixed", 150, "8.27x11.69");
	CheckPage("maxicode", 300, "8.27x4");
}

TEST(PageBarcodeSearchTest, ArgumentsAndStopping)
{
	CTestSession session;
	std::vector<unsigned char> white(64 * 48, 235);
	CZeltImage image{};
	image.ImageWidth = 64;
	image.ImageHeight = 48;
	image.ImageByteWidth = 64;
	image.BitsPerPixel = 8;
	image.Image = white.data();
	TPavoLayout* layout = reinterpret_cast<TPavoLayout*>(&white);
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
			  PavoExtractBarcodes(session, &image, 0xFFFFF, 15, 7, 0, 0, 1, 0, nullptr, nullptr, nullptr));
	EXPECT_EQ(std::wstring(L"`layoutBuff` argument is null."), session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
			  PavoExtractBarcodes(session, nullptr, 0xFFFFF, 15, 7, 0, 0, 1, 0, &layout, nullptr, nullptr));
	// A white page: a layout without barcodes.
	ASSERT_EQ(PAVO_RESULT_OK,
			  PavoExtractBarcodes(session, &image, 0xFFFFF, 15, 7, 0, 0, 1, 0, &layout, nullptr, nullptr));
	ASSERT_NE(nullptr, layout);
	EXPECT_EQ(0, layout->BarcodeCount);
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, layout));
	EXPECT_EQ(PAVO_RESULT_STOPPED_BY_CALLBACK,
			  PavoExtractBarcodes(session, &image, 0xFFFFF, 15, 7, 0, 0, 1, 0, &layout, nullptr, stopAtOnce));
	EXPECT_EQ(nullptr, layout);
	// The global-session twin: on global session 1 only.
	EXPECT_EQ(PAVO_RESULT_NOT_INITIALIZED, ZeltExtractBarcodes(&image, 0xFFFFF, 15, 7, 0, 0, 1, 0, &layout, nullptr));
	ASSERT_EQ(PAVO_RESULT_OK, ZeltInitialize(TestAlloc, TestFree, nullptr));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltExtractBarcodes(&image, 0xFFFFF, 15, 7, 0, 0, 1, 0, &layout, nullptr));
	ASSERT_NE(nullptr, layout);
	EXPECT_EQ(0, layout->BarcodeCount);
	EXPECT_EQ(PAVO_RESULT_OK, ZeltFreeMemory(layout));
	EXPECT_EQ(PAVO_RESULT_OK, ZeltDeinitialize());
}
