// Building, ordering, testing and measuring quadrangles.

#include "../Quadrangle.h"

#include <ZObj/Exceptions.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace Image {

using Morvane::Geometry::CFPoint;
using Morvane::Geometry::CFPolygon;
using Morvane::Geometry::CPolygon;
using ZObj::CPoint;

namespace {

const char* const QuadrangleHeader = "Image/Libraries/Toolset/inc/Quadrangle";
const char* const QuadrangleSource = "Image/Libraries/Toolset/src/Quadrangle";
const double Tolerance = 1e-8;

int side(const CPoint& a, const CPoint& b, const CPoint& p)
{
	const ZObj::int64 cross =
		static_cast<ZObj::int64>(b.x - a.x) * (p.y - a.y) - static_cast<ZObj::int64>(b.y - a.y) * (p.x - a.x);
	return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// Side of p from the normalised line through a and b; distances within the tolerance count as 0.
int floatSide(const CFPoint& a, const CFPoint& b, const CFPoint& p)
{
	double la = b.y - a.y;
	double lb = a.x - b.x;
	const double norm = std::sqrt(la * la + lb * lb);
	if (norm <= Tolerance) {
		ZObj::GenerateInternalError(0, L"line through equal points", L"", QuadrangleSource, __LINE__, 0);
	}
	la /= norm;
	lb /= norm;
	// Positive on the same side as the integer cross product (b - a) x (p - a).
	const double distance = -(la * (p.x - a.x) + lb * (p.y - a.y));
	return distance > Tolerance ? 1 : distance < -Tolerance ? -1 : 0;
}

bool nearlyEqual(const CFPoint& a, const CFPoint& b)
{
	return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) <= Tolerance;
}

} // namespace

CPolygon CreateQuadrangle(const ZObj::CArray<CPoint>& points, bool sort)
{
	if (points.Size() != 4) {
		ZObj::GenerateInternalError(0, L"quadrangle of other than four points", L"", QuadrangleHeader, __LINE__,
									points.Size());
	}
	CPolygon quadrangle(points.GetPtr(), 4);
	if (sort) {
		SortQuadrangleCorners(quadrangle);
	}
	return quadrangle;
}

CPolygon CreateQuadrangle(const CPoint* points, int count, bool sort)
{
	ZObj::CArray<CPoint> array;
	for (int i = 0; i < count; i++) {
		array.Add(points[i]);
	}
	return CreateQuadrangle(array, sort);
}

CPolygon CreateQuadrangle(const CPolygon& polygon, bool sort)
{
	if (polygon.GetVertexCount() != 4) {
		ZObj::GenerateInternalError(0, L"quadrangle of other than four points", L"", QuadrangleHeader, __LINE__,
									polygon.GetVertexCount());
	}
	return CreateQuadrangle(polygon.GetVertices(), 4, sort);
}

CPolygon CreateQuadrangle(const ZObj::CRect& rect)
{
	const CPoint corners[4] = {CPoint(rect.left, rect.top), CPoint(rect.right, rect.top),
							   CPoint(rect.right, rect.bottom), CPoint(rect.left, rect.bottom)};
	return CPolygon(corners, 4);
}

void SortQuadrangleCorners(CPolygon& quadrangle)
{
	std::vector<CPoint> left(quadrangle.GetVertices(), quadrangle.GetVertices() + 4);
	const auto take = [&left](auto better) {
		std::size_t best = 0;
		for (std::size_t i = 1; i < left.size(); i++) {
			if (better(left[i], left[best])) {
				best = i;
			}
		}
		const CPoint chosen = left[best];
		left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
		return chosen;
	};
	const CPoint topLeft = take([](const CPoint& p, const CPoint& q) {
		return p.x + p.y < q.x + q.y || (p.x + p.y == q.x + q.y && p.y < q.y);
	});
	const CPoint bottomRight = take([](const CPoint& p, const CPoint& q) {
		return p.x + p.y > q.x + q.y || (p.x + p.y == q.x + q.y && p.y > q.y);
	});
	const CPoint topRight = take([](const CPoint& p, const CPoint& q) {
		return p.x - p.y > q.x - q.y || (p.x - p.y == q.x - q.y && p.y < q.y);
	});
	if (left.size() != 1) {
		ZObj::GenerateInternalError(0, L"quadrangle corners", L"", QuadrangleSource, __LINE__, 0);
	}
	quadrangle.SetVertex(0, topLeft);
	quadrangle.SetVertex(1, topRight);
	quadrangle.SetVertex(2, bottomRight);
	quadrangle.SetVertex(3, left[0]);
}

bool IsConvex(const CPolygon& quadrangle)
{
	const CPoint* q = quadrangle.GetVertices();
	if (q[3] == q[1] || q[0] == q[2]) {
		return false;
	}
	return side(q[3], q[1], q[0]) == -1 && side(q[3], q[1], q[2]) == 1 && side(q[0], q[2], q[1]) == -1 &&
		   side(q[0], q[2], q[3]) == 1;
}

bool IsConvex(const CFPolygon& quadrangle)
{
	const CFPoint* q = quadrangle.GetVertices();
	if (nearlyEqual(q[3], q[1]) || nearlyEqual(q[0], q[2])) {
		return false;
	}
	return floatSide(q[3], q[1], q[0]) == -1 && floatSide(q[3], q[1], q[2]) == 1 && floatSide(q[0], q[2], q[1]) == -1 &&
		   floatSide(q[0], q[2], q[3]) == 1;
}

bool IsConvexQuadrangle(const CPoint& topLeft, const CPoint& topRight, const CPoint& bottomLeft,
						const CPoint& bottomRight)
{
	const CPoint q[4] = {topLeft, topRight, bottomRight, bottomLeft};
	// Corners may come from callers anywhere in the 32-bit range: differences need 33 bits and their
	// products 66.
	for (int k = 0; k < 4; k++) {
		const CPoint& a = q[k];
		const CPoint& b = q[(k + 1) % 4];
		const CPoint& c = q[(k + 2) % 4];
		const ZObj::int64 e1x = static_cast<ZObj::int64>(b.x) - a.x;
		const ZObj::int64 e1y = static_cast<ZObj::int64>(b.y) - a.y;
		const ZObj::int64 e2x = static_cast<ZObj::int64>(c.x) - b.x;
		const ZObj::int64 e2y = static_cast<ZObj::int64>(c.y) - b.y;
		if (static_cast<__int128>(e1x) * e2y - static_cast<__int128>(e1y) * e2x <= 0) {
			return false;
		}
	}
	return true;
}

double GetPolygonArea(const CPolygon& polygon)
{
	const int n = polygon.GetVertexCount();
	double sum = 0;
	for (int i = 0; i < n; i++) {
		const CPoint& a = polygon[i];
		const CPoint& b = polygon[(i + 1) % n];
		sum += static_cast<double>(static_cast<ZObj::int64>(a.x - b.x) * (a.y + b.y));
	}
	return std::fabs(sum) * 0.5;
}

CQuadrangleSegment GetPolygonEdge(const CPolygon& polygon, int index)
{
	const int n = polygon.GetVertexCount();
	return CQuadrangleSegment{polygon[index], polygon[(index + 1) % n]};
}

CQuadrangleSegment GetQuadrangleSide(const CPolygon& quadrangle, int kind)
{
	static const int edges[4] = {3, 0, 1, 2};
	if (kind < 0 || kind > 3) {
		ZObj::GenerateInternalError(0, L"unknown quadrangle side", L"", QuadrangleSource, __LINE__, kind);
	}
	return GetPolygonEdge(quadrangle, edges[kind]);
}

} // namespace Image
