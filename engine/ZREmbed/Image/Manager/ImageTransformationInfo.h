#pragma once
// What a recognition request did to the caller's image: the page may be turned by a quarter or half turn
// (source -> page) and then straightened by a shear of slope a / b (page -> deskewed). Points, rectangles
// and rectangle regions are mapped between the frames both ways; all frames have x to the right and y
// downwards, rectangles have right and bottom exclusive.

#include <ZREmbed/UnSup/RectRegion.h>

#include <ZObj/Rect.h>

class COutputBufferHolder;

namespace PAVO4 {

// Rotation codes: 0 none, 1 a quarter turn clockwise, 2 a half turn, 3 a quarter turn counter-clockwise.
const int RotationCodeCount = 4;

// The quotient p / b rounded to the nearest integer, halves upward (b > 0).
int RoundedDivide(long long p, int b);

class CImageTransformationInfo {
public:
	int SourceWidth = 0;
	int SourceHeight = 0;
	int PageWidth = 0;
	int PageHeight = 0;
	int DeskewedWidth = 0;
	int DeskewedHeight = 0;
	int RotationCode = 0;
	// The slope that straightens the page; SkewNumerator 0 means no shear. The denominator stays positive.
	int SkewNumerator = 0;
	int SkewDenominator = 1;

	// Source -> page.
	void RotatePoint(ZObj::CPoint& point) const;
	void RotateRect(ZObj::CRect& rect) const;
	void RotateRegion(CRectRegion& region) const;
	// Page -> deskewed.
	void DeskewPoint(ZObj::CPoint& point) const;
	void DeskewRect(ZObj::CRect& rect) const;
	void DeskewRegion(CRectRegion& region) const;
	// Source -> deskewed.
	void MapPoint(ZObj::CPoint& point) const;
	void MapRect(ZObj::CRect& rect) const;
	void MapRegions(CRectRegion& region) const;
	// Deskewed -> page.
	void UndeskewPoint(ZObj::CPoint& point) const;
	void UndeskewRect(ZObj::CRect& rect) const;
	void UndeskewRegion(CRectRegion& region) const;
	// Page -> source.
	void UnrotatePoint(ZObj::CPoint& point) const;
	void UnrotateRect(ZObj::CRect& rect) const;
	void UnrotateRegion(CRectRegion& region) const;
	// Deskewed -> source.
	void UnmapPoint(ZObj::CPoint& point) const;
	void UnmapRect(ZObj::CRect& rect) const;
	void UnmapRegion(CRectRegion& region) const;

	// Allocates the 8-byte transformation record (skew numerator, skew denominator) through the holder.
	void WriteToBuffer(COutputBufferHolder& holder) const;

private:
	void rotatePointOnce(ZObj::CPoint& point, int code) const;
	void rotateRectOnce(ZObj::CRect& rect, int code) const;
	template <class TMapRect> void mapRegion(CRectRegion& region, TMapRect mapRect) const;
};

} // namespace PAVO4
