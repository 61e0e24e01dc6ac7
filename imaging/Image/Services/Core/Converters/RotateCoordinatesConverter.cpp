#include "RotateCoordinatesConverter.h"

#include <cmath>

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
const double Pi = 3.141592653589793;

// n - q m for the largest q with q m <= n (m > 0), as a fraction over d: brought back into 32 bits by the
// rational reduction when it leaves them.
ZObj::rational reduceModulo(int64 n, int64 d)
{
	const int64 full = 360 * d;
	int64 q = n / full;
	if (n % full != 0 && n < 0) {
		q--;
	}
	int64 r = n - q * full;
	while (r >= full) {
		r -= full;
	}
	if (r == 0) {
		return ZObj::rational(0, 1);
	}
	// The rational keeps the fraction as it is unless it leaves 32 bits.
	return ZObj::rational(r, d);
}

} // namespace

ZObj::rational CRotateCoordinatesConverter::NormalizeAngle(int numerator, int denominator)
{
	if (denominator == 0) {
		ZObj::GenerateCheck(ZObj::MsgDivideZero());
	}
	int64 n = numerator;
	int64 d = denominator;
	if (d < 0) {
		n = -n;
		d = -d;
	}
	const ZObj::rational result = reduceModulo(n, d);
	if (result < ZObj::rational(0) || result >= ZObj::rational(360)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"angle out of range", 0);
	}
	return result;
}

int CRotateCoordinatesConverter::QuarterTurn(const ZObj::rational& angle)
{
	const int64 n = angle.Numerator();
	const int64 d = angle.Denominator();
	for (int turn : {0, 90, 180, 270}) {
		if (n == turn * d) {
			return turn;
		}
	}
	return -1;
}

CRotateCoordinatesConverter::CRotateCoordinatesConverter(const CSize& sourceSize, const CSize& targetSize,
														 int numerator, int denominator)
	: sourceSize(sourceSize), targetSize(targetSize), angle(NormalizeAngle(numerator, denominator))
{
	if (!isConsistent()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"rotated size does not match the angle", 0);
	}
}

bool CRotateCoordinatesConverter::isConsistent() const
{
	if (angle < ZObj::rational(0) || angle >= ZObj::rational(360)) {
		return false;
	}
	switch (QuarterTurn(angle)) {
	case 0:
	case 180:
		return targetSize == sourceSize;
	case 90:
	case 270:
		return targetSize == CSize(sourceSize.cy, sourceSize.cx);
	default:
		return true;
	}
}

ZObj::rational CRotateCoordinatesConverter::backwardAngle() const
{
	int64 n = 360 * static_cast<int64>(angle.Denominator()) - angle.Numerator();
	int64 d = angle.Denominator();
	ZObj::rational::reduce(n, d);
	return ZObj::rational(n, d);
}

const CRegionRotator& CRotateCoordinatesConverter::rotator(bool forward) const
{
	std::lock_guard<std::mutex> guard(rotatorsLock);
	std::unique_ptr<CRegionRotator>& slot = forward ? forwardRotator : backwardRotator;
	if (slot == nullptr) {
		slot.reset(forward ? new CRegionRotator(sourceSize, targetSize, angle)
						   : new CRegionRotator(targetSize, sourceSize, backwardAngle()));
	}
	return *slot;
}

void CRotateCoordinatesConverter::MapPointForward(CPoint& point, bool clip) const
{
	ClipPoint(point, sourceSize, clip);
	const CPoint p = point;
	switch (QuarterTurn(angle)) {
	case 0:
		return;
	case 90:
		point = CPoint(targetSize.cx - 1 - p.y, p.x);
		break;
	case 270:
		point = CPoint(p.y, targetSize.cy - 1 - p.x);
		break;
	case 180:
		point = CPoint(targetSize.cx - 1 - p.x, targetSize.cy - 1 - p.y);
		break;
	default:
		rotator(true).MapPoint(point);
		break;
	}
	ClipPoint(point, targetSize, clip);
}

void CRotateCoordinatesConverter::MapPointBackward(CPoint& point, bool clip) const
{
	ClipPoint(point, targetSize, clip);
	const CPoint p = point;
	switch (QuarterTurn(angle)) {
	case 0:
		return;
	case 270:
		point = CPoint(sourceSize.cx - 1 - p.y, p.x);
		break;
	case 90:
		point = CPoint(p.y, sourceSize.cy - 1 - p.x);
		break;
	case 180:
		point = CPoint(sourceSize.cx - 1 - p.x, sourceSize.cy - 1 - p.y);
		break;
	default:
		rotator(false).MapPoint(point);
		break;
	}
	ClipPoint(point, sourceSize, clip);
}

