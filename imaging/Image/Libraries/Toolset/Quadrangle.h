#pragma once
// Quadrangles: four-vertex polygons in the canonical corner order (0 top-left, 1 top-right, 2 bottom-right,
// 3 bottom-left; clockwise on the image, y down). Corner records handed over as plain values are in the
// order top-left, top-right, bottom-left, bottom-right.

#include "ToolsetApi.h"

#include <Morvane/Geometry/Polygon.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

namespace Image {

enum TQuadrangleSide {
	QS_Left = 0,  // vertex 3 to vertex 0
	QS_Top = 1,	  // vertex 0 to vertex 1
	QS_Right = 2, // vertex 1 to vertex 2
	QS_Bottom = 3 // vertex 2 to vertex 3
};

struct CQuadrangleSegment {
	ZObj::CPoint Start;
	ZObj::CPoint End;
};

// Exactly four points (internal error otherwise), sorted into the canonical order when asked.
IMAGETOOLSET_API Morvane::Geometry::CPolygon CreateQuadrangle(const ZObj::CPoint* points, int count, bool sort);
IMAGETOOLSET_API Morvane::Geometry::CPolygon CreateQuadrangle(const ZObj::CArray<ZObj::CPoint>& points, bool sort);
IMAGETOOLSET_API Morvane::Geometry::CPolygon CreateQuadrangle(const Morvane::Geometry::CPolygon& polygon, bool sort);
IMAGETOOLSET_API Morvane::Geometry::CPolygon CreateQuadrangle(const ZObj::CRect& rect);
IMAGETOOLSET_API void SortQuadrangleCorners(Morvane::Geometry::CPolygon& quadrangle);
// The diagonal test: true for a convex outline in the canonical order.
IMAGETOOLSET_API bool IsConvex(const Morvane::Geometry::CPolygon& quadrangle);
IMAGETOOLSET_API bool IsConvex(const Morvane::Geometry::CFPolygon& quadrangle);
// The turn test over a corner record.
IMAGETOOLSET_API bool IsConvexQuadrangle(const ZObj::CPoint& topLeft, const ZObj::CPoint& topRight,
										 const ZObj::CPoint& bottomLeft, const ZObj::CPoint& bottomRight);
IMAGETOOLSET_API double GetPolygonArea(const Morvane::Geometry::CPolygon& polygon);
IMAGETOOLSET_API CQuadrangleSegment GetQuadrangleSide(const Morvane::Geometry::CPolygon& quadrangle, int side);
IMAGETOOLSET_API CQuadrangleSegment GetPolygonEdge(const Morvane::Geometry::CPolygon& polygon, int index);

} // namespace Image
