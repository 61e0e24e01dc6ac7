#pragma once
// The common base of the two-dimensional symbol image preparers. It takes its own reference to the
// candidate image, halves it while it is larger than the symbology allows, crops it to its black content
// inside a 2-pixel white frame, rejects images too small for a symbol, and then lets the derived class
// find the symbol's orientation and rectangle. The caller's image is never modified.

#include "RleImage.h"

#include <ZObj/UnicodeString.h>

namespace Barcodes_PAVO4 {

// Orientation numbers of the two-dimensional recognizers and their bits of the orientation mask:
// 1 as found (0x1), 2 mirrored and turned half (0x4), 3 transposed (0x8), 4 transposed and turned
// half (0x2); 0 for any other number.
int OrientationToMaskBit(int orientation);
// |num1| < den1 and |num2| < den2, in 64 bits.
bool IsWithinAbsLimits(int64 num1, int64 den1, int64 num2, int64 den2);

class CBarcodeImagePreparer {
public:
	// `sourceImage` is the recognizer's holder; it outlives the preparer and is never written.
	CBarcodeImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask, int resolution, int rectGap);
	virtual ~CBarcodeImagePreparer();
	CBarcodeImagePreparer(const CBarcodeImagePreparer&) = delete;
	CBarcodeImagePreparer& operator=(const CBarcodeImagePreparer&) = delete;

	// The whole preparation; false when there is no symbol to work on.
	bool Prepare();

	const CRLEImageHolder& GetWorkImage() const { return WorkImage; }
	const CRect& GetSymbolRect() const { return SymbolRect; }
	int GetOrientation() const { return Orientation; }
	bool GetIsInverted() const { return IsInverted; }

protected:
	virtual int GetMinSymbolSize() const = 0;
	virtual int GetMaxImageArea() const = 0;
	// May replace the holder's image by a turned, straightened or negative copy.
	virtual bool FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted) = 0;
	virtual bool FindSymbolRect(CRLEImageHolder& image, int orientation, CRect& rect) = 0;
	// Crops to the content, takes the negative and frames it again.
	virtual void InvertImage(CRLEImageHolder& image, bool invert);
	virtual ZObj::CUnicodeString GetClassName() const;
	virtual void OnPrepared() {}

	void ReduceToMaxArea(CRLEImageHolder& image) const;
	// Removes empty lines and columns; reports how many at each side. An image without black empties
	// the holder.
	static void CropToContent(CRLEImageHolder& image, int& top, int& bottom, int& left, int& right);
	// Crops to the content and adds a 2-pixel white frame; false for an image without black.
	static bool CropAndFrame(CRLEImageHolder& image);

	const CRLEImageHolder* SourceImage;
	int OrientationMask;
	int Resolution;
	int RectGap;
	CRLEImageHolder WorkImage;
	bool IsInverted;
	CRect SymbolRect;
	int Orientation;
};

} // namespace Barcodes_PAVO4