namespace {

// The rotation of a (w, h) image about its centre, carried to the centre of a (tw, th) image.
void rotateFPoint(CFPoint& point, const ZObj::rational& angle, const CSize& from, const CSize& to)
{
	const double theta = ((static_cast<double>(angle.Numerator()) / angle.Denominator()) * Pi) / 180;
	const double c = std::cos(theta);
	const double s = std::sin(theta);
	const double w = from.cx;
	const double h = from.cy;
	const double tw = to.cx;
	const double th = to.cy;
	const double x = point.x;
	const double y = point.y;
	point.x = (c * x - s * y) + (s * (h - 1) + ((tw - 1) - c * (w - 1))) * 0.5;
	point.y = (c * y + s * x) + (((th - 1) - (w - 1) * s) - (h - 1) * c) * 0.5;
}

} // namespace

void CRotateCoordinatesConverter::MapFPointForward(CFPoint& point, bool clip) const
{
	ClipPoint(point, sourceSize, clip);
	rotateFPoint(point, angle, sourceSize, targetSize);
	ClipPoint(point, targetSize, clip);
}

void CRotateCoordinatesConverter::MapFPointBackward(CFPoint& point, bool clip) const
{
	ClipPoint(point, targetSize, clip);
	rotateFPoint(point, backwardAngle(), targetSize, sourceSize);
	ClipPoint(point, sourceSize, clip);
}

void CRotateCoordinatesConverter::mapRectQuarter(CRect& rect, bool forward) const
{
	const CRect r = rect;
	const CSize& to = forward ? targetSize : sourceSize;
	int turn = QuarterTurn(angle);
	if (!forward && turn != 180) {
		turn = 360 - turn;
	}
	switch (turn) {
	case 90:
		rect = CRect(to.cx - r.bottom, r.left, to.cx - r.top, r.right);
		break;
	case 270:
		rect = CRect(r.top, to.cy - r.right, r.bottom, to.cy - r.left);
		break;
	case 180:
		rect = CRect(to.cx - r.right, to.cy - r.bottom, to.cx - r.left, to.cy - r.top);
		break;
	default:
		break;
	}
}

void CRotateCoordinatesConverter::MapRectForward(CRect& rect, bool clip) const
{
	if (rect.IsEmpty()) {
		return;
	}
	ClipRect(rect, sourceSize, clip);
	const int turn = QuarterTurn(angle);
	if (turn == 0) {
		return;
	}
	if (turn > 0) {
		mapRectQuarter(rect, true);
	} else {
		rotator(true).MapRect(rect);
	}
	ClipRect(rect, targetSize, clip);
}

void CRotateCoordinatesConverter::MapRectBackward(CRect& rect, bool clip) const
{
	if (rect.IsEmpty()) {
		return;
	}
	ClipRect(rect, targetSize, clip);
	const int turn = QuarterTurn(angle);
	if (turn == 0) {
		return;
	}
	if (turn > 0) {
		mapRectQuarter(rect, false);
	} else {
		rotator(false).MapRect(rect);
	}
	ClipRect(rect, sourceSize, clip);
}

void CRotateCoordinatesConverter::mapRegion(CPtr<IRegion>& region, bool clip, bool forward) const
{
	CheckRegion(region);
	if (region->IsEmpty()) {
		return;
	}
	ClipRegion(region, forward ? sourceSize : targetSize, clip);
	const int turn = QuarterTurn(angle);
	if (turn == 0) {
		return;
	}
	if (turn > 0) {
		CArray<CRect> rects;
		region->GetRects(rects);
		for (int i = 0; i < rects.Size(); i++) {
			mapRectQuarter(rects[i], forward);
		}
		region->SetRects(rects);
	} else {
		rotator(forward).MapRegion(region);
	}
	ClipRegion(region, forward ? targetSize : sourceSize, clip);
}

void CRotateCoordinatesConverter::MapRegionForward(CPtr<IRegion>& region, bool clip) const
{
	mapRegion(region, clip, true);
}

void CRotateCoordinatesConverter::MapRegionBackward(CPtr<IRegion>& region, bool clip) const
{
	mapRegion(region, clip, false);
}

void CRotateCoordinatesConverter::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	archive.Serialize(sourceSize);
	archive.Serialize(targetSize);
	archive.Serialize(angle);
	if (archive.IsLoading()) {
		std::lock_guard<std::mutex> guard(rotatorsLock);
		forwardRotator.reset();
		backwardRotator.reset();
	}
	if (!isConsistent()) {
		RejectStoredConverter(archive);
	}
}

} // namespace Image
