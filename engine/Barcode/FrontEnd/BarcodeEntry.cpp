#include "BarcodeEntry.h"

#include "BarcodeSession.h"

#include <Session/EngineSession.h>
#include <ZeltObjects/Src/CurrentSession.h>

#include <cstring>

using namespace Barcodes_PAVO4;

namespace {

[[noreturn]] void entryError(const wchar_t* what)
{
	ZObj::GenerateInternalError(0, what, L"Barcode/FrontEnd/BarcodeEntry", __FILE__, __LINE__, 0);
}

// Height of the characters the barcode engine hands out.
const unsigned short BarcodeLetterHeight = 18;
// The bit at which a letter's attribute bits are stored in the output record.
const int LetterAttributeShift = 17;

// The input block of one entry call: the image, its resolution and the parameters of the request.
class CEntryBlock : public IBarcodeBlock {
public:
	CEntryBlock(const CRLEImageHolder& image, int resolution, const CBarcodeRecognitionParams& request)
		: image(image), resolution(resolution), parameters(new CBarcodeParamsImpl())
	{
		parameters->SetBarcodeTypes(request.TypeMask & AllBarcodeTypes);
		parameters->SetOrientations(request.OrientationMask & AllOrientations);
		parameters->SetLinearModes(request.LinearModes & 7);
		parameters->SetVerifyCheckDigit(request.Flag1);
		parameters->SetCode39StartStop(request.Flag2);
		parameters->SetAztecOption(request.Flag3);
		parameters->SetCodePage(request.DefaultCodePage);
	}
	IBarcodeParameters* GetParameters() const override { return parameters.Ptr(); }
	CRLEImageHolder& GetImage() override
	{
		if (image.IsNull()) {
			entryError(L"barcode block without image");
		}
		return image;
	}
	int GetResolution() const override { return resolution; }

private:
	CRLEImageHolder image;
	int resolution;
	ZObj::CPtr<CBarcodeParamsImpl> parameters;
};

// The result of one entry call as the engine's character records.
class CBarcodeTextImpl : public IBarcodeText {
public:
	explicit CBarcodeTextImpl(IBarcodeBlock* block) : block(block), type(0), value(0), orientation(0), flag(false) {}

	IBarcodeBlock* GetBlock() const override { return block; }
	void AddLetter(const CBarcodeLetter& letter) override
	{
		TPavoChar record;
		std::memset(&record, 0, sizeof(record));
		record.Code = letter.Code;
		record.SmallLetterHeight = BarcodeLetterHeight;
		record.Attributes = static_cast<int>((letter.Flags & 7) << LetterAttributeShift);
		record.Confidence = static_cast<unsigned char>(letter.Attribute & 0xFF);
		records.Add(record);
	}
	void SetType(int value_) override { type = value_; }
	void SetLinearMode(int value_) override { value = value_; }
	void SetOrientation(int value_) override { orientation = value_; }
	void SetRect(const CRect& value_) override { rect = value_; }
	void SetFlag(bool value_) override { flag = value_; }

	// 0 or one known symbology bit.
	int GetResultType() const
	{
		if (type != 0 && ((type & (type - 1)) != 0 || (type & ~AllBarcodeTypes) != 0)) {
			ZObj::GenerateInternalError(0, L"barcode result type is not one bit", L"Barcode/FrontEnd/BarcodeTextImpl",
										__FILE__, __LINE__, type);
		}
		return type;
	}
	const ZObj::CArray<TPavoChar>& Records() const { return records; }

private:
	IBarcodeBlock* block;
	CRect rect;
	int type;
	int value;
	int orientation;
	bool flag;
	ZObj::CArray<TPavoChar> records;
};

class CBarcodeCallback : public IBarcodeRecognizerCallback {
public:
	explicit CBarcodeCallback(IBarcodeRecognizerCallbackForPavo* callback) : callback(callback) {}
	int GetCallbackVersion() const override { return 1; }
	bool OnProgress(int percent, int, const CRect&) override
	{
		return callback == nullptr || callback->OnProgress(percent);
	}

private:
	IBarcodeRecognizerCallbackForPavo* callback;
};

} // namespace

void CBarcodeRecognitionParams::Init(CBarcodeRecognitionParams& record, int typeMask, int orientationMask,
									 int linearModes, bool flag1, bool flag2, bool flag3, int defaultCodePage,
									 int unknownLetter)
{
	record.TypeMask = typeMask;
	record.OrientationMask = orientationMask;
	record.LinearModes = linearModes;
	record.Flag1 = flag1;
	record.Flag2 = flag2;
	record.Flag3 = flag3;
	record.DefaultCodePage = defaultCodePage;
	record.UnknownLetter = unknownLetter;
}

bool RecognizeBarcodeForPavo(int lineCount, int width, const ZObj::uint32* runs, int runWordCount, int resolution,
							 const CBarcodeRecognitionParams& request, ZObj::CArray<TPavoChar>& letters,
							 int* resultType, IBarcodeRecognizerCallbackForPavo* callback)
{
	// The caller's image must have lines, width and runs, within the run-length limits.
	CBarcodeModule::CContext& context = GetBarcodeContext();
	if (lineCount < 1 || width < 1 || runs == nullptr || runWordCount < 1 || resultType == nullptr) {
		entryError(L"bad barcode image");
	}
	if (lineCount > RleMaxSize || width > RleMaxSize) {
		entryError(L"barcode image too large");
	}
	// The unknown-letter code for this call, and the log's opening line.
	context.UnknownLetter = static_cast<ZObj::uint32>(request.UnknownLetter);
	CEngineSession* session = GetCurrentSession();
	if (session != nullptr && session->LogCallback != nullptr) {
		session->LogCallback(L"Begin RecognizeBarcodeForPavo");
	}
	// The runs are outside data: every line must be well formed before a recognizer walks it.
	CRLEImageData* created = CRLEImageData::Create(runWordCount);
	CRLEImageHolder image(created);
	created->LineCount = lineCount;
	created->Width = width;
	std::memcpy(created->Runs(), runs, sizeof(ZObj::uint32) * static_cast<std::size_t>(runWordCount));
	if (!created->IsValid()) {
		entryError(L"malformed barcode runs");
	}
	ZObj::CPtr<IBarcodeRecognizerSession> barcodeSession(new CBarcodeSessionImpl());
	ZObj::CPtr<CEntryBlock> block(new CEntryBlock(image, resolution, request));
	CBarcodeTextImpl text(block.Ptr());
	// The block through the barcode session.
	IBarcodeText* texts[1] = {&text};
	CBarcodeCallback adapter(callback);
	if (!barcodeSession->Recognize(texts, 1, &adapter)) {
		return false;
	}
	// The letters back to the caller.
	letters.DeleteAll();
	for (const TPavoChar& record : text.Records()) {
		letters.Add(record);
	}
	*resultType = text.GetResultType();
	return true;
}
