#include "Morvane/Geometry/Polygon.h"

#include <ZObj/StringTools.h>

#include <cmath>

namespace Morvane {
namespace Geometry {

using ZObj::CPoint;
using ZObj::CRect;
using ZObj::CUnicodeString;
using ZObj::int64;

namespace {

template <class TPoint, class TCoordinate>
void findExtremes(const TPoint* vertices, int count, TCoordinate& minX, TCoordinate& minY, TCoordinate& maxX,
				  TCoordinate& maxY)
{
	minX = maxX = count > 0 ? vertices[0].x : 0;
	minY = maxY = count > 0 ? vertices[0].y : 0;
	for (int i = 1; i < count; i++) {
		minX = vertices[i].x < minX ? vertices[i].x : minX;
		minY = vertices[i].y < minY ? vertices[i].y : minY;
		maxX = vertices[i].x > maxX ? vertices[i].x : maxX;
		maxY = vertices[i].y > maxY ? vertices[i].y : maxY;
	}
}

const wchar_t PointSeparator[] = L",";
const wchar_t VertexSeparator[] = L";";

CUnicodeString pointToText(const CPoint& point)
{
	return ZObj::UnicodeStr(point.x) + PointSeparator + ZObj::UnicodeStr(point.y);
}

bool textToPoint(const CUnicodeString& text, CPoint& point)
{
	ZObj::CArray<CUnicodeString> parts;
	ZObj::SplitStringsByDelimiter(text, PointSeparator, parts);
	int x = 0;
	int y = 0;
	if (parts.Size() != 2 || !parts[0].Value(x) || !parts[1].Value(y)) {
		return false;
	}
	point = CPoint(x, y);
	return true;
}

} // namespace

// --- CPolygon

CPolygon::CPolygon(const CRect& rect)
{
	box = rect;
	boxValid = true;
	CBody& vertices = CopyOnWrite();
	const bool wide = rect.right - rect.left != 1;
	const bool high = rect.bottom - rect.top != 1;
	vertices.Add(CPoint(rect.left, rect.top));
	if (wide) {
		vertices.Add(CPoint(rect.right - 1, rect.top));
	}
	if (wide && high) {
		vertices.Add(CPoint(rect.right - 1, rect.bottom - 1));
	}
	if (high) {
		vertices.Add(CPoint(rect.left, rect.bottom - 1));
	}
}

CRect CPolygon::GetBoundingRect() const
{
	if (!boxValid) {
		ZObj::int32 minX, minY, maxX, maxY;
		findExtremes(GetVertices(), GetVertexCount(), minX, minY, maxX, maxY);
		box = CRect(minX, minY, WrapAdd(maxX, 1), WrapAdd(maxY, 1));
		boxValid = true;
	}
	return box;
}

double CPolygon::GetArea() const
{
	const int n = GetVertexCount();
	if (n < 3) {
		return 0;
	}
	const CPoint* v = GetVertices();
	int64 sum = 0;
	for (int i = 1; i + 1 < n; i++) {
		const int64 ux = WrapSub(v[i].x, v[0].x);
		const int64 uy = WrapSub(v[i].y, v[0].y);
		const int64 wx = WrapSub(v[i + 1].x, v[0].x);
		const int64 wy = WrapSub(v[i + 1].y, v[0].y);
		sum = WrapAdd64(sum, WrapSub64(ux * wy, uy * wx));
	}
	return std::fabs(static_cast<double>(sum)) * 0.5;
}

// --- CFPolygon

CFPolygon::CFPolygon(const CFRect& rect)
{
	box = rect;
	boxValid = true;
	CBody& vertices = CopyOnWrite();
	vertices.Add(CFPoint(rect.left, rect.top));
	vertices.Add(CFPoint(rect.right, rect.top));
	vertices.Add(CFPoint(rect.right, rect.bottom));
	vertices.Add(CFPoint(rect.left, rect.bottom));
}

CFPolygon::CFPolygon(const CPolygon& polygon)
{
	boxValid = false;
	CBody& vertices = CopyOnWrite();
	vertices.SetBufferSize(polygon.GetVertexCount());
	for (int i = 0; i < polygon.GetVertexCount(); i++) {
		vertices.Add(CFPoint(polygon[i]));
	}
}

CPolygon CFPolygon::ToPolygon() const
{
	CPolygon result;
	for (int i = 0; i < GetVertexCount(); i++) {
		result.AddVertex(CPoint(RoundHalfAway(GetVertex(i).x), RoundHalfAway(GetVertex(i).y)));
	}
	return result;
}

const CFRect& CFPolygon::GetBoundingRect() const
{
	if (!boxValid) {
		double minX, minY, maxX, maxY;
		findExtremes(GetVertices(), GetVertexCount(), minX, minY, maxX, maxY);
		box = CFRect(minX, minY, maxX, maxY);
		boxValid = true;
	}
	return box;
}

double CFPolygon::GetArea() const
{
	const int n = GetVertexCount();
	if (n < 3) {
		return 0;
	}
	const CFPoint* v = GetVertices();
	double sum = 0;
	for (int i = 1; i + 1 < n; i++) {
		sum += CrossProduct(CFloatVector(v[i] - v[0]), CFloatVector(v[i + 1] - v[0]));
	}
	return std::fabs(sum) * 0.5;
}

CFPoint CFPolygon::GetVertexCentre() const
{
	const int n = GetVertexCount();
	double sumX = 0;
	double sumY = 0;
	for (int i = 0; i < n; i++) {
		sumX += GetVertex(i).x;
		sumY += GetVertex(i).y;
	}
	return CFPoint(sumX / static_cast<double>(n), sumY / static_cast<double>(n));
}

// --- CSPolygon

CSPolygon::CSPolygon(const CSRect& rect)
{
	box = rect;
	boxValid = true;
	CBody& vertices = CopyOnWrite();
	const bool wide = rect.right - rect.left != 1;
	const bool high = rect.bottom - rect.top != 1;
	vertices.Add(CSPoint(rect.left, rect.top));
	if (wide) {
		vertices.Add(CSPoint(Low16(rect.right - 1), rect.top));
	}
	if (wide && high) {
		vertices.Add(CSPoint(Low16(rect.right - 1), Low16(rect.bottom - 1)));
	}
	if (high) {
		vertices.Add(CSPoint(rect.left, Low16(rect.bottom - 1)));
	}
}

CSPolygon::CSPolygon(const CPolygon& polygon)
{
	boxValid = false;
	CBody& vertices = CopyOnWrite();
	vertices.SetBufferSize(polygon.GetVertexCount());
	for (int i = 0; i < polygon.GetVertexCount(); i++) {
		vertices.Add(CSPoint(polygon[i]));
	}
}

CPolygon CSPolygon::ToPolygon() const
{
	ZObj::CFastArray<CPoint, 4> points;
	points.SetBufferSize(GetVertexCount());
	for (int i = 0; i < GetVertexCount(); i++) {
		points.Add(CPoint(GetVertex(i).x, GetVertex(i).y));
	}
	return CPolygon(points.GetPtr(), points.Size());
}

CSRect CSPolygon::GetBoundingRect() const
{
	if (!boxValid) {
		ZObj::int16 minX, minY, maxX, maxY;
		findExtremes(GetVertices(), GetVertexCount(), minX, minY, maxX, maxY);
		box = CSRect(minX, minY, Low16(maxX + 1), Low16(maxY + 1));
		boxValid = true;
	}
	return box;
}

// --- conversions and text

CFPolygon ToFloatPolygon(CPolygon polygon)
{
	return CFPolygon(polygon);
}

CSPolygon ToShortPolygon(CPolygon polygon)
{
	return CSPolygon(polygon);
}

CUnicodeString ToString(const CPolygon& polygon)
{
	ZObj::CArray<CUnicodeString> parts;
	for (int i = 0; i < polygon.GetVertexCount(); i++) {
		parts.Add(pointToText(polygon[i]));
	}
	return ZObj::JoinStrings(parts, VertexSeparator);
}

bool FromString(const CUnicodeString& text, CPolygon& polygon)
{
	ZObj::CArray<CUnicodeString> parts;
	ZObj::SplitStringsByDelimiter(text, VertexSeparator, parts);
	ZObj::CArray<CPoint> points;
	for (int i = 0; i < parts.Size(); i++) {
		CPoint point;
		if (!textToPoint(parts[i], point)) {
			return false;
		}
		points.Add(point);
	}
	polygon = CPolygon(points.GetPtr(), points.Size());
	return true;
}

} // namespace Geometry
} // namespace Morvane
