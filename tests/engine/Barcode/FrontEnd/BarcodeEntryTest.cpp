// The barcode entry end to end: images written by independent encoders decode to the encoded text.

#include "../../EngineTestSupport.h"
#include "../BarcodeTestSupport.h"

#include <Barcode/FrontEnd/BarcodeEntry.h>
#include <Barcode/FrontEnd/BarcodeTypes.h>
#include <Session/CallFrame.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;
using namespace EngineTest;

namespace {

struct CEntryResult {
	int CallResult = -1;
	bool Recognized = false;
	int Type = -1;
	std::wstring Text;
	std::vector<int> Attributes;
};

CEntryResult runEntry(const CRLEImageData& image, int types, int orientations = 15, int linearModes = 7,
					  IBarcodeRecognizerCallbackForPavo* callback = nullptr, bool flag2 = false)
{
	CEntryResult result;
	CTestSession session;
	result.CallResult = RunInCallFrame(session.Get(), "BarcodeEntryTest", [&] {
		CBarcodeRecognitionParams request;
		CBarcodeRecognitionParams::Init(request, types, orientations, linearModes, false, flag2, true, 0, '?');
		ZObj::CArray<TPavoChar> letters;
		int type = -1;
		result.Recognized = RecognizeBarcodeForPavo(image.LineCount, image.Width, image.Runs(), image.GetLineDataEnd(),
													300, request, letters, &type, callback);
		result.Type = type;
		for (const TPavoChar& letter : letters) {
			result.Text += static_cast<wchar_t>(letter.Code);
			result.Attributes.push_back(letter.Attributes);
		}
	});
	return result;
}

std::string narrow(const std::wstring& text)
{
	return std::string(text.begin(), text.end());
}

class CStopCallback : public IBarcodeRecognizerCallbackForPavo {
public:
	int Calls = 0;
	int LastPercent = -1;
	bool OnProgress(int percent) override
	{
		Calls++;
		LastPercent = percent;
		return false;
	}
};

} // namespace

TEST(BarcodeEntryTest, ImagesWithoutACodeGiveTheUnknownLetter)
{
	CRLEImageHolder blank = ImageFromRows({"..........", "....##....", ".........."});
	struct Case {
		int types;
		int orientations;
	};
	for (const Case& c : {Case{0, 15}, Case{AllBarcodeTypes, 15}, Case{BT_QrCode, 0}, Case{-1, 15}}) {
		const CEntryResult result = runEntry(*blank, c.types, c.orientations);
		EXPECT_EQ(0, result.CallResult);
		EXPECT_TRUE(result.Recognized);
		EXPECT_EQ(0, result.Type);
		EXPECT_EQ(L"?", result.Text);
		EXPECT_EQ(std::vector<int>{0}, result.Attributes);
	}
	// A progress callback that answers false stops the call and leaves the outputs untouched.
	CStopCallback stop;
	const CEntryResult stopped = runEntry(*blank, AllBarcodeTypes, 15, 7, &stop);
	EXPECT_FALSE(stopped.Recognized);
	EXPECT_EQ(-1, stopped.Type);
	EXPECT_EQ(1, stop.Calls);
	EXPECT_EQ(100, stop.LastPercent);
}

TEST(BarcodeEntryTest, NoFalseResultsWithoutABarcode)
{
	// A smooth photo, noise and text-like strokes read as nothing.
	std::vector<CRLEImageHolder> images = {
		EncodeBarcode("zint", {}, {"--photo"}),
		EncodeBarcode("zint", {"-b", "20", "-d", "x"}, {"--scale", "4", "--noise", "45"})};
	std::vector<std::string> strokes(60, std::string(300, '.'));
	for (int y = 10; y < 50; y++) {
		for (int x = 10; x < 290; x++) {
			if ((y / 6) % 2 == 0 && (x * 7 + y) % 11 < 4) {
				strokes[y][x] = '#';
			}
		}
	}
	images.push_back(ImageFromRows(strokes));
	for (const CRLEImageHolder& image : images) {
		ASSERT_FALSE(image.IsNull());
		const CEntryResult result = runEntry(*image, AllBarcodeTypes);
		EXPECT_EQ(0, result.Type) << narrow(result.Text);
		EXPECT_EQ("?", narrow(result.Text));
	}
}

