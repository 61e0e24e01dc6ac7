#include "CoordinatesConverters.h"

#include <algorithm>
#include <cstdlib>

namespace Image {

using ZObj::CArchive;
using ZObj::CArray;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;
using ZObj::int64;

namespace {

const int CurrentVersion = 0;

// The region's rectangles, each passed through `map`, make the new region.
template <class TMap> void MapRegionRects(IRegion& region, TMap map)
{
	CArray<CRect> rects;
	region.GetRects(rects);
	for (int i = 0; i < rects.Size(); i++) {
		map(rects[i]);
	}
	region.SetRects(rects);
}

// Rounded by a pixel area that an unloaded converter lacks: the foundation's division-by-zero check, as a
// rational of these sizes would raise.
void CheckDivisor(int divisor)
{
	if (divisor == 0) {
		ZObj::GenerateCheck(ZObj::MsgDivideZero());
	}
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Identity

void CIdenticalCoordinatesConverter::MapRegionForward(CPtr<IRegion>& region, bool clip) const
{
	CheckRegion(region);
	ClipRegion(region, size, clip);
}

void CIdenticalCoordinatesConverter::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	archive.Serialize(size);
}

// ---------------------------------------------------------------------------------------------------------
// Mirror

void CMirrorCoordinatesConverter::MapPointForward(CPoint& point, bool clip) const
{
	ClipPoint(point, size, clip);
	if (leftRightMirror) {
		point.x = size.cx - 1 - point.x;
	} else {
		point.y = size.cy - 1 - point.y;
	}
}

void CMirrorCoordinatesConverter::MapFPointForward(CFPoint& point, bool clip) const
{
	ClipPoint(point, size, clip);
	if (leftRightMirror) {
		point.x = (size.cx - 1) - point.x;
	} else {
		point.y = (size.cy - 1) - point.y;
	}
}

void CMirrorCoordinatesConverter::mirrorRect(CRect& rect) const
{
	if (rect.IsEmpty()) {
		return;
	}
	if (leftRightMirror) {
		rect = CRect(size.cx - rect.right, rect.top, size.cx - rect.left, rect.bottom);
	} else {
		rect = CRect(rect.left, size.cy - rect.bottom, rect.right, size.cy - rect.top);
	}
}

void CMirrorCoordinatesConverter::MapRectForward(CRect& rect, bool clip) const
{
	ClipRect(rect, size, clip);
	mirrorRect(rect);
}

void CMirrorCoordinatesConverter::MapRegionForward(CPtr<IRegion>& region, bool clip) const
{
	CheckRegion(region);
	ClipRegion(region, size, clip);
	if (region->IsEmpty()) {
		return;
	}
	MapRegionRects(*region, [this](CRect& rect) { mirrorRect(rect); });
}

void CMirrorCoordinatesConverter::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	archive.Serialize(size);
	SerializeFlag(archive, leftRightMirror);
}

// ---------------------------------------------------------------------------------------------------------
// Shift

void CShiftCoordinatesConverter::MapPointForward(CPoint& point, bool clip) const
{
	ClipPoint(point, sourceSize, clip);
	point -= offset;
	ClipPoint(point, targetSize, clip);
}

void CShiftCoordinatesConverter::MapPointBackward(CPoint& point, bool clip) const
{
	ClipPoint(point, targetSize, clip);
	point += offset;
	ClipPoint(point, sourceSize, clip);
}

void CShiftCoordinatesConverter::MapFPointForward(CFPoint& point, bool clip) const
{
	ClipPoint(point, sourceSize, clip);
	point.x -= offset.x;
	point.y -= offset.y;
	ClipPoint(point, targetSize, clip);
}

void CShiftCoordinatesConverter::MapFPointBackward(CFPoint& point, bool clip) const
{
	ClipPoint(point, targetSize, clip);
	point.x += offset.x;
	point.y += offset.y;
	ClipPoint(point, sourceSize, clip);
}

void CShiftCoordinatesConverter::MapRectForward(CRect& rect, bool clip) const
{
	if (rect.IsEmpty()) {
		return;
	}
	ClipRect(rect, sourceSize, clip);
	rect.OffsetRect(-offset.x, -offset.y);
	ClipRect(rect, targetSize, clip);
}

void CShiftCoordinatesConverter::MapRectBackward(CRect& rect, bool clip) const
{
	if (rect.IsEmpty()) {
		return;
	}
	ClipRect(rect, targetSize, clip);
	rect.OffsetRect(offset.x, offset.y);
	ClipRect(rect, sourceSize, clip);
}

void CShiftCoordinatesConverter::MapRegionForward(CPtr<IRegion>& region, bool clip) const
{
	CheckRegion(region);
	if (region->IsEmpty()) {
		return;
	}
	ClipRegion(region, sourceSize, clip);
	region->Offset(-offset.x, -offset.y);
	ClipRegion(region, targetSize, clip);
}

void CShiftCoordinatesConverter::MapRegionBackward(CPtr<IRegion>& region, bool clip) const
{
	CheckRegion(region);
	if (region->IsEmpty()) {
		return;
	}
	ClipRegion(region, targetSize, clip);
	region->Offset(offset.x, offset.y);
	ClipRegion(region, sourceSize, clip);
}

void CShiftCoordinatesConverter::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	archive.Serialize(sourceSize);
	archive.Serialize(targetSize);
	archive.Serialize(offset);
}

