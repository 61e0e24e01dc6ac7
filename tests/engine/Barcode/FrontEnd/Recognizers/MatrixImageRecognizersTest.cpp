// The Data Matrix and MaxiCode recognizers through the barcode entry: images written by dmtxwrite and
// zint come back with their symbology's type bit and text; the type and orientation masks are obeyed.

#include "../../../EngineTestSupport.h"
#include "../../BarcodeTestSupport.h"

#include <Barcode/FrontEnd/BarcodeEntry.h>
#include <Barcode/FrontEnd/BarcodeTypes.h>
#include <Session/CallFrame.h>

#include <gtest/gtest.h>

using namespace Barcodes_PAVO4;
using namespace BarcodeTest;
using namespace EngineTest;

namespace {

struct TEntryResult {
	bool Recognized = false;
	int Type = -1;
	std::string Text;
};

TEntryResult Recognize(const CRLEImageData& image, int types, int orientations = 15)
{
	TEntryResult result;
	CTestSession session;
	RunInCallFrame(session.Get(), "MatrixImageRecognizersTest", [&] {
		CBarcodeRecognitionParams request;
		CBarcodeRecognitionParams::Init(request, types, orientations, 7, false, false, true, 0, '?');
		ZObj::CArray<TPavoChar> letters;
		result.Recognized = RecognizeBarcodeForPavo(image.LineCount, image.Width, image.Runs(), image.GetLineDataEnd(),
													300, request, letters, &result.Type, nullptr);
		for (const TPavoChar& letter : letters) {
			result.Text += static_cast<char>(letter.Code);
		}
	});
	return result;
}

} // namespace

TEST(MatrixImageRecognizers, DataMatrixAndMaxiCodeThroughTheEntry)
{
	const struct {
		const char* Encoder;
		std::vector<std::string> Args;
		std::vector<std::string> Degradation;
		int Type;
		const char* Text;
	} cases[] = {
		{"dmtxwrite", {"-d", "4", "-m", "8", "Data Matrix 123456"}, {}, BT_DataMatrix, "Data Matrix 123456"},
		{"dmtxwrite",
		 {"-d", "4", "-m", "8", "-s", "16x36", "Rectangular"},
		 {"--rotate", "90"},
		 BT_DataMatrix,
		 "Rectangular"},
		{"zint", {"-b", "57", "--mode=4", "-d", "MaxiCode entry"}, {"--rotate", "180"}, BT_MaxiCode, "MaxiCode entry"},
	};
	for (const auto& c : cases) {
		const CRLEImageHolder image = EncodeBarcode(c.Encoder, c.Args, c.Degradation);
		ASSERT_FALSE(image.IsNull()) << c.Encoder << " missing";
		const TEntryResult all = Recognize(*image, AllBarcodeTypes);
		EXPECT_TRUE(all.Recognized) << c.Text;
		EXPECT_EQ(all.Type, c.Type) << c.Text;
		EXPECT_EQ(all.Text, c.Text);
		// Without its type bit, or without any orientation, the symbol is not read.
		EXPECT_NE(Recognize(*image, AllBarcodeTypes & ~c.Type).Type, c.Type) << c.Text;
		EXPECT_NE(Recognize(*image, c.Type, 0).Type, c.Type) << c.Text;
	}
}
