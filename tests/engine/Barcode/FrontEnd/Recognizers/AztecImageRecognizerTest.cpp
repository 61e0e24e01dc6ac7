// The Aztec recognizer behind the barcode entry: zint symbols decode when the request asks for Aztec, and
// not otherwise.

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
	int CallResult = -1;
	int Type = -1;
	std::string Text;
};

TEntryResult readThroughEntry(const CRLEImageData& image, int types, int orientations)
{
	TEntryResult result;
	CTestSession session;
	result.CallResult = RunInCallFrame(session.Get(), "AztecImageRecognizerTest", [&] {
		CBarcodeRecognitionParams request;
		CBarcodeRecognitionParams::Init(request, types, orientations, 7, false, false, true, 0, '?');
		ZObj::CArray<TPavoChar> letters;
		int type = -1;
		if (RecognizeBarcodeForPavo(image.LineCount, image.Width, image.Runs(), image.GetLineDataEnd(), 300, request,
									letters, &type, nullptr)) {
			result.Type = type;
		}
		for (const TPavoChar& letter : letters) {
			result.Text += static_cast<char>(letter.Code);
		}
	});
	return result;
}

} // namespace

TEST(AztecImageRecognizer, ReadsAztecOnlyWhenAskedFor)
{
	const std::string text = "Aztec through the entry";
	const CRLEImageHolder image = EncodeBarcode("zint", {"-b", "92", "--scale=2", "-d", text}, {"--rotate", "90"});
	ASSERT_FALSE(image.IsNull()) << "zint missing";
	struct TCase {
		int Types;
		int Orientations;
		bool Read;
	} cases[] = {
		{AllBarcodeTypes, 15, true},
		{BT_Aztec | BT_DataMatrix, 15, true},
		{BT_Aztec, 2, true},
		{BT_DataMatrix, 15, false},
	};
	for (const TCase& c : cases) {
		const TEntryResult result = readThroughEntry(*image, c.Types, c.Orientations);
		EXPECT_EQ(0, result.CallResult);
		EXPECT_EQ(c.Read, result.Type == BT_Aztec) << std::hex << c.Types;
		if (c.Read) {
			EXPECT_EQ(text, result.Text) << std::hex << c.Types;
		}
	}
}
