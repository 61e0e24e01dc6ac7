// Geometric transformations and outline smoothing of rectangle regions.

#include "RectRegion.h"

#include <ZObj/Sort.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace PAVO4 {

namespace {

typedef long long int64;

int64 floorDiv(int64 value, int64 divisor)
{
	int64 quotient = value / divisor;
	if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) {
		quotient--;
	}
	return quotient;
}

int64 ceilDiv(int64 value, int64 divisor)
{
	return -floorDiv(-value, divisor);
}

// Products beyond 32 bits are not met on page coordinates; they are held at the 32-bit limits rather
// than wrapped.
int clampToInt(int64 value)
{
	return static_cast<int>(std::min<int64>(INT_MAX, std::max<int64>(INT_MIN, value)));
}

int scaleDown(int value, const ZObj::rational& factor)
{
	return clampToInt(floorDiv(static_cast<int64>(value) * factor.Numerator(), factor.Denominator()));
}

// Scales every rectangle's columns with `scaleX` and rows with `scaleY`. A rectangle whose rows scale to
// none keeps one, unless that row lies past the scaled region's end.
template <class TScaleX, class TScaleY> void scaleRects(CRectRegion& region, TScaleX scaleX, TScaleY scaleY)
{
	const int scaledBottom = scaleY(region.LastBottom());
	CRectRegion result;
	for (const CRect& r : region.Rects()) {
		CRect scaled(scaleX(r.left), scaleY(r.top), scaleX(r.right), scaleY(r.bottom));
		if (scaled.top == scaled.bottom) {
			scaled.bottom = std::min(scaled.top + 1, scaledBottom);
		}
		result.AddRect(scaled);
	}
	region.TakeRects(result.Rects());
}

// What every shear builder does first: an empty source leaves the region empty and a zero slope copies
// it. True when the region is built.
bool buildUnchangedByShear(CRectRegion& region, const CRectRegion& source, const ZObj::rational& slope)
{
	ZOBJ_ASSERT(&region != &source && region.IsEmpty());
	if (source.IsEmpty()) {
		return true;
	}
	if (slope.Numerator() == 0) {
		source.Rects().CopyTo(region.Rects());
		return true;
	}
	return false;
}

typedef void (CRectRegion::*TShearBuilder)(const CRectRegion& source, const ZObj::rational& slope);

// The shear builders want a source apart from their empty target, so an in-place shear moves the
// rectangles out first.
void shearInPlace(CRectRegion& region, TShearBuilder build, const ZObj::rational& slope)
{
	CRectRegion taken;
	taken.TakeRects(region.Rects());
	(region.*build)(taken, slope);
}

// `source` may be `region` itself.
void setSheared(CRectRegion& region, const CRectRegion& source, TShearBuilder build, const ZObj::rational& slope)
{
	if (&region == &source) {
		if (slope.Numerator() != 0) {
			shearInPlace(region, build, slope);
		}
		return;
	}
	region.Empty();
	(region.*build)(source, slope);
}

} // namespace

int CRectRegion::CompareRects(const CRect& a, const CRect& b)
{
	if (a.top != b.top) {
		return a.top < b.top ? -1 : 1;
	}
	if (a.bottom != b.bottom) {
		return a.bottom < b.bottom ? -1 : 1;
	}
	if (a.left != b.left) {
		return a.left < b.left ? -1 : 1;
	}
	if (a.right != b.right) {
		return a.right < b.right ? -1 : 1;
	}
	return 0;
}

void CRectRegion::ScaleDown(int divisor)
{
	ZOBJ_ASSERT(divisor != 0);
	const auto divide = [divisor](int value) { return value / divisor; };
	scaleRects(*this, divide, divide);
}

void CRectRegion::Scale(const ZObj::rational& xFactor, const ZObj::rational& yFactor)
{
	const auto scaleX = [&xFactor](int x) { return scaleDown(x, xFactor); };
	const auto scaleY = [&yFactor](int y) { return scaleDown(y, yFactor); };
	scaleRects(*this, scaleX, scaleY);
}

void CRectRegion::Transpose()
{
	ZObj::CArray<CRect> taken;
	rects.MoveTo(taken);
	for (CRect& r : taken) {
		r = CRect(r.top, r.left, r.bottom, r.right);
	}
	ZObj::Sort(taken.GetPtr(), taken.Size(), [](const CRect& a, const CRect& b) { return CompareRects(a, b) < 0; });
	rebuildFrom(taken.GetPtr(), taken.Size());
}

