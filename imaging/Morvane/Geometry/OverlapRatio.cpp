#include "Morvane/Geometry/OverlapRatio.h"

#include "Morvane/Geometry/ConvexPolygonOverlay.h"

#include <cmath>

namespace Morvane {
namespace Geometry {

namespace {

// Integer areas are 32-bit products, which wrap beyond their range.
ZObj::int32 multiply(ZObj::int32 height, ZObj::int32 width)
{
	return WrapMul(height, width);
}
double multiply(double height, double width)
{
	return height * width;
}

template <class TRect, class TArea> TArea areaOf(const TRect& rect)
{
	const TArea area = multiply(static_cast<TArea>(rect.bottom - rect.top), static_cast<TArea>(rect.right - rect.left));
	return area < 0 ? -area : area;
}

template <class TRect> TRect commonPart(const TRect& rect1, const TRect& rect2)
{
	TRect common = rect1;
	common.left = rect1.left > rect2.left ? rect1.left : rect2.left;
	common.top = rect1.top > rect2.top ? rect1.top : rect2.top;
	common.right = rect1.right < rect2.right ? rect1.right : rect2.right;
	common.bottom = rect1.bottom < rect2.bottom ? rect1.bottom : rect2.bottom;
	if (common.right <= common.left || common.bottom <= common.top) {
		return TRect();
	}
	return common;
}

template <class TArea, class TRect> double overlapRatio(const TRect& rect1, const TRect& rect2, const TRect& common)
{
	const TArea area1 = areaOf<TRect, TArea>(rect1);
	const TArea area2 = areaOf<TRect, TArea>(rect2);
	const TArea areaCommon = areaOf<TRect, TArea>(common);
	return static_cast<double>(areaCommon) /
		   (static_cast<double>(area1) + static_cast<double>(area2) - static_cast<double>(areaCommon));
}

template <class TRect> bool checkEmpty(const TRect& rect1, const TRect& rect2)
{
	MORVANE_GEOMETRY_CHECK(!rect1.IsEmpty() || !rect2.IsEmpty(), GeometrySource);
	return rect1.IsEmpty() || rect2.IsEmpty();
}

} // namespace

double GetOverlapRatio(const ZObj::CRect& rect1, const ZObj::CRect& rect2)
{
	if (checkEmpty(rect1, rect2)) {
		return 0;
	}
	ZObj::CRect common;
	common.IntersectRect(rect1, rect2);
	return overlapRatio<ZObj::int32>(rect1, rect2, common);
}

double GetOverlapRatio(const CSRect& rect1, const CSRect& rect2)
{
	if (checkEmpty(rect1, rect2)) {
		return 0;
	}
	return overlapRatio<ZObj::int32>(rect1, rect2, commonPart(rect1, rect2));
}

double GetOverlapRatio(const CFRect& rect1, const CFRect& rect2)
{
	if (checkEmpty(rect1, rect2)) {
		return 0;
	}
	return overlapRatio<double>(rect1, rect2, commonPart(rect1, rect2));
}

double GetOverlapRatio(const CFPolygon& polygon1, const CFPolygon& polygon2)
{
	CConvexPolygonOverlay overlay(polygon1, polygon2);
	ZObj::CArray<CFPolygon> unionParts;
	overlay.GetUnion(unionParts);
	double unionArea = 0;
	for (int i = 0; i < unionParts.Size(); i++) {
		unionArea += unionParts[i].GetArea();
	}
	return overlay.GetIntersection().GetArea() / unionArea;
}

} // namespace Geometry
} // namespace Morvane
