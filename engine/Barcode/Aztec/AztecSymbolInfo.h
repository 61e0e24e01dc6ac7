#pragma once
// The record that carries one located Aztec symbol from the preparer to the decoder: its image, its
// rectangles, module size and kind, what the mode message says, and the sampled module matrix. The
// rectangles stay at least 2 pixels inside the image: the image gets white margins where they would not.

#include "AztecRecResult.h"

#include <Barcode/Common/RleImage.h>

#include <ZObj/Rational.h>

namespace Barcodes_PAVO4 {

class CAztecSymbolInfo {
public:
	CAztecSymbolInfo(const CRLEImageHolder& image, const CRect& symbolRect, const CRect& finderRect,
					 const ZObj::rational& bitWidth, const ZObj::rational& bitHeight, bool isFull);

	const CRLEImageHolder& Image() const { return image; }
	const CRect& SymbolRect() const { return symbolRect; }
	const CRect& FinderRect() const { return finderRect; }
	bool IsFull() const { return isFull; }
	const ZObj::rational& BitWidth() const { return bitWidth; }
	const ZObj::rational& BitHeight() const { return bitHeight; }
	int ShiftX() const { return shiftX; }
	int ShiftY() const { return shiftY; }

	// From the mode message; -1 until it is read.
	int LayerCount;
	int DataWordCount;
	// The sampled module matrix.
	CSquareBarcodeAztecRecResult Result;

	// The matrix side for LayerCount; 0 while it is unknown or out of range.
	int GetMatrixSize() const;
	// Stores the rectangle, pads the image so that it lies 2 pixels inside, and moves both rectangles by
	// the margin added on the left and on top.
	void SetSymbolRect(const CRect& rect);
	// White margins so that the rectangle widened by 2 pixels lies inside the image.
	void PadImage(const CRect& rect);
	// The symbol rectangle in the coordinates of the image the record was built on.
	CRect GetRectInImage() const;

private:
	CRLEImageHolder image;
	CRect symbolRect;
	CRect finderRect;
	bool isFull;
	ZObj::rational bitWidth;
	ZObj::rational bitHeight;
	int shiftX;
	int shiftY;
};

} // namespace Barcodes_PAVO4