void CRectRegion::BuildShearedHorizontally(const CRectRegion& source, const ZObj::rational& slope)
{
	if (buildUnchangedByShear(*this, source, slope)) {
		return;
	}
	const int64 num = slope.Numerator();
	const int64 den = slope.Denominator();
	const int64 y0 = source.FirstTop();
	const int64 half = den / 2;
	auto shiftAt = [&](int64 y) { return clampToInt(floorDiv(num * (y - y0) + half, den)); };
	const int step = static_cast<int>(std::max<int64>(1, den / std::llabs(num)));
	int next = static_cast<int>(y0) + step;
	int shift = 0;
	rects.SetBufferSize(source.Size());
	for (const CRect& r : source.rects) {
		if (next <= r.top) {
			shift = shiftAt(r.top);
			next = r.top + step;
		}
		AppendRect(CRect(r.left + shift, r.top, r.right + shift, r.bottom));
		int y = next;
		bool evaluated = false;
		int lastEvaluated = next;
		while (y < r.bottom) {
			const int t = shiftAt(y);
			evaluated = true;
			lastEvaluated = y;
			if (t == shift) {
				y++;
				continue;
			}
			rects.Last().bottom = y;
			AppendRect(CRect(r.left + t, y, r.right + t, r.bottom));
			shift = t;
			y += step;
		}
		if (evaluated) {
			next = lastEvaluated;
		}
	}
}

void CRectRegion::BuildShearedVertically(const CRectRegion& source, const ZObj::rational& slope)
{
	if (buildUnchangedByShear(*this, source, slope)) {
		return;
	}
	const int64 num = slope.Numerator();
	const int64 den = slope.Denominator();
	int x0 = INT_MAX;
	for (const CRect& r : source.rects) {
		x0 = std::min(x0, r.left);
	}
	for (const CRect& r : source.rects) {
		const int64 lift = num * (r.left - x0);
		const int top = clampToInt(r.top - ceilDiv(lift, den));
		const int bottom = clampToInt(r.bottom - floorDiv(lift, den));
		CRectRegion slice;
		const int64 spread = num * (r.right - r.left);
		if (std::llabs(spread) < den) {
			slice.AddRect(CRect(r.left, top, r.right, bottom));
		} else {
			const int first = clampToInt(std::min<int64>(top, top - ceilDiv(spread, den)));
			const int end = clampToInt(std::max<int64>(bottom, bottom - floorDiv(spread, den)));
			for (int y = first; y < end; y++) {
				int a = clampToInt(r.left + floorDiv(static_cast<int64>(top - y) * den, num));
				int b = clampToInt(r.left + floorDiv(static_cast<int64>(bottom - y) * den, num));
				if (num < 0) {
					std::swap(a, b);
				}
				a = std::min(std::max(a, r.left), r.right);
				b = std::min(std::max(b, r.left), r.right);
				if (a >= b) {
					continue;
				}
				if (!slice.IsEmpty() && slice.rects.Last().left == a && slice.rects.Last().right == b &&
					slice.rects.Last().bottom == y) {
					slice.rects.Last().bottom = y + 1;
				} else {
					slice.rects.Add(CRect(a, y, b, y + 1));
				}
			}
		}
		Unite(slice);
	}
}

void CRectRegion::ShearHorizontally(const ZObj::rational& slope)
{
	shearInPlace(*this, &CRectRegion::BuildShearedHorizontally, slope);
}

void CRectRegion::SetShearedHorizontally(const CRectRegion& source, const ZObj::rational& slope)
{
	setSheared(*this, source, &CRectRegion::BuildShearedHorizontally, slope);
}

void CRectRegion::ShearVertically(const ZObj::rational& slope)
{
	shearInPlace(*this, &CRectRegion::BuildShearedVertically, slope);
}

void CRectRegion::SetShearedVertically(const CRectRegion& source, const ZObj::rational& slope)
{
	setSheared(*this, source, &CRectRegion::BuildShearedVertically, slope);
}

void CRectRegion::Inflate(int dx, int dy)
{
	if (IsEmpty()) {
		if (dx > 0 && dy > 0) {
			rects.Add(CRect(-dx, -dy, dx, dy));
		}
		return;
	}
	if (rects.Size() == 1) {
		CRect& r = rects.First();
		r.InflateRect(dx, dy);
		if (r.IsEmpty()) {
			Empty();
		}
		return;
	}
	if (dx > 0) {
		InflateHorizontally(dx);
	} else if (dx < 0) {
		DeflateHorizontally(-dx);
	}
	if (dy > 0) {
		InflateVertically(dy);
	} else if (dy < 0) {
		DeflateVertically(-dy);
	}
}

void CRectRegion::InflateHorizontally(int dx)
{
	for (CRect& r : rects) {
		r.left -= dx;
		r.right = std::max(r.right + dx, r.left);
		r.bottom = std::max(r.bottom, r.top);
	}
}

void CRectRegion::DeflateHorizontally(int dx)
{
	for (int k = rects.Size() - 1; k >= 0; k--) {
		CRect& r = rects.GetPtr()[k];
		r.left += dx;
		r.right = std::max(r.right - dx, r.left);
		r.bottom = std::max(r.bottom, r.top);
		if (r.IsEmpty()) {
			rects.DeleteAt(k);
		}
	}
}