TEST(BarcodeEntryTest, BadImagesAreRefused)
{
	CTestSession session;
	const ZObj::uint32 runs[3] = {RleLineEnd, MakeRun(3, 2), RleLineEnd};
	struct Case {
		int lines, width, words;
		const ZObj::uint32* runs;
	};
	const Case cases[] = {{0, 5, 1, runs},
						  {1, 0, 1, runs},
						  {1, 5, 0, runs},
						  {1, 5, 1, nullptr},
						  {2, 5, 3, runs} /* a run ending before it starts */,
						  {3, 5, 2, runs} /* fewer lines than claimed */};
	for (const Case& c : cases) {
		const int result = RunInCallFrame(session.Get(), "BarcodeEntryTest", [&] {
			CBarcodeRecognitionParams request;
			CBarcodeRecognitionParams::Init(request, AllBarcodeTypes, 15, 7, false, false, true, 0, '?');
			ZObj::CArray<TPavoChar> letters;
			int type = 0;
			RecognizeBarcodeForPavo(c.lines, c.width, c.runs, c.words, 300, request, letters, &type, nullptr);
		});
		EXPECT_NE(0, result) << c.lines << " " << c.width << " " << c.words;
	}
}

namespace {

struct CLinearCase {
	const char* name;
	std::vector<std::string> zint;
	std::vector<std::string> options;
	int type;
	std::wstring text;
};

void expectDecoded(const std::vector<CLinearCase>& cases)
{
	for (const CLinearCase& c : cases) {
		CRLEImageHolder image = EncodeBarcode("zint", c.zint, c.options);
		ASSERT_FALSE(image.IsNull()) << c.name;
		const CEntryResult result = runEntry(*image, AllBarcodeTypes);
		EXPECT_EQ(0, result.CallResult) << c.name;
		EXPECT_EQ(c.type, result.Type) << c.name;
		EXPECT_EQ(narrow(c.text), narrow(result.Text)) << c.name;
	}
}

} // namespace

TEST(BarcodeEntryTest, Code39FromZint)
{
	expectDecoded({
		{"code39", {"-b", "8", "-d", "HELLO-39"}, {}, BT_Code39, L"HELLO-39"},
		{"code39 180", {"-b", "8", "-d", "ABC123"}, {"--rotate", "180"}, BT_Code39, L"ABC123"},
		{"code39 90", {"-b", "8", "-d", "ABC123"}, {"--rotate", "90"}, BT_Code39, L"ABC123"},
		{"code39 tilted", {"-b", "8", "-d", "TILT 5"}, {"--rotate", "4"}, BT_Code39, L"TILT 5"},
		{"code39 blurred", {"-b", "8", "--scale", "2", "-d", "BLUR"}, {"--blur", "1.2"}, BT_Code39, L"BLUR"},
	});
}

TEST(BarcodeEntryTest, Code128FromZint)
{
	expectDecoded({
		{"code128", {"-b", "20", "-d", "Hello 128!"}, {}, BT_Code128, L"Hello 128!"},
		{"code128 digits", {"-b", "20", "-d", "0123456789012"}, {}, BT_Code128, L"0123456789012"},
		{"code128 270", {"-b", "20", "-d", "Turned"}, {"--rotate", "270"}, BT_Code128, L"Turned"},
		{"code128 noisy", {"-b", "20", "--scale", "2", "-d", "Noise"}, {"--noise", "0.5"}, BT_Code128, L"Noise"},
		{"code128 small", {"-b", "20", "--scale", "3", "-d", "Small"}, {"--scale", "0.5"}, BT_Code128, L"Small"},
	});
}

