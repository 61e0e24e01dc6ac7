#include "BarcodeText.h"

#include <Barcode/FrontEnd/BarcodeModule.h>

namespace Barcodes_PAVO4 {

namespace {

// A recognizer records its result exactly once; a second or empty value means two recognizers wrote.
void setOnce(int& field, int value)
{
	if (value == 0 || field != 0) {
		ZObj::GenerateInternalError(0, L"barcode result attribute set twice or to 0", L"Barcode/Common/BarcodeText",
									__FILE__, __LINE__, value);
	}
	field = value;
}

} // namespace

CBarcodeText::CBarcodeText(IBarcodeBlock* block, const CRect& rect)
	: block(block), rect(rect), type(0), linearMode(0), orientation(0), flag(false)
{}

CBarcodeText::~CBarcodeText() {}

void CBarcodeText::SetType(int value)
{
	setOnce(type, value);
}

void CBarcodeText::SetLinearMode(int value)
{
	setOnce(linearMode, value);
}

void CBarcodeText::SetOrientation(int value)
{
	setOnce(orientation, value);
}

ZObj::CUnicodeString CBarcodeText::GetText() const
{
	ZObj::CUnicodeString text;
	for (int i = 0; i < letters.Size(); i++) {
		const ZObj::uint32 code = letters[i].Code != 0 ? letters[i].Code : GetBarcodeContext().UnknownLetter;
		text += static_cast<wchar_t>(code);
	}
	return text;
}

} // namespace Barcodes_PAVO4
