#include "ImageTransformationInfo.h"

#include <Session/OutputBufferHolder.h>

#include <algorithm>
#include <cstring>

namespace PAVO4 {

namespace {

// Undoing a quarter turn is three more of the same turn; a half turn is its own inverse.
const int InverseTurns[RotationCodeCount] = {0, 3, 1, 3};

int clamp(int value, int low, int high)
{
	return std::min(std::max(value, low), high);
}

} // namespace

int RoundedDivide(long long p, int b)
{
	// 64-bit products keep the exact value, so no reduction of the fraction is needed before rounding.
	const long long shifted = p + b / 2;
	long long quotient = shifted / b;
	if (shifted % b != 0 && shifted < 0) {
		quotient--;
	}
	return static_cast<int>(quotient);
}

void CImageTransformationInfo::rotatePointOnce(ZObj::CPoint& point, int code) const
{
	const int w = SourceWidth;
	const int h = SourceHeight;
	const ZObj::CPoint p = point;
	switch (code) {
	case 0:
		break;
	case 1:
		point = ZObj::CPoint(h - p.y, p.x);
		break;
	case 2:
		point = ZObj::CPoint(w - p.x, h - p.y);
		break;
	case 3:
		point = ZObj::CPoint(p.y, w - p.x);
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of code", 0);
	}
}

void CImageTransformationInfo::rotateRectOnce(ZObj::CRect& rect, int code) const
{
	const int w = SourceWidth;
	const int h = SourceHeight;
	const ZObj::CRect r = rect;
	switch (code) {
	case 0:
		break;
	case 1:
		rect = ZObj::CRect(h - r.bottom, r.left, h - r.top, r.right);
		break;
	case 2:
		rect = ZObj::CRect(w - r.right, h - r.bottom, w - r.left, h - r.top);
		break;
	case 3:
		rect = ZObj::CRect(r.top, w - r.right, r.bottom, w - r.left);
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of code", 0);
	}
}

void CImageTransformationInfo::RotatePoint(ZObj::CPoint& point) const
{
	rotatePointOnce(point, RotationCode);
}

void CImageTransformationInfo::RotateRect(ZObj::CRect& rect) const
{
	rotateRectOnce(rect, RotationCode);
}

void CImageTransformationInfo::UnrotatePoint(ZObj::CPoint& point) const
{
	ZOBJ_ASSERT(RotationCode >= 0 && RotationCode < RotationCodeCount);
	for (int k = 0; k < InverseTurns[RotationCode]; k++) {
		rotatePointOnce(point, RotationCode);
	}
}

void CImageTransformationInfo::UnrotateRect(ZObj::CRect& rect) const
{
	ZOBJ_ASSERT(RotationCode >= 0 && RotationCode < RotationCodeCount);
	for (int k = 0; k < InverseTurns[RotationCode]; k++) {
		rotateRectOnce(rect, RotationCode);
	}
}

void CImageTransformationInfo::DeskewPoint(ZObj::CPoint& point) const
{
	const int a = SkewNumerator;
	const int b = SkewDenominator;
	if (a == 0) {
		return;
	}
	int y = point.y - RoundedDivide(static_cast<long long>(a) * point.x, b);
	if (a > 0) {
		y += DeskewedHeight - PageHeight;
	}
	int x = point.x + RoundedDivide(static_cast<long long>(a) * y, b);
	if (a < 0) {
		x += DeskewedWidth - PageWidth;
	}
	point = ZObj::CPoint(clamp(x, 0, DeskewedWidth), clamp(y, 0, DeskewedHeight));
}

void CImageTransformationInfo::UndeskewPoint(ZObj::CPoint& point) const
{
	const int a = SkewNumerator;
	const int b = SkewDenominator;
	if (a == 0) {
		return;
	}
	int x = point.x - RoundedDivide(static_cast<long long>(a) * point.y, b);
	if (a < 0) {
		x += PageWidth - DeskewedWidth;
	}
	int y = point.y + RoundedDivide(static_cast<long long>(a) * x, b);
	if (a > 0) {
		y += PageHeight - DeskewedHeight;
	}
	point = ZObj::CPoint(clamp(x, 0, PageWidth), clamp(y, 0, PageHeight));
}

namespace {

// The bounding box of the four mapped corners: left from the left corners, right from the right ones, top
// from the top ones, bottom from the bottom ones.
template <class TMapPoint> void mapRectCorners(ZObj::CRect& rect, TMapPoint mapPoint)
{
	ZObj::CPoint leftTop(rect.left, rect.top);
	ZObj::CPoint leftBottom(rect.left, rect.bottom);
	ZObj::CPoint rightTop(rect.right, rect.top);
	ZObj::CPoint rightBottom(rect.right, rect.bottom);
	mapPoint(leftTop);
	mapPoint(leftBottom);
	mapPoint(rightTop);
	mapPoint(rightBottom);
	rect = ZObj::CRect(std::min(leftTop.x, leftBottom.x), std::min(leftTop.y, rightTop.y),
					   std::max(rightTop.x, rightBottom.x), std::max(leftBottom.y, rightBottom.y));
}

} // namespace

void CImageTransformationInfo::DeskewRect(ZObj::CRect& rect) const
{
	if (SkewNumerator != 0) {
		mapRectCorners(rect, [this](ZObj::CPoint& p) { DeskewPoint(p); });
	}
}

void CImageTransformationInfo::UndeskewRect(ZObj::CRect& rect) const
{
	if (SkewNumerator != 0) {
		mapRectCorners(rect, [this](ZObj::CPoint& p) { UndeskewPoint(p); });
	}
}

template <class TMapRect> void CImageTransformationInfo::mapRegion(CRectRegion& region, TMapRect mapRect) const
{
	CRectRegion mapped;
	for (int k = 0; k < region.Size(); k++) {
		ZObj::CRect rect = region[k];
		mapRect(rect);
		mapped.AddRect(rect);
	}
	region = mapped;
}

void CImageTransformationInfo::RotateRegion(CRectRegion& region) const
{
	if (RotationCode != 0) {
		mapRegion(region, [this](ZObj::CRect& r) { RotateRect(r); });
	}
}

void CImageTransformationInfo::UnrotateRegion(CRectRegion& region) const
{
	if (RotationCode != 0) {
		mapRegion(region, [this](ZObj::CRect& r) { UnrotateRect(r); });
	}
}

void CImageTransformationInfo::DeskewRegion(CRectRegion& region) const
{
	mapRegion(region, [this](ZObj::CRect& r) { DeskewRect(r); });
}

void CImageTransformationInfo::UndeskewRegion(CRectRegion& region) const
{
	mapRegion(region, [this](ZObj::CRect& r) { UndeskewRect(r); });
}

void CImageTransformationInfo::MapPoint(ZObj::CPoint& point) const
{
	RotatePoint(point);
	DeskewPoint(point);
}

void CImageTransformationInfo::MapRect(ZObj::CRect& rect) const
{
	RotateRect(rect);
	DeskewRect(rect);
}

void CImageTransformationInfo::MapRegions(CRectRegion& region) const
{
	RotateRegion(region);
	DeskewRegion(region);
}

void CImageTransformationInfo::UnmapPoint(ZObj::CPoint& point) const
{
	UndeskewPoint(point);
	UnrotatePoint(point);
}

void CImageTransformationInfo::UnmapRect(ZObj::CRect& rect) const
{
	UndeskewRect(rect);
	UnrotateRect(rect);
}

void CImageTransformationInfo::UnmapRegion(CRectRegion& region) const
{
	UndeskewRegion(region);
	UnrotateRegion(region);
}

void CImageTransformationInfo::WriteToBuffer(COutputBufferHolder& holder) const
{
	const int record[2] = {SkewNumerator, SkewDenominator};
	void* buffer = holder.Allocate(sizeof(record));
	ZOBJ_ASSERT(buffer != nullptr);
	std::memcpy(buffer, record, sizeof(record));
}

} // namespace PAVO4
