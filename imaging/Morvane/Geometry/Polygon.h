#pragma once
// Polygons of the three coordinate types: CPolygon (32-bit), CFPolygon (double), CSPolygon (16-bit).
//
// A polygon is a value. Its vertices live in a counted body that copies share until one of them changes
// (copy on write), so passing polygons by value costs one count increment. Up to four vertices live inside
// the body itself. The count is a plain integer: polygons sharing a body belong to one thread at a time.
// A polygon caches its bounding rectangle between modifications. Side i runs from vertex i to vertex
// (i + 1) mod n; the class imposes no orientation, convexity or distinctness.

#include "Morvane/Geometry/GeometryTypes.h"

#include <ZObj/FastArray.h>
#include <ZObj/Object.h>
#include <ZObj/UnicodeString.h>

namespace Morvane {
namespace Geometry {

// The part shared by the three polygon classes; TRect is the cached rectangle type.
template <class TPoint, class TRect> class CPolygonBase {
public:
	typedef TPoint TVertex;

	class CBody : public ZObj::CFastArray<TPoint, 4, ZObj::CurrentMemoryManager>, public ZObj::CFastObject {};

	int GetVertexCount() const { return GetBody().Size(); }
	const TPoint& GetVertex(int index) const { return GetBody()[index]; }
	const TPoint& operator[](int index) const { return GetBody()[index]; }
	const TPoint* GetVertices() const { return GetBody().GetPtr(); }
	bool IsEmpty() const { return GetVertexCount() == 0; }

	void AddVertex(const TPoint& point) { modify().Add(point); }
	void InsertVertex(const TPoint& point, int index) { modify().InsertAt(index, point); }
	void DeleteVertex(int index) { modify().DeleteAt(index); }
	void DeleteAllVertices() { modify().DeleteAll(); }
	// Replaces vertex i, detaching the body first.
	void SetVertex(int index, const TPoint& point) { modify()[index] = point; }

	// The body, ready for modification: the polygon's own, copied first when it is shared.
	CBody& CopyOnWrite();
	const CBody& GetBody() const
	{
		MORVANE_GEOMETRY_CHECK(!body.IsNull(), GeometrySource);
		return *body;
	}
	int GetBodyRefCount() const { return GetBody().RefCount(); }
	bool IsBoxValid() const { return boxValid; }

protected:
	ZObj::CPtr<CBody> body;
	mutable TRect box;
	mutable bool boxValid;

	CPolygonBase() : body(new CBody), boxValid(true) {}
	CPolygonBase(const TPoint* points, int count) : body(new CBody), boxValid(false)
	{
		MORVANE_GEOMETRY_CHECK(count >= 0 && (count == 0 || points != nullptr), GeometrySource);
		body->SetBufferSize(count);
		for (int i = 0; i < count; i++) {
			body->Add(points[i]);
		}
	}

	// Every modification: the cached rectangle goes stale, then the body is detached.
	CBody& modify()
	{
		boxValid = false;
		return CopyOnWrite();
	}
	// Equality up to the choice of start vertex; the same cycle reversed is unequal, and so are two
	// polygons without vertices.
	bool isEqualCycle(const CPolygonBase& other) const;
	void transposeVertices();
	template <class TDelta> void offsetVertices(const TDelta& delta);
};

template <class TPoint, class TRect>
typename CPolygonBase<TPoint, TRect>::CBody& CPolygonBase<TPoint, TRect>::CopyOnWrite()
{
	MORVANE_GEOMETRY_CHECK(!body.IsNull(), GeometrySource);
	if (body->RefCount() == 1) {
		return *body;
	}
	const CBody& old = *body;
	ZObj::CPtr<CBody> copy(new CBody);
	const int count = old.Size();
	if (count > ZObj::CFastArray<TPoint, 4>::InlineSize) {
		copy->SetBufferSize(count);
	}
	for (int i = 0; i < count; i++) {
		copy->Add(old[i]);
	}
	body = copy;
	return *body;
}

template <class TPoint, class TRect> bool CPolygonBase<TPoint, TRect>::isEqualCycle(const CPolygonBase& other) const
{
	const int n = GetVertexCount();
	if (n != other.GetVertexCount()) {
		return false;
	}
	const TPoint* mine = GetVertices();
	const TPoint* theirs = other.GetVertices();
	for (int k = 0; k < n; k++) {
		if (!AreEqual(mine[0], theirs[k])) {
			continue;
		}
		int i = 1;
		while (i < n && AreEqual(mine[i], theirs[(k + i) % n])) {
			i++;
		}
		if (i == n) {
			return true;
		}
	}
	return false;
}

template <class TPoint, class TRect> void CPolygonBase<TPoint, TRect>::transposeVertices()
{
	CBody& vertices = modify();
	for (int i = 0; i < vertices.Size(); i++) {
		TPoint& point = vertices[i];
		const auto x = point.x;
		point.x = point.y;
		point.y = x;
	}
	TRect swapped = box;
	swapped.left = box.top;
	swapped.top = box.left;
	swapped.right = box.bottom;
	swapped.bottom = box.right;
	box = swapped;
}

class CPolygon : public CPolygonBase<ZObj::CPoint, ZObj::CRect> {
public:
	CPolygon() {}
	// Right and bottom are exclusive: the corners are the outermost pixels, and a rectangle one pixel wide
	// or high gives no repeated vertex.
	explicit CPolygon(const ZObj::CRect& rect);
	CPolygon(const ZObj::CPoint* points, int count) : CPolygonBase(points, count) {}

