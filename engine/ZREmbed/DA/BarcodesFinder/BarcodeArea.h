#pragma once
// What every barcode locator shares: 16-bit rectangles with their small geometry, the rectangular area with
// its five pixel counters, the candidate record the locators produce, and the view of the analysed page
// they read (object containers, the working page image and its resolution).

#include <Barcode/FrontEnd/BarcodeEntry.h>
#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>

#include <algorithm>
#include <cstdint>

namespace DAEmbed_PAVO4 {

class CObjectExtractor;

// Barcode type bits of the families the locators know.
const int32_t BarcodePdf417Bit = 0x20;
const int32_t BarcodePostnetBit = 0x1000;
const int32_t BarcodePatchCodeBit = 0x4000;
const int32_t BarcodeAztecBit = 0x8000;
const int32_t BarcodeDataMatrixBit = 0x10000;
const int32_t BarcodeQrCodeBit = 0x20000;
const int32_t BarcodeMaxiCodeBit = 0x80000;
// Every linear symbology except PDF417, Postnet and patch codes.
const int32_t LinearBarcodeBits = 0x42FDF;
const int32_t Square2DBarcodeBits = 0x38000;
// Orientation masks: read along rows (0 or 180 degrees) or along columns (90 or 270 degrees).
const int32_t HorizontalReading = 5;
const int32_t VerticalReading = 10;

// A rectangle of four signed 16-bit coordinates, right and bottom exclusive.
struct TRect16 {
	int16_t left = 0;
	int16_t top = 0;
	int16_t right = 0;
	int16_t bottom = 0;

	TRect16() {}
	TRect16(int32_t l, int32_t t, int32_t r, int32_t b)
		: left(static_cast<int16_t>(l)), top(static_cast<int16_t>(t)), right(static_cast<int16_t>(r)),
		  bottom(static_cast<int16_t>(b))
	{}
	// Narrowed from a 32-bit rectangle.
	static TRect16 From(const ZObj::CRect& r) { return TRect16(r.left, r.top, r.right, r.bottom); }
	ZObj::CRect ToRect() const { return ZObj::CRect(left, top, right, bottom); }

	int32_t Width() const { return right - left; }
	int32_t Height() const { return bottom - top; }
	int64_t Area() const { return static_cast<int64_t>(Width()) * Height(); }
	bool IsEmpty() const { return left >= right || top >= bottom; }
	bool operator==(const TRect16& o) const
	{
		return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
	}
	bool operator!=(const TRect16& o) const { return !(*this == o); }
	// Strict overlap on all four sides.
	bool Overlaps(const TRect16& o) const
	{
		return left < o.right && right > o.left && top < o.bottom && bottom > o.top;
	}
	// This rectangle lies inside the other, edges included.
	bool IsInside(const TRect16& o) const
	{
		return left >= o.left && right <= o.right && top >= o.top && bottom <= o.bottom;
	}
	void Transpose()
	{
		std::swap(left, top);
		std::swap(right, bottom);
	}
};

// The smallest rectangle holding both; an empty one is left out, two empty ones give the zero rectangle.
TRect16 UniteRects16(const TRect16& a, const TRect16& b);
// The common part, or the zero rectangle when either is empty or they do not overlap.
TRect16 IntersectRects16(const TRect16& a, const TRect16& b);
// Object rectangles are 32-bit; the locators work on their 16-bit narrowing.
inline TRect16 ObjectRect16(const CImageObject& object)
{
	return TRect16::From(object.Rect());
}

// A rectangle with the five pixel counters of the objects it was made of.
class CRectangularArea {
public:
	TRect16 Rect;
	int32_t BlackPixels = 0;
	int32_t RunCount = 0;
	int32_t TopEdgeCount = 0;
	int32_t LongestRun = 0;
	int32_t HoleCount = 0;

	int32_t Width() const { return Rect.Width(); }
	int32_t Height() const { return Rect.Height(); }
	// The object's counters (rectangle untouched).
	void CopyCounters(const CImageObject& object);
	// Sums, with the longer of the two longest runs.
	void AddCounters(const CRectangularArea& other);
	// Exchanges x and y: the rectangle and the run and top-edge counts.
	void TransposeArea()
	{
		Rect.Transpose();
		std::swap(RunCount, TopEdgeCount);
	}
};

// One candidate of a locator: where (object coordinates), what to look for, and the counters of the object
// or fragment it came from.
struct TBarcodeHypothesis {
	TRect16 Rect;
	CBarcodeRecognitionParams Request;
	int32_t BlackPixels;
	int32_t RunCount;
	int32_t TopEdgeCount;
	int32_t LongestRun;
	int32_t HoleCount;

	static TBarcodeHypothesis Make(const CRectangularArea& area, const TRect16& rect,
								   const CBarcodeRecognitionParams& request)
	{
		return TBarcodeHypothesis{
			rect, request, area.BlackPixels, area.RunCount, area.TopEdgeCount, area.LongestRun, area.HoleCount};
	}
};

// The analysed page as the locators read it: the ten object containers of the extraction (in their fixed
// order), the page image in object coordinates and the page's measures.
struct CBarcodePage {
	static const int RootCount = 10;
	// Root indexes the locators read.
	static const int SetAsideRoot = 0;
	static const int WordRoot = 1;
	static const int ComponentRoot = 5;
	static const int ShapeRoot = 9;

	const CImageObject* Roots[RootCount] = {};
	// The working page image: rows indexed by object coordinates.
	const CHugeRLEImage* Image = nullptr;
	// Dots per inch of the object coordinates.
	int32_t Resolution = 0;
	// Page size in object coordinates.
	int32_t Width = 0;
	int32_t Height = 0;
	// The page image at full size (null when not given) and how many of its pixels make one object pixel.
	const CHugeRLEImage* FullImage = nullptr;
	int32_t Factor = 1;

	const CImageObject& Root(int index) const { return *Roots[index]; }
	// The row of the page image, or an empty row outside it.
	const TRleRun* Row(int32_t y) const;
	// The row of the full-size image, or an empty row outside it.
	const TRleRun* FullRow(int32_t y) const;

	static CBarcodePage FromExtractor(const CObjectExtractor& extractor);
};

// Common base of the finder and the locators; carries nothing.
class CDebugInfoLogger {};

} // namespace DAEmbed_PAVO4
