#include "AztecSymbolInfo.h"

#include "AztecDecoder.h"

namespace Barcodes_PAVO4 {

namespace {

// Every rectangle keeps this many white pixels between itself and the image's edge.
const int SymbolMargin = 2;

int positivePart(int value)
{
	return value > 0 ? value : 0;
}

} // namespace

CAztecSymbolInfo::CAztecSymbolInfo(const CRLEImageHolder& image_, const CRect& symbolRect_, const CRect& finderRect_,
								   const ZObj::rational& bitWidth_, const ZObj::rational& bitHeight_, bool isFull_)
	: LayerCount(-1), DataWordCount(-1), image(image_), symbolRect(symbolRect_), finderRect(finderRect_),
	  isFull(isFull_), bitWidth(bitWidth_), bitHeight(bitHeight_), shiftX(0), shiftY(0)
{}

int CAztecSymbolInfo::GetMatrixSize() const
{
	return GetAztecMatrixSize(LayerCount, isFull);
}

void CAztecSymbolInfo::SetSymbolRect(const CRect& rect)
{
	symbolRect = rect;
	const int dx = positivePart(SymbolMargin - rect.left);
	const int dy = positivePart(SymbolMargin - rect.top);
	shiftX = dx;
	shiftY = dy;
	symbolRect = CRect(rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy);
	finderRect = CRect(finderRect.left + dx, finderRect.top + dy, finderRect.right + dx, finderRect.bottom + dy);
	PadImage(rect);
}

void CAztecSymbolInfo::PadImage(const CRect& rect)
{
	const int width = image.IsNull() ? 0 : image->Width;
	const int height = image.IsNull() ? 0 : image->LineCount;
	const int left = positivePart(SymbolMargin - rect.left);
	const int top = positivePart(SymbolMargin - rect.top);
	const int right = positivePart(rect.right - width + SymbolMargin);
	const int bottom = positivePart(rect.bottom + SymbolMargin - height);
	if (left == 0 && top == 0 && right == 0 && bottom == 0) {
		return;
	}
	CRLEImageData::AddWhiteFrame(image, top, bottom, left, right);
}

CRect CAztecSymbolInfo::GetRectInImage() const
{
	return CRect(symbolRect.left - shiftX, symbolRect.top - shiftY, symbolRect.right - shiftX,
				 symbolRect.bottom - shiftY);
}

} // namespace Barcodes_PAVO4