	// (min x, min y, max x + 1, max y + 1); computed once between modifications.
	ZObj::CRect GetBoundingRect() const;
	void Offset(const ZObj::CPoint& delta) { offsetVertices(delta); }
	void Offset(int dx, int dy) { offsetVertices(ZObj::CPoint(dx, dy)); }
	void Transpose() { transposeVertices(); }
	bool operator==(const CPolygon& other) const { return isEqualCycle(other); }
	bool operator!=(const CPolygon& other) const { return !isEqualCycle(other); }
	// The absolute area, exact in 64-bit integers.
	double GetArea() const;
};

class CSPolygon;

class CFPolygon : public CPolygonBase<CFPoint, CFRect> {
public:
	CFPolygon() {}
	// The corners (l, t), (r, t), (r, b), (l, b); the rectangle is not normalised.
	explicit CFPolygon(const CFRect& rect);
	CFPolygon(const CFPoint* points, int count) : CPolygonBase(points, count) {}
	explicit CFPolygon(const CPolygon& polygon);

	// Vertices rounded half away from zero.
	CPolygon ToPolygon() const;
	// (min x, min y, max x, max y), (0, 0, 0, 0) without vertices.
	const CFRect& GetBoundingRect() const;
	void Offset(const CFPoint& delta) { offsetVertices(delta); }
	void Offset(double dx, double dy) { offsetVertices(CFPoint(dx, dy)); }
	void Transpose() { transposeVertices(); }
	bool operator==(const CFPolygon& other) const { return isEqualCycle(other); }
	bool operator!=(const CFPolygon& other) const { return !isEqualCycle(other); }
	// The side from vertex i to vertex (i + 1) mod n; i must lie in 0 ... n - 1.
	CFSegment GetSide(int index) const
	{
		const int n = GetVertexCount();
		const CFPoint* vertices = GetVertices();
		return CFSegment(vertices[index], vertices[index + 1 < n ? index + 1 : 0]);
	}
	// The absolute shoelace area (a fan from vertex 0); 0 with fewer than three vertices.
	double GetArea() const;
	// The mean of the vertices; NaN without vertices.
	CFPoint GetVertexCentre() const;
};

class CSPolygon : public CPolygonBase<CSPoint, CSRect> {
public:
	CSPolygon() {}
	explicit CSPolygon(const CSRect& rect);
	CSPolygon(const CSPoint* points, int count) : CPolygonBase(points, count) {}
	// Every coordinate keeps its low 16 bits.
	explicit CSPolygon(const CPolygon& polygon);

	CPolygon ToPolygon() const;
	CSRect GetBoundingRect() const;
	void Offset(const CSPoint& delta) { offsetVertices(delta); }
	void Offset(int dx, int dy) { offsetVertices(CSPoint(Low16(dx), Low16(dy))); }
	void Transpose() { transposeVertices(); }
	bool operator==(const CSPolygon& other) const { return isEqualCycle(other); }
	bool operator!=(const CSPolygon& other) const { return !isEqualCycle(other); }
};

CFPolygon ToFloatPolygon(CPolygon polygon);
CSPolygon ToShortPolygon(CPolygon polygon);

// The vertices as text joined with ";"; FromString reads it back and fills the polygon only on success.
ZObj::CUnicodeString ToString(const CPolygon& polygon);
bool FromString(const ZObj::CUnicodeString& text, CPolygon& polygon);

// Integer and 16-bit coordinates wrap; doubles add.
inline ZObj::CPoint OffsetPoint(const ZObj::CPoint& point, const ZObj::CPoint& delta)
{
	return ZObj::CPoint(WrapAdd(point.x, delta.x), WrapAdd(point.y, delta.y));
}
inline CFPoint OffsetPoint(const CFPoint& point, const CFPoint& delta)
{
	return point + delta;
}
inline CSPoint OffsetPoint(const CSPoint& point, const CSPoint& delta)
{
	return point + delta;
}
inline ZObj::CRect OffsetRectangle(const ZObj::CRect& rect, const ZObj::CPoint& delta)
{
	return ZObj::CRect(WrapAdd(rect.left, delta.x), WrapAdd(rect.top, delta.y), WrapAdd(rect.right, delta.x),
					   WrapAdd(rect.bottom, delta.y));
}
inline CFRect OffsetRectangle(const CFRect& rect, const CFPoint& delta)
{
	return CFRect(rect.left + delta.x, rect.top + delta.y, rect.right + delta.x, rect.bottom + delta.y);
}
inline CSRect OffsetRectangle(const CSRect& rect, const CSPoint& delta)
{
	return CSRect(Low16(rect.left + delta.x), Low16(rect.top + delta.y), Low16(rect.right + delta.x),
				  Low16(rect.bottom + delta.y));
}

template <class TPoint, class TRect>
template <class TDelta>
void CPolygonBase<TPoint, TRect>::offsetVertices(const TDelta& delta)
{
	CBody& vertices = modify();
	for (int i = 0; i < vertices.Size(); i++) {
		vertices[i] = OffsetPoint(vertices[i], delta);
	}
	box = OffsetRectangle(box, delta);
}

} // namespace Geometry
} // namespace Morvane