// ---------------------------------------------------------------------------------------------------------
// Stretch

CStretchCoordinatesConverter::CStretchCoordinatesConverter(const CSize& sourceSize, const CSize& targetSize)
	: sourceSize(sourceSize), targetSize(targetSize)
{
	if (sourceSize.cx < 1 || sourceSize.cy < 1 || targetSize.cx < 1 || targetSize.cy < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"stretch to or from an empty size", 0);
	}
}

void CStretchCoordinatesConverter::mapPoint(CPoint& point, const CSize& from, const CSize& to)
{
	point.x = from.cx >= 2 ? RoundDiv(static_cast<int64>(to.cx - 1) * point.x, from.cx - 1) : 0;
	point.y = from.cy >= 2 ? RoundDiv(static_cast<int64>(to.cy - 1) * point.y, from.cy - 1) : 0;
}

void CStretchCoordinatesConverter::mapFPoint(CFPoint& point, const CSize& from, const CSize& to)
{
	point.x = from.cx >= 2 ? (to.cx - 1) * point.x / (from.cx - 1) : 0.0;
	point.y = from.cy >= 2 ? (to.cy - 1) * point.y / (from.cy - 1) : 0.0;
}

void CStretchCoordinatesConverter::mapRect(CRect& rect, const CSize& from, const CSize& to)
{
	if (rect.IsEmpty()) {
		return;
	}
	CheckDivisor(from.cx);
	CheckDivisor(from.cy);
	rect = CRect(RoundDiv(static_cast<int64>(rect.left) * to.cx, from.cx),
				 RoundDiv(static_cast<int64>(rect.top) * to.cy, from.cy),
				 RoundDiv(static_cast<int64>(rect.right) * to.cx, from.cx),
				 RoundDiv(static_cast<int64>(rect.bottom) * to.cy, from.cy));
}

void CStretchCoordinatesConverter::mapRegion(CPtr<IRegion>& region, const CSize& from, const CSize& to)
{
	if (!region->IsEmpty()) {
		region->Scale(ZObj::rational(to.cx, from.cx), ZObj::rational(to.cy, from.cy));
	}
}

void CStretchCoordinatesConverter::MapPointForward(CPoint& point, bool clip) const
{
	ClipPoint(point, sourceSize, clip);
	mapPoint(point, sourceSize, targetSize);
	ClipPoint(point, targetSize, clip);
}

void CStretchCoordinatesConverter::MapPointBackward(CPoint& point, bool clip) const
{
	ClipPoint(point, targetSize, clip);
	mapPoint(point, targetSize, sourceSize);
	ClipPoint(point, sourceSize, clip);
}