void CRectRegion::InflateVertically(int dy)
{
	ZObj::CArray<CRect> taken;
	rects.MoveTo(taken);
	for (CRect& r : taken) {
		r.right = std::max(r.right, r.left);
		r.top -= dy;
		r.bottom = std::max(r.bottom + dy, r.top);
	}
	rebuildFrom(taken.GetPtr(), taken.Size());
}

void CRectRegion::DeflateVertically(int dy)
{
	CRectRegion up(*this);
	CRectRegion down(*this);
	for (CRect& r : up.rects) {
		r.OffsetRect(0, -dy);
	}
	for (CRect& r : down.rects) {
		r.OffsetRect(0, dy);
	}
	SetIntersection(up, down);
}

void CRectRegion::FillProfileDips(TEdgeProfileEntry* p, int n, int maxHeight)
{
	if (n < 3) {
		return;
	}
	int k = 1;
	while (k < n - 1) {
		if (!(p[k + 1].Top - p[k - 1].Bottom <= maxHeight && p[k].Value <= std::min(p[k - 1].Value, p[k + 1].Value))) {
			k++;
			continue;
		}
		int lo = k;
		int hi = k;
		for (;;) {
			while (hi + 2 < n && p[hi + 2].Top - p[lo - 1].Bottom <= maxHeight &&
				   p[hi + 1].Value <= std::min(p[lo - 1].Value, p[hi + 2].Value)) {
				hi++;
			}
			bool movedLeft = false;
			while (lo > 1 && p[hi + 1].Top - p[lo - 2].Bottom <= maxHeight &&
				   p[lo - 1].Value <= std::min(p[lo - 2].Value, p[hi + 1].Value)) {
				lo--;
				movedLeft = true;
			}
			if (!movedLeft) {
				break;
			}
		}
		const int fill = std::min(p[lo - 1].Value, p[hi + 1].Value);
		if (fill > p[k].Value) {
			for (int m = lo; m <= hi; m++) {
				p[m].Value = fill;
			}
		}
		k = hi + 2;
	}
}

void CRectRegion::FillNotches(int maxHeight)
{
	const int n = rects.Size();
	if (n == 0) {
		return;
	}
	ZObj::CArray<TEdgeProfileEntry> profile;
	profile.SetSize(n);
	CRect* r = rects.GetPtr();
	TEdgeProfileEntry* p = profile.GetPtr();
	for (int k = 0; k < n; k++) {
		p[k] = TEdgeProfileEntry{r[k].top, r[k].bottom, r[k].right};
	}
	FillProfileDips(p, n, maxHeight);
	for (int k = 0; k < n; k++) {
		r[k].right = p[k].Value;
		p[k].Value = -r[k].left;
	}
	FillProfileDips(p, n, maxHeight);
	for (int k = 0; k < n; k++) {
		r[k].left = -p[k].Value;
	}
	RemoveEmptyRects();
}

void CRectRegion::CutSpikes(int maxHeight)
{
	const int n = rects.Size();
	if (n < 3) {
		return;
	}
	ZObj::CArray<TEdgeProfileEntry> profile;
	profile.SetSize(n + 2);
	CRect* r = rects.GetPtr();
	TEdgeProfileEntry* p = profile.GetPtr();
	const int first = r[0].top;
	const int last = r[n - 1].bottom;
	p[0] = TEdgeProfileEntry{first - 1, first, INT_MAX};
	p[n + 1] = TEdgeProfileEntry{last, last + 1, INT_MAX};
	for (int k = 0; k < n; k++) {
		p[k + 1] = TEdgeProfileEntry{r[k].top, r[k].bottom, r[k].left};
	}
	FillProfileDips(p, n + 2, maxHeight);
	for (int k = 0; k < n; k++) {
		r[k].left = p[k + 1].Value;
		p[k + 1].Value = -r[k].right;
	}
	FillProfileDips(p, n + 2, maxHeight);
	for (int k = 0; k < n; k++) {
		r[k].right = -p[k + 1].Value;
	}
	RemoveEmptyRects();
}

void CRectRegion::TrimNarrowEnds(int maxWidth, int maxHeight)
{
	CRect accumulated;
	int taken = 0;
	for (int k = 0; k < rects.Size(); k++) {
		CRect united;
		united.UnionRect(accumulated, rects[k]);
		if (united.Width() > maxWidth) {
			break;
		}
		accumulated = united;
		taken++;
	}
	if (taken > 0 && accumulated.Height() <= maxHeight) {
		rects.DeleteAt(0, taken);
	}
	accumulated = CRect();
	taken = 0;
	for (int k = rects.Size() - 1; k >= 0; k--) {
		CRect united;
		united.UnionRect(accumulated, rects[k]);
		if (united.Width() > maxWidth) {
			break;
		}
		accumulated = united;
		taken++;
	}
	if (taken > 0 && accumulated.Height() <= maxHeight) {
		rects.DeleteAt(rects.Size() - taken, taken);
	}
}

} // namespace PAVO4
