#include "LinearApproximation.h"

#include <ZObj/Exceptions.h>

namespace PAVO4 {

int InterpolatePiecewiseLinear(int x, const TIntPoint* points, int n)
{
	ZOBJ_ASSERT(points != nullptr && n >= 2);
	if (x <= points[0].X) {
		return points[0].Y;
	}
	if (x >= points[n - 1].X) {
		return points[n - 1].Y;
	}
	int i = 1;
	while (points[i].X < x) {
		i++;
	}
	const TIntPoint& a = points[i - 1];
	const TIntPoint& b = points[i];
	return a.Y + ((x - a.X) * (b.Y - a.Y)) / (b.X - a.X);
}

int InterpolatePiecewiseLinearInverse(int y, const TIntPoint* points, int n)
{
	ZOBJ_ASSERT(points != nullptr && n >= 2);
	int direction = 0;
	for (int i = 1; i < n; i++) {
		ZOBJ_ASSERT(points[i].X > points[i - 1].X);
		const int step = points[i].Y > points[i - 1].Y ? 1 : (points[i].Y < points[i - 1].Y ? -1 : 0);
		if (step != 0) {
			ZOBJ_ASSERT(direction == 0 || direction == step);
			direction = step;
		}
	}
	ZOBJ_ASSERT(direction != 0);
	int d = 0;
	if (direction > 0) {
		if (y < points[0].Y) {
			return points[0].X;
		}
		if (y > points[n - 1].Y) {
			return points[n - 1].X;
		}
		while (points[d].Y < y) {
			d++;
		}
	} else {
		if (y > points[0].Y) {
			return points[0].X;
		}
		if (y < points[n - 1].Y) {
			return points[n - 1].X;
		}
		while (points[d].Y > y) {
			d++;
		}
	}
	if (points[d].Y == y) {
		int d2 = d;
		while (d2 + 1 < n && points[d2 + 1].Y == y) {
			d2++;
		}
		return (points[d].X + points[d2].X) / 2;
	}
	const TIntPoint& a = points[d - 1];
	const TIntPoint& b = points[d];
	return b.X + ((b.X - a.X) * (y - b.Y)) / (b.Y - a.Y);
}

void CPiecewiseLinearFunction::AddPoint(int x, double y)
{
	ZOBJ_ASSERT(!finished);
	int at = 0;
	while (at < nodes.Size() && nodes[at].X <= x) {
		at++;
	}
	nodes.InsertAt(at, TNode{x, y, 0.0});
}

void CPiecewiseLinearFunction::Finish()
{
	ZOBJ_ASSERT(!finished && nodes.Size() >= 2);
	for (int i = 0; i + 1 < nodes.Size(); i++) {
		ZOBJ_ASSERT(nodes[i + 1].X > nodes[i].X);
		nodes[i].Slope = (nodes[i + 1].Y - nodes[i].Y) / (nodes[i + 1].X - nodes[i].X);
	}
	nodes.SetSize(nodes.Size() - 1);
	finished = true;
}

double CPiecewiseLinearFunction::Evaluate(int x) const
{
	ZOBJ_ASSERT(finished && nodes.Size() > 0);
	int i = 0;
	while (i + 1 < nodes.Size() && nodes[i + 1].X <= x) {
		i++;
	}
	return nodes[i].Y + static_cast<double>(x - nodes[i].X) * nodes[i].Slope;
}

} // namespace PAVO4