void CStretchCoordinatesConverter::MapFPointForward(CFPoint& point, bool clip) const
{
	ClipPoint(point, sourceSize, clip);
	mapFPoint(point, sourceSize, targetSize);
	ClipPoint(point, targetSize, clip);
}

void CStretchCoordinatesConverter::MapFPointBackward(CFPoint& point, bool clip) const
{
	ClipPoint(point, targetSize, clip);
	mapFPoint(point, targetSize, sourceSize);
	ClipPoint(point, sourceSize, clip);
}

void CStretchCoordinatesConverter::MapRectForward(CRect& rect, bool clip) const
{
	ClipRect(rect, sourceSize, clip);
	mapRect(rect, sourceSize, targetSize);
	ClipRect(rect, targetSize, clip);
}

void CStretchCoordinatesConverter::MapRectBackward(CRect& rect, bool clip) const
{
	ClipRect(rect, targetSize, clip);
	mapRect(rect, targetSize, sourceSize);
	ClipRect(rect, sourceSize, clip);
}

void CStretchCoordinatesConverter::MapRegionForward(CPtr<IRegion>& region, bool clip) const
{
	CheckRegion(region);
	ClipRegion(region, sourceSize, clip);
	mapRegion(region, sourceSize, targetSize);
	ClipRegion(region, targetSize, clip);
}

void CStretchCoordinatesConverter::MapRegionBackward(CPtr<IRegion>& region, bool clip) const
{
	CheckRegion(region);
	ClipRegion(region, targetSize, clip);
	mapRegion(region, targetSize, sourceSize);
	ClipRegion(region, sourceSize, clip);
}

void CStretchCoordinatesConverter::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	archive.Serialize(sourceSize);
	archive.Serialize(targetSize);
}

// ---------------------------------------------------------------------------------------------------------
// Transposition

namespace {

bool areTransposed(const CSize& a, const CSize& b)
{
	return a.cx == b.cy && a.cy == b.cx;
}

void transposeRect(CRect& rect)
{
	rect = CRect(rect.top, rect.left, rect.bottom, rect.right);
}

} // namespace

CTransposeCoordinatesConverter::CTransposeCoordinatesConverter(const CSize& sourceSize, const CSize& targetSize)
	: sourceSize(sourceSize), targetSize(targetSize)
{
	if (!areTransposed(sourceSize, targetSize)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"transposed size expected", 0);
	}
}

void CTransposeCoordinatesConverter::MapPointForward(CPoint& point, bool clip) const
{
	ClipPoint(point, sourceSize, clip);
	std::swap(point.x, point.y);
	ClipPoint(point, targetSize, clip);
}

void CTransposeCoordinatesConverter::MapPointBackward(CPoint& point, bool clip) const
{
	ClipPoint(point, targetSize, clip);
	std::swap(point.x, point.y);
	ClipPoint(point, sourceSize, clip);
}

void CTransposeCoordinatesConverter::MapFPointForward(CFPoint& point, bool clip) const
{
	ClipPoint(point, sourceSize, clip);
	std::swap(point.x, point.y);
	ClipPoint(point, targetSize, clip);
}

void CTransposeCoordinatesConverter::MapFPointBackward(CFPoint& point, bool clip) const
{
	ClipPoint(point, targetSize, clip);
	std::swap(point.x, point.y);
	ClipPoint(point, sourceSize, clip);
}

void CTransposeCoordinatesConverter::MapRectForward(CRect& rect, bool clip) const
{
	if (rect.IsEmpty()) {
		return;
	}
	ClipRect(rect, sourceSize, clip);
	transposeRect(rect);
	ClipRect(rect, targetSize, clip);
}

void CTransposeCoordinatesConverter::MapRectBackward(CRect& rect, bool clip) const
{
	if (rect.IsEmpty()) {
		return;
	}
	ClipRect(rect, targetSize, clip);
	transposeRect(rect);
	ClipRect(rect, sourceSize, clip);
}

