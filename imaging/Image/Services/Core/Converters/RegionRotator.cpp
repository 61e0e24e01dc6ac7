#include "RegionRotator.h"

#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/Services/Core/src/RegionImpl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Image {

using ZObj::CArray;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;
using ZObj::int64;

namespace {

const double Pi = 3.141592653589793;
// A sampled pixel is black when its coverage, scaled to 0..255, is above this.
const int BlackCoverage = 126;

int64 floorQ15(int64 value)
{
	return value >> 15;
}

int64 ceilQ15(int64 value)
{
	return -((-value) >> 15);
}

// A bit per pixel of a rectangle, one byte each for speed of access.
class CByteRaster {
public:
	explicit CByteRaster(const CRect& rect)
		: rect(rect), pixels(static_cast<std::size_t>(rect.Width()) * static_cast<std::size_t>(rect.Height()), 0)
	{}
	const CRect& Rect() const { return rect; }
	bool Get(int64 x, int64 y) const
	{
		return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom && pixels[index(x, y)] != 0;
	}
	void Set(int64 x, int64 y)
	{
		if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
			pixels[index(x, y)] = 1;
		}
	}

private:
	CRect rect;
	std::vector<unsigned char> pixels;

	std::size_t index(int64 x, int64 y) const
	{
		return static_cast<std::size_t>(y - rect.top) * static_cast<std::size_t>(rect.Width()) +
			   static_cast<std::size_t>(x - rect.left);
	}
};

} // namespace

void GetRotationQ15(const ZObj::rational& angle, int& cosine, int& sine)
{
	const double theta = (static_cast<double>(angle.Numerator()) / angle.Denominator() * Pi) / 180;
	cosine = RoundHalfAway(std::cos(theta) * Q15One);
	sine = RoundHalfAway(std::sin(theta) * Q15One);
}

CSize GetRotatedImageSize(const CSize& size, const ZObj::rational& angle)
{
	int c = 0;
	int s = 0;
	GetRotationQ15(angle, c, s);
	const int64 w = size.cx - 1;
	const int64 h = size.cy - 1;
	const int64 width = std::max(std::llabs(c * w + s * h), std::llabs(c * w - s * h));
	const int64 height = std::max(std::llabs(s * w + c * h), std::llabs(s * w - c * h));
	return CSize(static_cast<int>(NearestQ15(width) + 1), static_cast<int>(NearestQ15(height) + 1));
}

CRegionRotator::CRegionRotator(const CSize& from, const CSize& to, const ZObj::rational& angle) : from(from), to(to)
{
	int cosine = 0;
	int sine = 0;
	GetRotationQ15(angle, cosine, sine);
	c = cosine;
	s = sine;
	const int64 w0 = from.cx - 1;
	const int64 h0 = from.cy - 1;
	const int64 w1 = to.cx - 1;
	const int64 h1 = to.cy - 1;
	offsetX = (h0 * s + (w1 * Q15One - w0 * c)) / 2;
	offsetY = (h1 * Q15One - (h0 * c + w0 * s)) / 2;
	backOffsetX = (w0 * Q15One - (h1 * s + w1 * c)) / 2;
	backOffsetY = (h0 * Q15One + w1 * s - h1 * c) / 2;
}

namespace {

int clamp32(int64 value)
{
	return value > 2147483647 ? 2147483647 : (value < -2147483647 - 1 ? -2147483647 - 1 : static_cast<int>(value));
}

} // namespace

void CRegionRotator::MapPoint(CPoint& point) const
{
	const int64 x = point.x;
	const int64 y = point.y;
	point = CPoint(clamp32(NearestQ15(ForwardX(x, y))), clamp32(NearestQ15(ForwardY(x, y))));
}

