#include "../../Barcode/BarcodeTestSupport.h"
#include "../../EngineTestSupport.h"

#include <Lectra/PavoApi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace EngineTest;

namespace {

// An 8-bit grey page of the bilevel image: ink 20 on paper 230.
struct TGreyPage {
	std::vector<unsigned char> Pixels;
	CZeltImage Record{};

	TGreyPage(const Barcodes_PAVO4::CRLEImageData& image, int resolution)
	{
		Record.ImageWidth = image.Width;
		Record.ImageHeight = image.LineCount;
		Record.BitsPerPixel = 8;
		Record.ImageByteWidth = (image.Width + 3) / 4 * 4;
		Record.Resolution = resolution;
		Pixels.assign(static_cast<size_t>(Record.ImageByteWidth) * image.LineCount, 230);
		const std::vector<std::string> rows = BarcodeTest::RowsOf(image);
		for (int y = 0; y < image.LineCount; y++) {
			for (int x = 0; x < image.Width; x++) {
				if (rows[y][x] == '#') {
					Pixels[static_cast<size_t>(y) * Record.ImageByteWidth + x] = 20;
				}
			}
		}
		Record.Image = Pixels.data();
	}
};

int stopAtOnce(void*, int, int, void*)
{
	return 0;
}

} // namespace

TEST(BarcodeExportsTest, ReadsTheBarcodeOfAGreyImage)
{
	CTestSession session;
	struct Case {
		std::vector<std::string> zint;
		int type;
		std::wstring text;
	};
	const Case cases[] = {
		{{"-b", "20", "-d", "Export 128"}, 0x8, L"Export 128"},
		{{"-b", "8", "-d", "EXPORT39"}, 0x1, L"EXPORT39"},
	};
	for (const Case& c : cases) {
		Barcodes_PAVO4::CRLEImageHolder image = BarcodeTest::EncodeBarcode("zint", c.zint, {"--margin", "30"});
		ASSERT_FALSE(image.IsNull());
		TGreyPage page(*image, 0);
		void* buffer = nullptr;
		ASSERT_EQ(PAVO_RESULT_OK, PavoRecognizeBarcode(session, &page.Record, 0xFFFFF, 15, 7, 0, 0, 1, 0, '?', &buffer,
													   nullptr, nullptr))
			<< std::string(session.LastError().begin(), session.LastError().end());
		const TPavoBarcode* barcode = static_cast<const TPavoBarcode*>(buffer);
		EXPECT_EQ(c.type, barcode->Type);
		std::wstring text;
		for (int i = 0; i < barcode->Line.CharCount; i++) {
			text += static_cast<wchar_t>(barcode->Line.Chars[i].Code);
		}
		EXPECT_EQ(std::string(c.text.begin(), c.text.end()), std::string(text.begin(), text.end()));
		EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, buffer));
	}
}

TEST(BarcodeExportsTest, NoCodeArgumentsAndStopping)
{
	CTestSession session;
	TGreyPage blank(*BarcodeTest::ImageFromRows(std::vector<std::string>(40, std::string(60, '.'))), 150);
	void* buffer = nullptr;
	// A page without any code: type 0 and one unknown letter.
	ASSERT_EQ(PAVO_RESULT_OK,
			  PavoRecognizeBarcode(session, &blank.Record, 0xFFFFF, 15, 7, 5, 0, 1, 0, '#', &buffer, nullptr, nullptr));
	const TPavoBarcode* barcode = static_cast<const TPavoBarcode*>(buffer);
	EXPECT_EQ(0, barcode->Type);
	ASSERT_EQ(1, barcode->Line.CharCount);
	EXPECT_EQ(static_cast<unsigned>('#'), barcode->Line.Chars[0].Code);
	EXPECT_EQ(PAVO_RESULT_OK, PavoFreeMemory(session, buffer));

	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
			  PavoRecognizeBarcode(session, &blank.Record, 0xFFFFF, 15, 7, 0, 0, 1, 0, '?', nullptr, nullptr, nullptr));
	EXPECT_EQ(std::wstring(L"`resultBuff` argument is null."), session.LastError());
	EXPECT_EQ(PAVO_RESULT_INVALID_ARGUMENTS,
			  PavoRecognizeBarcode(session, nullptr, 0xFFFFF, 15, 7, 0, 0, 1, 0, '?', &buffer, nullptr, nullptr));

	buffer = &buffer;
	EXPECT_EQ(PAVO_RESULT_STOPPED_BY_CALLBACK, PavoRecognizeBarcode(session, &blank.Record, 0xFFFFF, 15, 7, 0, 0, 1, 0,
																	'?', &buffer, nullptr, stopAtOnce));
	EXPECT_EQ(nullptr, buffer);
}
