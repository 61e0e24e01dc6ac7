#include "BarcodeSession.h"

#include "Recognizers/BankStampImageRecognizer.h"
#include "Recognizers/ImageRecognizers.h"

#include <LangInfo/inc/CodePages.h>
#include <ZeltObj/src/FastHeapManager.h>
#include <ZObj/MemoryManagers.h>

#include <algorithm>

namespace Barcodes_PAVO4 {

namespace {

// Cells of the per-call block manager: room for the decoders' small fixed-size objects.
const int BlockCellSize = 256;
const int BlockPageSize = 65536;

// Puts a context field back on every way out.
template <class T> class CFieldScope {
public:
	CFieldScope(T& field, T value) : field(field), saved(field) { field = value; }
	~CFieldScope() { field = saved; }
	CFieldScope(const CFieldScope&) = delete;
	CFieldScope& operator=(const CFieldScope&) = delete;

private:
	T& field;
	T saved;
};

} // namespace

const char* BarcodeTypeName(int type)
{
	switch (type) {
	case BT_Code39:
		return "Code 39";
	case BT_Interleaved2of5:
		return "Interleaved 2 of 5";
	case BT_Ean13:
		return "EAN-13";
	case BT_Code128:
		return "Code 128";
	case BT_Ean8:
		return "EAN-8";
	case BT_Pdf417:
		return "PDF417";
	case BT_Codabar:
		return "Codabar";
	case BT_UpcE:
		return "UPC-E";
	case BT_Industrial2of5:
		return "Industrial 2 of 5";
	case BT_Iata2of5:
		return "IATA 2 of 5";
	case BT_Matrix2of5:
		return "Matrix 2 of 5";
	case BT_Code93:
		return "Code 93";
	case BT_Postnet:
		return "Postnet";
	case BT_Gs1_128:
		return "GS1-128";
	case BT_PatchCode:
		return "Patch code";
	case BT_Aztec:
		return "Aztec";
	case BT_DataMatrix:
		return "DataMatrix";
	case BT_QrCode:
		return "QR code";
	case BT_UpcA:
		return "UPC-A";
	case BT_MaxiCode:
		return "MaxiCode";
	default:
		return "";
	}
}

CBarcodeSessionImpl::CBarcodeSessionImpl() : outerManager(nullptr) {}

CBarcodeSessionImpl::~CBarcodeSessionImpl() {}

bool CBarcodeSessionImpl::Recognize(IBarcodeText* const* texts, int count, IBarcodeRecognizerCallback* callback)
{
	// 1-2. Work memory comes from the session's own heap; results go to the caller's manager.
	outerManager = ZObj::CurrentManager();
	PAVO4::CFastHeapManager heap(PAVO4::FastHeapPageSize, outerManager);
	ZObj::CMemoryManagerSwitcher switcher(&heap);
	return recognizeBlocks(texts, count, callback);
}

bool CBarcodeSessionImpl::recognizeBlocks(IBarcodeText* const* texts, int count, IBarcodeRecognizerCallback* callback)
{
	CBarcodeModule::CContext& context = GetBarcodeContext();
	ZObj::CBlockManager blocks(BlockCellSize, BlockPageSize);
	CFieldScope<ZObj::CBlockManager*> blockScope(context.BlockManager, &blocks);
	// Field tables are created by the Reed-Solomon decoders on first use, under their own ownership.
	CFieldScope<void*> tablesScope(context.FieldTables, nullptr);
	for (int i = 0; i < count; i++) {
		recognizeBlock(*texts[i]);
		if (callback != nullptr) {
			const CRLEImageHolder& image = texts[i]->GetBlock()->GetImage();
			const CRect rect(0, 0, image->Width, image->LineCount);
			if (!callback->OnProgress(100 * (i + 1) / count, i, rect)) {
				return false;
			}
		}
	}
	return true;
}

void CBarcodeSessionImpl::recognizeBlock(IBarcodeText& text)
{
	CRLEImageHolder& image = text.GetBlock()->GetImage();
	if (image.IsNull()) {
		ZObj::GenerateInternalError(0, L"barcode block without image", L"Barcode/FrontEnd/BarcodeSession", __FILE__,
									__LINE__, 0);
	}
	// Built in the order of construction, tried in the order of the list.
	COneDimensionalImageRecognizer supplement(text, image, outerManager, false, true);
	CDataMatrixImageRecognizer dataMatrix(text, image, outerManager);
	COneDimensionalImageRecognizer linear(text, image, outerManager, false, false);
	CPDF417ImageRecognizer pdf417(text, image, outerManager);
	CAztecImageRecognizer aztec(text, image, outerManager);
	CBankStampImageRecognizer bankStamp(text, image, outerManager);
	CPostImageRecognizer post(text, image, outerManager);
	CQRCodeImageRecognizer qr(text, image, outerManager);
	CMaxiCodeImageRecognizer maxiCode(text, image, outerManager);
	CLinearPreparation linearWork;
	supplement.SharePreparation(&linearWork);
	linear.SharePreparation(&linearWork);
	CBarcodeImageRecognizer* const order[] = {&supplement, &linear,		&pdf417, &aztec,   &bankStamp,
											  &post,	   &dataMatrix, &qr,	 &maxiCode};
	for (CBarcodeImageRecognizer* recognizer : order) {
		if (tryRecognizer(*recognizer)) {
			return;
		}
	}
	setFallbackResult(text);
}

bool CBarcodeSessionImpl::tryRecognizer(CBarcodeImageRecognizer& recognizer)
{
	// A decoder that trips over one candidate must not end the call: the candidate is not read and the
	// recognizers after it still run. Memory exhaustion and a stop asked by the user still end the call.
	try {
		return recognizer.Recognize();
	} catch (ZObj::CInternalError* exception) {
		ZObj::Warning(exception);
		delete exception;
		return false;
	}
}

void CBarcodeSessionImpl::setFallbackResult(IBarcodeText& text)
{
	ZObj::CMemoryManagerSwitcher switcher(outerManager);
	const CRLEImageHolder& image = text.GetBlock()->GetImage();
	const CRect rect(0, 0, image->Width, image->LineCount);
	CBarcodeLetter letter = {};
	letter.Code = GetBarcodeContext().UnknownLetter;
	letter.Reserved[0] = static_cast<ZObj::uint32>(rect.left);
	letter.Reserved[1] = static_cast<ZObj::uint32>(rect.top);
	letter.Reserved[2] = static_cast<ZObj::uint32>(rect.right);
	letter.Reserved[3] = static_cast<ZObj::uint32>(rect.bottom);
	text.AddLetter(letter);
	text.SetRect(rect);
}

CBarcodeImageRecognizer::CBarcodeImageRecognizer(IBarcodeText& text, CRLEImageHolder& image,
												 ZObj::IMemoryManager* outerManager)
	: Block(text.GetBlock()), Text(text), Image(image), OuterManager(outerManager)
{
	IBarcodeParameters& parameters = *Block->GetParameters();
	OrientationMask = parameters.GetOrientations();
	TypeMask = parameters.GetBarcodeTypes();
	LinearModes = parameters.GetLinearModes();
	Resolution = Block->GetResolution();
}

CBarcodeImageRecognizer::~CBarcodeImageRecognizer() {}

int CBarcodeImageRecognizer::GetCodePage() const
{
	return LangInfoHelper::ResolveCodePage(Parameters().GetCodePage(), LatinIsoCodePage);
}

int CBarcodeImageRecognizer::OrientationBit(bool transposed, bool backward)
{
	if (transposed) {
		return backward ? OrientationTransposedBackward : OrientationTransposedForward;
	}
	return backward ? OrientationBackward : OrientationForward;
}

void CBarcodeImageRecognizer::SetResultAttributes(bool transposed, bool backward, int typeBit, int value)
{
	Text.SetType(typeBit);
	Text.SetLinearMode(value);
	Text.SetOrientation(OrientationBit(transposed, backward));
}

CRect CBarcodeImageRecognizer::SetResultRect(const CRect& rect, bool clip)
{
	CRect result = rect;
	if (clip) {
		result.left = std::max(result.left, 0);
		result.top = std::max(result.top, 0);
		result.right = std::min(result.right, Image->Width);
		result.bottom = std::min(result.bottom, Image->LineCount);
	}
	Text.SetRect(result);
	return result;
}

void CBarcodeImageRecognizer::AddResultLetters(const CBarcodeLetterArray& letters)
{
	ZObj::CMemoryManagerSwitcher switcher(OuterManager);
	for (const CBarcodeLetter& letter : letters) {
		Text.AddLetter(letter);
	}
}

void CBarcodeImageRecognizer::AddResultLetter(const CBarcodeLetter& letter)
{
	ZObj::CMemoryManagerSwitcher switcher(OuterManager);
	Text.AddLetter(letter);
}

CPoint CBarcodeImageRecognizer::ShearPoint(const ZObj::rational& k1, const ZObj::rational& k2, int e, int f,
										   const CPoint& point)
{
	const int y = point.y - f + RoundHalfUp(static_cast<int64>(point.x) * k2.Numerator(), k2.Denominator());
	const int x = point.x - e + RoundHalfUp(static_cast<int64>(y) * k1.Numerator(), k1.Denominator());
	return CPoint(x, y);
}

CRect CBarcodeImageRecognizer::ShearRect(const ZObj::rational& k1, const ZObj::rational& k2, int e, int f,
										 const CRect& rect)
{
	const CPoint topLeft = ShearPoint(k1, k2, e, f, CPoint(rect.left, rect.top));
	const CPoint topRight = ShearPoint(k1, k2, e, f, CPoint(rect.right, rect.top));
	const CPoint bottomLeft = ShearPoint(k1, k2, e, f, CPoint(rect.left, rect.bottom));
	const CPoint bottomRight = ShearPoint(k1, k2, e, f, CPoint(rect.right, rect.bottom));
	return CRect(std::min(topLeft.x, bottomLeft.x), std::min(topLeft.y, topRight.y),
				 std::max(topRight.x, bottomRight.x), std::max(bottomLeft.y, bottomRight.y));
}

} // namespace Barcodes_PAVO4