void CRegionRotator::MapRect(CRect& rect) const
{
	if (rect.IsEmpty()) {
		return;
	}
	if (rect.Width() == 1 || rect.Height() == 1) {
		// A line: its end pixels' centres.
		const int64 xs[2] = {ForwardX(rect.left, rect.top), ForwardX(rect.right - 1, rect.bottom - 1)};
		const int64 ys[2] = {ForwardY(rect.left, rect.top), ForwardY(rect.right - 1, rect.bottom - 1)};
		rect = CRect(clamp32(NearestQ15(std::min(xs[0], xs[1]))), clamp32(NearestQ15(std::min(ys[0], ys[1]))),
					 clamp32(NearestQ15(std::max(xs[0], xs[1])) + 1), clamp32(NearestQ15(std::max(ys[0], ys[1])) + 1));
		return;
	}
	// The pixel-edge corners: the position of (X - 1/2, Y - 1/2).
	const int64 halfS = s / 2;
	const int64 halfC = c / 2;
	int64 minX = INT64_MAX;
	int64 minY = INT64_MAX;
	int64 maxX = INT64_MIN;
	int64 maxY = INT64_MIN;
	for (int64 X : {static_cast<int64>(rect.left), static_cast<int64>(rect.right)}) {
		for (int64 Y : {static_cast<int64>(rect.top), static_cast<int64>(rect.bottom)}) {
			const int64 x = c * X - s * Y + offsetX + halfS - halfC;
			const int64 y = s * X + c * Y + offsetY - halfS - halfC;
			minX = std::min(minX, x);
			maxX = std::max(maxX, x);
			minY = std::min(minY, y);
			maxY = std::max(maxY, y);
		}
	}
	rect =
		CRect(clamp32(ceilQ15(minX)), clamp32(ceilQ15(minY)), clamp32(floorQ15(maxX) + 1), clamp32(floorQ15(maxY) + 1));
}

void CRegionRotator::MapRegion(CPtr<IRegion>& region) const
{
	if (region->IsEmpty()) {
		return;
	}
	// The source raster over the region's bounding box.
	const CRect bounds = region->GetBoundingRect();
	CByteRaster source(bounds);
	CArray<CRect> rects;
	region->GetRects(rects);
	for (int i = 0; i < rects.Size(); i++) {
		for (int y = rects[i].top; y < rects[i].bottom; y++) {
			for (int x = rects[i].left; x < rects[i].right; x++) {
				source.Set(x, y);
			}
		}
	}
	CRect targetRect = bounds;
	MapRect(targetRect);
	CByteRaster result(targetRect);
	// Thick parts: every target pixel sampled back with bilinear weights.
	for (int y = targetRect.top; y < targetRect.bottom; y++) {
		for (int x = targetRect.left; x < targetRect.right; x++) {
			const int64 xs = BackX(x, y);
			const int64 ys = BackY(x, y);
			const int64 x0 = floorQ15(xs);
			const int64 y0 = floorQ15(ys);
			const int64 fx = xs - x0 * Q15One;
			const int64 fy = ys - y0 * Q15One;
			int64 coverage = 0;
			if (source.Get(x0, y0)) {
				coverage += ((Q15One - fx) * (Q15One - fy)) >> 15;
			}
			if (source.Get(x0 + 1, y0)) {
				coverage += (fx * (Q15One - fy)) >> 15;
			}
			if (source.Get(x0, y0 + 1)) {
				coverage += ((Q15One - fx) * fy) >> 15;
			}
			if (source.Get(x0 + 1, y0 + 1)) {
				coverage += (fx * fy) >> 15;
			}
			if (NearestQ15(255 * coverage) > BlackCoverage) {
				result.Set(x, y);
			}
		}
	}
	// One-pixel-thin parts: drawn forward, one target pixel per source pixel.
	for (int y = bounds.top; y < bounds.bottom; y++) {
		for (int x = bounds.left; x < bounds.right; x++) {
			if (!source.Get(x, y)) {
				continue;
			}
			const bool thinAcross = !source.Get(x - 1, y) && !source.Get(x + 1, y);
			const bool thinAlong = !source.Get(x, y - 1) && !source.Get(x, y + 1);
			if (thinAcross || thinAlong) {
				result.Set(NearestQ15(ForwardX(x, y)), NearestQ15(ForwardY(x, y)));
			}
		}
	}
	// The result raster's rows become the region.
	CArray<CRleStroke> lines;
	for (int y = targetRect.top; y < targetRect.bottom; y++) {
		int x = targetRect.left;
		while (x < targetRect.right) {
			if (!result.Get(x, y)) {
				x++;
				continue;
			}
			const int start = x;
			while (x < targetRect.right && result.Get(x, y)) {
				x++;
			}
			lines.Add(MakeRleStroke(start - targetRect.left, x - targetRect.left));
		}
		lines.Add(RleTerminator());
	}
	region = new CRegionImpl(lines.GetPtr(), targetRect.Height(), targetRect.TopLeft());
}

} // namespace Image
