#pragma once
// Options of document creation ("Image.CreateDocumentMode"): attribute switches, target resolution,
// paper and preview sizes, background colour, rotation, skew angles, a preprocessing algorithm, regions
// to clean and the mode value handed to the document parameters. Serialisable (version 11).
//
// Attribute bits: 0 the document owns its named folder; 8, 9 clean-up transforms; 10 rotation option
// (never with 11); 11 fill colour from the page's background; 12 detect skew on the binarized page;
// 15 gray page; 16 bitonal page only; 18 preview; 20, 22 resolution-correction flags; 21 flush files when
// memory is short; 23 no text-layer rule; 24, 25 force "isPhoto" to 1 or 0; 26 chroma at half size;
// 27, 28 components as TIFF (always, or for text-layer sources); 29 bitonal page as TIFF; 30 fast
// binarizer; 31 copied into the document parameters. Defaults 0x34200800.

#include "Color.h"
#include "LegacyInfo.h"
#include "PaintRegions.h"

#include <ZObj/Rational.h>
#include <ZObj/Rect.h>

namespace Image {

class ISkewAngles;

class IMAGE_API ICreateDocumentMode : public IBinaryAttributes {
public:
	virtual ZObj::rational GetRotation() const = 0;
	virtual void SetRotation(const ZObj::rational& rotation) = 0;
	// The six skew detection method bits.
	virtual int GetSkewDetectionMethods() const = 0;
	virtual void SetSkewDetectionMethods(int methods) = 0;
	virtual int GetHorizontalResolution() const = 0;
	virtual int GetVerticalResolution() const = 0;
	// Both at least 1.
	virtual void SetResolution(int horizontal, int vertical) = 0;
	// 0 A3, 1 A4, 2 A5, 3 legal, 4 letter, 5 executive.
	virtual void SetPaperFormat(int format) = 0;
	// Millimetres, both at least 1.
	virtual void SetPaperSize(int width, int height) = 0;
	virtual ZObj::CSize GetPaperSize() const = 0;
	virtual ZObj::CSize GetPreviewSize() const = 0;
	virtual void SetPreviewSize(const ZObj::CSize& size) = 0;
	virtual CColor GetBackgroundColor() const = 0;
	virtual void SetBackgroundColor(const CColor& color) = 0;
	// -1 for none; 0 and more: the low byte is the bitonal page's fixed threshold.
	virtual int GetModeValue() const = 0;
	virtual void SetModeValue(int value) = 0;
	// The list itself, owned by the options.
	virtual IRegionsWithGarbage* GetGarbageRegions() const = 0;
	// The preprocessing algorithm object, or null.
	virtual ZObj::CPtr<ZObj::IObject> GetAlgorithm() const = 0;
	virtual void SetAlgorithm(ZObj::IObject* algorithm) = 0;
	virtual ZObj::CPtr<ISkewAngles> GetSkewAngles() const = 0;
	virtual void SetSkewAngles(ISkewAngles* angles) = 0;
	// Clears bits 8, 9, 17, 20 and 22, the rotation, the skew detection methods and the regions.
	virtual void Reset() = 0;
	// An independent copy.
	virtual ZObj::CPtr<ICreateDocumentMode> Clone() const = 0;
};

} // namespace Image