TEST(BarcodeEntryTest, EanUpcFromZint)
{
	expectDecoded({
		{"ean13", {"-b", "13", "-d", "400638133393"}, {}, BT_Ean13, L"4006381333931"},
		{"ean13 180", {"-b", "13", "-d", "400638133393"}, {"--rotate", "180"}, BT_Ean13, L"4006381333931"},
		{"ean8", {"-b", "13", "-d", "9638507"}, {}, BT_Ean8, L"96385074"},
		{"upca", {"-b", "34", "-d", "03600029145"}, {}, BT_UpcA, L"036000291452"},
		{"upce", {"-b", "37", "-d", "0123456"}, {}, BT_UpcE, L"01234565"},
		{"ean13 with add-on", {"-b", "13", "-d", "400638133393+51234"}, {}, BT_Ean13, L"400638133393151234"},
	});
}

TEST(BarcodeEntryTest, OtherLinearFromZint)
{
	expectDecoded({
		{"codabar", {"-b", "18", "-d", "A40156B"}, {}, BT_Codabar, L"A40156B"},
		{"code93", {"-b", "25", "-d", "CODE 93"}, {}, BT_Code93, L"CODE 93"},
		{"interleaved", {"-b", "3", "-d", "12345678"}, {}, BT_Interleaved2of5, L"12345678"},
		{"industrial", {"-b", "7", "-d", "123456"}, {}, BT_Industrial2of5, L"123456"},
		{"iata", {"-b", "4", "-d", "123456"}, {}, BT_Iata2of5, L"123456"},
		{"matrix", {"-b", "2", "-d", "123456"}, {}, BT_Matrix2of5, L"123456"},
		{"postnet", {"-b", "40", "-d", "12345"}, {}, BT_Postnet, L"12345"},
	});
}

TEST(BarcodeEntryTest, QrCodesFromQrencode)
{
	struct Case {
		const char* name;
		std::vector<std::string> qrencode;
		std::vector<std::string> options;
		std::wstring text;
	};
	const std::vector<Case> cases = {
		{"qr 1-M", {"-s", "4", "-m", "4", "-l", "M", "01234567"}, {}, L"01234567"},
		{"qr 90", {"-s", "4", "-m", "4", "-l", "Q", "Turned QR"}, {"--rotate", "90"}, L"Turned QR"},
		{"qr tilted", {"-s", "5", "-m", "4", "-l", "H", "Tilted symbol"}, {"--rotate", "3"}, L"Tilted symbol"},
	};
	for (const Case& c : cases) {
		CRLEImageHolder image = EncodeBarcode("qrencode", c.qrencode, c.options);
		ASSERT_FALSE(image.IsNull()) << c.name;
		const CEntryResult result = runEntry(*image, AllBarcodeTypes);
		EXPECT_EQ(0, result.CallResult) << c.name;
		EXPECT_EQ(BT_QrCode, result.Type) << c.name;
		EXPECT_EQ(narrow(c.text), narrow(result.Text)) << c.name;
	}
}

TEST(BarcodeEntryTest, Pdf417FromZint)
{
	expectDecoded({
		{"pdf417",
		 {"-b", "55", "--secure=2", "-d", "PDF417 through the entry"},
		 {},
		 BT_Pdf417,
		 L"PDF417 through the entry"},
		{"pdf417 180",
		 {"-b", "55", "--cols=4", "-d", "Turned 0123456789"},
		 {"--rotate", "180"},
		 BT_Pdf417,
		 L"Turned 0123456789"},
		// Compact symbols have no right row indicators: the line scanner reads them.
		{"compact pdf417", {"-b", "56", "--cols=3", "-d", "Compact 0123456789"}, {}, BT_Pdf417, L"Compact 0123456789"},
	});
}