void CTransposeCoordinatesConverter::mapRegion(CPtr<IRegion>& region, const CSize& from, const CSize& to,
											   bool clip) const
{
	CheckRegion(region);
	if (region->IsEmpty()) {
		return;
	}
	ClipRegion(region, from, clip);
	MapRegionRects(*region, [](CRect& rect) {
		if (!rect.IsEmpty()) {
			transposeRect(rect);
		}
	});
	ClipRegion(region, to, clip);
}

void CTransposeCoordinatesConverter::MapRegionForward(CPtr<IRegion>& region, bool clip) const
{
	mapRegion(region, sourceSize, targetSize, clip);
}

void CTransposeCoordinatesConverter::MapRegionBackward(CPtr<IRegion>& region, bool clip) const
{
	mapRegion(region, targetSize, sourceSize, clip);
}

void CTransposeCoordinatesConverter::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	archive.Serialize(sourceSize);
	archive.Serialize(targetSize);
	if (!areTransposed(sourceSize, targetSize)) {
		RejectStoredConverter(archive);
	}
}

// ---------------------------------------------------------------------------------------------------------
// Shear

namespace {

int64 floorDiv(int64 a, int64 b)
{
	const int64 q = a / b;
	return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64 ceilDiv(int64 a, int64 b)
{
	const int64 q = a / b;
	return (a % b != 0 && (a < 0) == (b < 0)) ? q + 1 : q;
}

// The nearest integer to a / b (b > 0), halves toward zero.
int64 roundedRatio(int64 a, int64 b)
{
	const int64 m = b / 2;
	return a >= 0 ? ceilDiv(a - m, b) : floorDiv(a + m, b);
}

int clampToInt(int64 value)
{
	return value > 2147483647 ? 2147483647 : (value < -2147483647 - 1 ? -2147483647 - 1 : static_cast<int>(value));
}

} // namespace

int CSkewCoordinatesConverter::Shift(int u) const
{
	const int64 n = skew.Numerator();
	const int64 d = skew.Denominator();
	if (n > 0) {
		return clampToInt(roundedRatio(n * u, d));
	}
	const int length = shiftRows ? size.cy : size.cx;
	return clampToInt(-roundedRatio(n * (static_cast<int64>(length) - 1 - u), d));
}

CSize CSkewCoordinatesConverter::GetTargetSize() const
{
	const int64 n = skew.Numerator();
	const int64 d = skew.Denominator();
	if (shiftRows) {
		return CSize(clampToInt(size.cx + std::llabs(roundedRatio(n * (size.cy - 1), d))), size.cy);
	}
	return CSize(size.cx, clampToInt(size.cy + std::llabs(roundedRatio(n * (size.cx - 1), d))));
}

void CSkewCoordinatesConverter::MapPointForward(CPoint& point, bool clip) const
{
	ClipPoint(point, size, clip);
	if (shiftRows) {
		point.x += Shift(point.y);
	} else {
		point.y += Shift(point.x);
	}
	ClipPoint(point, GetTargetSize(), clip);
}

void CSkewCoordinatesConverter::MapPointBackward(CPoint& point, bool clip) const
{
	ClipPoint(point, GetTargetSize(), clip);
	if (shiftRows) {
		point.x -= Shift(point.y);
	} else {
		point.y -= Shift(point.x);
	}
	ClipPoint(point, size, clip);
}

void CSkewCoordinatesConverter::mapFPoint(CFPoint& point, double sign) const
{
	const double q = static_cast<double>(skew.Numerator()) / skew.Denominator();
	if (shiftRows) {
		point.x += sign * (q > 0 ? q * point.y : -q * (size.cy - 1 - point.y));
	} else {
		point.y += sign * (q > 0 ? q * point.x : -q * (size.cx - 1 - point.x));
	}
}

void CSkewCoordinatesConverter::MapFPointForward(CFPoint& point, bool clip) const
{
	ClipPoint(point, size, clip);
	mapFPoint(point, 1.0);
	ClipPoint(point, GetTargetSize(), clip);
}

void CSkewCoordinatesConverter::MapFPointBackward(CFPoint& point, bool clip) const
{
	ClipPoint(point, GetTargetSize(), clip);
	mapFPoint(point, -1.0);
	ClipPoint(point, size, clip);
}

void CSkewCoordinatesConverter::mapRect(CRect& rect, bool clip, bool forward) const
{
	CPoint corners[4] = {CPoint(rect.left, rect.top), CPoint(rect.right, rect.top), CPoint(rect.left, rect.bottom),
						 CPoint(rect.right, rect.bottom)};
	for (CPoint& corner : corners) {
		if (forward) {
			MapPointForward(corner, clip);
		} else {
			MapPointBackward(corner, clip);
		}
	}
	if (shiftRows) {
		rect.left = std::min(std::min(corners[0].x, corners[1].x), std::min(corners[2].x, corners[3].x));
		rect.right = std::max(std::max(corners[0].x, corners[1].x), std::max(corners[2].x, corners[3].x));
	} else {
		rect.top = std::min(std::min(corners[0].y, corners[1].y), std::min(corners[2].y, corners[3].y));
		rect.bottom = std::max(std::max(corners[0].y, corners[1].y), std::max(corners[2].y, corners[3].y));
	}
}

void CSkewCoordinatesConverter::MapRectForward(CRect& rect, bool clip) const
{
	mapRect(rect, clip, true);
}

void CSkewCoordinatesConverter::MapRectBackward(CRect& rect, bool clip) const
{
	mapRect(rect, clip, false);
}

void CSkewCoordinatesConverter::mapRegion(CPtr<IRegion>& region, bool clip, int sign) const
{
	CheckRegion(region);
	ClipRegion(region, sign > 0 ? size : GetTargetSize(), clip);
	// The caller's region object is left as it was: the result is a new object.
	CPtr<IRegion> source = region->Clone();
	if (!shiftRows) {
		source->Transpose();
	}
	CArray<CRect> rects;
	source->GetRects(rects);
	CArray<CRect> strips;
	for (int i = 0; i < rects.Size(); i++) {
		const CRect& r = rects[i];
		const int left = std::min(r.left, r.right);
		const int right = std::max(r.left, r.right);
		for (int y = std::min(r.top, r.bottom); y < std::max(r.top, r.bottom); y++) {
			const int shift = sign * Shift(y);
			strips.Add(CRect(left + shift, y, right + shift, y + 1));
		}
	}
	source->SetRects(strips);
	if (!shiftRows) {
		source->Transpose();
	}
	region = source;
	ClipRegion(region, sign > 0 ? GetTargetSize() : size, clip);
}

void CSkewCoordinatesConverter::MapRegionForward(CPtr<IRegion>& region, bool clip) const
{
	mapRegion(region, clip, 1);
}

void CSkewCoordinatesConverter::MapRegionBackward(CPtr<IRegion>& region, bool clip) const
{
	mapRegion(region, clip, -1);
}

void CSkewCoordinatesConverter::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	archive.Serialize(size);
	SerializeFlag(archive, shiftRows);
	archive.Serialize(skew);
}

// ---------------------------------------------------------------------------------------------------------
// Inverse

CInverseCoordinatesConverter::CInverseCoordinatesConverter(ICoordinatesConverter* converter) : converter(converter)
{
	if (converter == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"inverse of no converter", 0);
	}
}

ICoordinatesConverter* CInverseCoordinatesConverter::wrapped() const
{
	if (converter.IsNull()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"inverse converter not loaded", 0);
	}
	return converter.Ptr();
}

CPtr<ICoordinatesConverter> CInverseCoordinatesConverter::Simplify()
{
	ICoordinatesConverter* inner = wrapped();
	if (dynamic_cast<CIdenticalCoordinatesConverter*>(inner) != nullptr) {
		return CPtr<ICoordinatesConverter>(inner);
	}
	return CPtr<ICoordinatesConverter>(this);
}

void CInverseCoordinatesConverter::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	if (archive.IsStoring()) {
		archive.WriteObject(wrapped());
		return;
	}
	CPtr<ZObj::IObject> object = archive.ReadObject();
	converter = dynamic_cast<ICoordinatesConverter*>(object.Ptr());
	if (converter.IsNull()) {
		RejectStoredConverter(archive);
	}
}

} // namespace Image
