#include "ImageCurve.h"

#include <cmath>
#include <cstdlib>

using ZObj::CArray;
using ZObj::CPoint;
using ZObj::CPtr;

namespace Image {

namespace {

const ZObj::CSerializableClassRegistration<CImageCurve> registration("Image.ImageCurve");
// A point's weight in the fit is its evidence byte over this.
const double WeightScale = 256.0;

bool isHorizontalPair(const CPoint& p, const CPoint& q)
{
	return std::abs(p.x - q.x) > std::abs(p.y - q.y);
}

int roundHalfAway(double value)
{
	return static_cast<int>(value > 0 ? value + 0.5 : value - 0.5);
}

// The pair in canonical order: the smaller main-axis coordinate first, the second point first on ties.
void canonicalOrder(const CPoint& p, const CPoint& q, CPoint& first, CPoint& second)
{
	const bool pFirst = isHorizontalPair(p, q) ? p.x < q.x : p.y < q.y;
	first = pFirst ? p : q;
	second = pFirst ? q : p;
}

int scaled(int value, double scale)
{
	return roundHalfAway((value + 0.5) * scale);
}

} // namespace

CImageCurve::CImageCurve()
	: totalWeight(0), fixed(false), length(0.0), endsValid(false), firstSideColor(-1), secondSideColor(-1)
{
}

void CImageCurve::Init(const CArray<TCurvePoint>& newPoints, const CArray<CPoint>& newNodes, double newLength)
{
	ZOBJ_ASSERT(newPoints.Size() > 1 && newNodes.Size() > 1 && newLength > 0 && !fixed);
	points.DeleteAll();
	points.AddArray(newPoints);
	nodes.DeleteAll();
	nodes.AddArray(newNodes);
	totalWeight = 0;
	for (const TCurvePoint& point : points) {
		totalWeight += point.Weight;
	}
	length = newLength;
	endsValid = false;
}

int CImageCurve::GetTotalWeight() const
{
	ZOBJ_ASSERT(!fixed);
	return totalWeight;
}

double CImageCurve::GetAverageWeight() const
{
	ZOBJ_ASSERT(!fixed);
	return points.IsEmpty() ? 0.0 : static_cast<double>(totalWeight) / points.Size();
}

void CImageCurve::fitEnds() const
{
	ZOBJ_ASSERT(points.Size() >= 2);
	if (points.Size() == 2) {
		firstEnd = CPoint(points[0].X, points[0].Y);
		secondEnd = CPoint(points[1].X, points[1].Y);
		return;
	}
	const TCurvePoint& f = points.First();
	const TCurvePoint& l = points.Last();
	// The main axis u is x when the outer points lie apart horizontally; v is fitted as a function of u.
	const bool alongX = std::abs(f.X - l.X) > std::abs(f.Y - l.Y);
	double w = 0;
	double su = 0;
	double sv = 0;
	double suu = 0;
	double suv = 0;
	for (const TCurvePoint& point : points) {
		const double weight = point.Weight / WeightScale;
		const double u = alongX ? point.X : point.Y;
		const double v = alongX ? point.Y : point.X;
		w += weight;
		su += weight * u;
		sv += weight * v;
		suu += weight * u * u;
		suv += weight * u * v;
	}
	const double det = w * suu - su * su;
	ZOBJ_ASSERT(det != 0);
	const double slope = (w * suv - su * sv) / det;
	const double intercept = (suu * sv - su * suv) / det;
	const int fu = alongX ? f.X : f.Y;
	const int lu = alongX ? l.X : l.Y;
	const int u0 = fu < lu ? fu : lu;
	const int u1 = fu < lu ? lu : fu;
	const int v0 = roundHalfAway(slope * u0 + intercept);
	const int v1 = roundHalfAway(slope * u1 + intercept);
	CPoint first = alongX ? CPoint(u0, v0) : CPoint(v0, u0);
	CPoint second = alongX ? CPoint(u1, v1) : CPoint(v1, u1);
	// The fitted pair may lean the other way than the outer points: order it by its own orientation.
	const bool swap = isHorizontalPair(first, second) ? first.x > second.x : first.y > second.y;
	firstEnd = swap ? second : first;
	secondEnd = swap ? first : second;
}

void CImageCurve::ensureEnds() const
{
	if (!endsValid) {
		fitEnds();
		endsValid = true;
	}
}

bool CImageCurve::IsHorizontal() const
{
	ensureEnds();
	return isHorizontalPair(firstEnd, secondEnd);
}

void CImageCurve::GetEnds(CPoint& first, CPoint& second) const
{
	ensureEnds();
	first = firstEnd;
	second = secondEnd;
}

void CImageCurve::SetEnds(const CPoint& p, const CPoint& q)
{
	ZOBJ_ASSERT(!fixed);
	canonicalOrder(p, q, firstEnd, secondEnd);
}

void CImageCurve::SetFixed(bool value)
{
	fixed = value;
}

CPtr<IImageCurve> CImageCurve::CreateReversed() const
{
	const bool horizontal = IsHorizontal();
	ZOBJ_ASSERT(horizontal ? secondEnd.x >= firstEnd.x : secondEnd.y >= firstEnd.y);
	CArray<TCurvePoint> reversedPoints;
	for (int i = points.Size() - 1; i >= 0; i--) {
		reversedPoints.Add(points[i]);
	}
	CArray<CPoint> reversedNodes;
	for (int i = nodes.Size() - 1; i >= 0; i--) {
		reversedNodes.Add(nodes[i]);
	}
	CPtr<CImageCurve> curve(new CImageCurve());
	curve->Init(reversedPoints, reversedNodes, length);
	curve->SetEnds(firstEnd, secondEnd);
	curve->firstSideColor = firstSideColor;
	curve->secondSideColor = secondSideColor;
	return curve.Ptr();
}

CPtr<IImageCurve> CImageCurve::CreateTransposed() const
{
	CArray<TCurvePoint> transposedPoints;
	for (const TCurvePoint& point : points) {
		TCurvePoint transposed = point;
		transposed.X = point.Y;
		transposed.Y = point.X;
		transposed.GradientX = point.GradientY;
		transposed.GradientY = point.GradientX;
		transposedPoints.Add(transposed);
	}
	CArray<CPoint> transposedNodes;
	for (const CPoint& node : nodes) {
		transposedNodes.Add(CPoint(node.y, node.x));
	}
	CPtr<CImageCurve> curve(new CImageCurve());
	curve->Init(transposedPoints, transposedNodes, length);
	curve->SetEnds(CPoint(firstEnd.y, firstEnd.x), CPoint(secondEnd.y, secondEnd.x));
	curve->firstSideColor = firstSideColor;
	curve->secondSideColor = secondSideColor;
	return curve.Ptr();
}

CPtr<IImageCurve> CImageCurve::CreateScaled(double scale) const
{
	ZOBJ_ASSERT(scale > 0);
	CArray<TCurvePoint> scaledPoints;
	for (const TCurvePoint& point : points) {
		TCurvePoint moved = point;
		moved.X = scaled(point.X, scale);
		moved.Y = scaled(point.Y, scale);
		scaledPoints.Add(moved);
	}
	CArray<CPoint> scaledNodes;
	for (const CPoint& node : nodes) {
		scaledNodes.Add(CPoint(scaled(node.x, scale), scaled(node.y, scale)));
	}
	CPtr<CImageCurve> curve(new CImageCurve());
	curve->Init(scaledPoints, scaledNodes, length * scale);
	curve->SetEnds(CPoint(scaled(firstEnd.x, scale), scaled(firstEnd.y, scale)),
		CPoint(scaled(secondEnd.x, scale), scaled(secondEnd.y, scale)));
	curve->firstSideColor = firstSideColor;
	curve->secondSideColor = secondSideColor;
	return curve.Ptr();
}

void CImageCurve::Serialize(ZObj::CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	if (archive.IsStoring()) {
		archive << static_cast<ZObj::int32>(totalWeight) << fixed << static_cast<ZObj::int32>(points.Size());
		for (const TCurvePoint& point : points) {
			archive << point.X << point.Y << point.Weight << point.GradientX << point.GradientY;
		}
		archive << length << firstEnd << secondEnd << endsValid << static_cast<ZObj::int32>(nodes.Size());
		for (const CPoint& node : nodes) {
			archive << node;
		}
		archive << static_cast<ZObj::int32>(firstSideColor) << static_cast<ZObj::int32>(secondSideColor);
		return;
	}
	archive >> totalWeight >> fixed;
	const ZObj::int32 pointCount = archive.readSimpleType<ZObj::int32>();
	// A stored point takes 17 bytes, a node 8: counts the archive cannot hold allocate nothing.
	archive.CheckCount(pointCount, 17);
	points.SetSize(pointCount);
	for (TCurvePoint& point : points) {
		archive >> point.X >> point.Y >> point.Weight >> point.GradientX >> point.GradientY;
	}
	archive >> length >> firstEnd >> secondEnd >> endsValid;
	const ZObj::int32 nodeCount = archive.readSimpleType<ZObj::int32>();
	archive.CheckCount(nodeCount, 8);
	nodes.SetSize(nodeCount);
	for (CPoint& node : nodes) {
		archive >> node;
	}
	archive >> firstSideColor >> secondSideColor;
	// Cached ends need points to have been fitted from.
	if (endsValid && points.IsEmpty()) {
		archive.ThrowBadArchive();
	}
}

CPtr<IImageCurve> CreateImageCurveFromSegment(const CPoint& p, const CPoint& q)
{
	ZOBJ_ASSERT(p != q);
	CArray<TCurvePoint> points;
	TCurvePoint first;
	first.X = p.x;
	first.Y = p.y;
	TCurvePoint second;
	second.X = q.x;
	second.Y = q.y;
	points.Add(first);
	points.Add(second);
	CArray<CPoint> nodes;
	nodes.Add(p);
	nodes.Add(q);
	const double dx = static_cast<double>(q.x) - p.x;
	const double dy = static_cast<double>(q.y) - p.y;
	CPtr<CImageCurve> curve(new CImageCurve());
	curve->Init(points, nodes, std::sqrt(dx * dx + dy * dy));
	curve->SetEnds(p, q);
	curve->SetFixed(true);
	return curve.Ptr();
}

} // namespace Image
