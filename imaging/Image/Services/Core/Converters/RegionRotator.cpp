#include "RegionRotator.h"

#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/Libraries/Toolset/TransformationBases.h>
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

// A bit per pixel of a rectangle, in rows of 32-bit words (bit k of word j is column left + 32 j + k).
class CBitRaster {
public:
	explicit CBitRaster(const CRect& rect)
		: rect(rect), stride((static_cast<std::size_t>(std::max(rect.Width(), 0)) + 31) / 32),
		  words(stride * static_cast<std::size_t>(std::max(rect.Height(), 0)), 0)
	{}
	const CRect& Rect() const { return rect; }
	bool Get(int64 x, int64 y) const { return inside(x, y) && (words[word(x, y)] >> ((x - rect.left) & 31) & 1) != 0; }
	void Set(int64 x, int64 y)
	{
		if (inside(x, y)) {
			words[word(x, y)] |= 1u << ((x - rect.left) & 31);
		}
	}
	// Sets columns [from, to) of row y, cut to the rectangle.
	void SetSpan(int64 y, int64 from, int64 to)
	{
		from = std::max<int64>(from, rect.left);
		to = std::min<int64>(to, rect.right);
		for (int64 x = from; x < to; x++) {
			Set(x, y);
		}
	}
	// The next set column of row y at or after x, or rect.right.
	int64 Next(int64 y, int64 x) const
	{
		if (y < rect.top || y >= rect.bottom) {
			return rect.right;
		}
		x = std::max<int64>(x, rect.left);
		while (x < rect.right) {
			const ZObj::uint32 bits = words[word(x, y)] >> ((x - rect.left) & 31);
			if (bits != 0) {
				return std::min<int64>(x + __builtin_ctz(bits), rect.right);
			}
			x += 32 - ((x - rect.left) & 31);
		}
		return rect.right;
	}
	// The first clear column of row y at or after x, or rect.right.
	int64 NextClear(int64 y, int64 x) const
	{
		while (x < rect.right && Get(x, y)) {
			x++;
		}
		return std::min<int64>(x, rect.right);
	}

private:
	CRect rect;
	std::size_t stride;
	std::vector<ZObj::uint32> words;

	bool inside(int64 x, int64 y) const { return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom; }
	std::size_t word(int64 x, int64 y) const
	{
		return static_cast<std::size_t>(y - rect.top) * stride + static_cast<std::size_t>((x - rect.left) >> 5);
	}
};

// The runs [start, end) of row y of the raster.
void rowStrokes(const CBitRaster& raster, int64 y, std::vector<std::pair<int64, int64>>& strokes)
{
	strokes.clear();
	for (int64 x = raster.Next(y, raster.Rect().left); x < raster.Rect().right;) {
		const int64 end = raster.NextClear(y, x);
		strokes.emplace_back(x, end);
		x = raster.Next(y, end);
	}
}

// An edge event of the outline tracing: where a stroke of the previous or current row starts or ends.
struct COutlineEvent {
	int64 X;
	bool End;
	bool Current;
};

// Every lattice corner of the region's outline ((x, y): the top-left corner of pixel (x, y)), and the pixels
// of its one-pixel-thin parts: those with outline along their top and bottom, or left and right, sides.
void traceRegionOutline(const CBitRaster& raster, std::vector<CPoint>& outline, std::vector<CPoint>& thin)
{
	const CRect& b = raster.Rect();
	const std::size_t width = static_cast<std::size_t>(b.Width());
	std::vector<int> previousCounts(width, 0);
	std::vector<int> currentCounts(width, 0);
	std::vector<std::pair<int64, int64>> previous;
	std::vector<std::pair<int64, int64>> current;
	std::vector<COutlineEvent> events;
	auto grow = [&](std::vector<int>& counts, int64 x, int amount) {
		if (x >= b.left && x < b.right) {
			counts[static_cast<std::size_t>(x - b.left)] += amount;
		}
	};
	for (int64 y = b.top; y <= b.bottom; y++) {
		if (y < b.bottom) {
			rowStrokes(raster, y, current);
		} else {
			current.clear();
		}
		events.clear();
		for (const auto& stroke : previous) {
			events.push_back(COutlineEvent{stroke.first, false, false});
			events.push_back(COutlineEvent{stroke.second, true, false});
		}
		for (const auto& stroke : current) {
			events.push_back(COutlineEvent{stroke.first, false, true});
			events.push_back(COutlineEvent{stroke.second, true, true});
		}
		std::sort(events.begin(), events.end(), [](const COutlineEvent& p, const COutlineEvent& q) {
			return p.X != q.X ? p.X < q.X : (p.End && !q.End);
		});
		for (std::size_t i = 0; i + 1 < events.size(); i += 2) {
			const COutlineEvent& l = events[i];
			const COutlineEvent& r = events[i + 1];
			for (int64 x = l.X; x <= r.X; x++) {
				outline.emplace_back(static_cast<int>(x), static_cast<int>(y));
			}
			if (l.X < r.X) {
				const bool inCurrent = (l.End && !l.Current) || (!l.End && l.Current);
				for (int64 x = l.X; x < r.X; x++) {
					grow(inCurrent ? currentCounts : previousCounts, x, 2);
				}
				if (l.End) {
					grow(previousCounts, l.X - 1, 1);
					grow(currentCounts, l.X - 1, 1);
				}
				if (!r.End) {
					grow(previousCounts, r.X, 1);
					grow(currentCounts, r.X, 1);
				}
			} else {
				const int64 x = l.End ? l.X - 1 : l.X;
				grow(previousCounts, x, 1);
				grow(currentCounts, x, 1);
			}
		}
		if (y > b.top) {
			for (std::size_t k = 0; k < width; k++) {
				if (previousCounts[k] >= 4) {
					thin.emplace_back(static_cast<int>(b.left + static_cast<int64>(k)), static_cast<int>(y - 1));
				}
			}
		}
		std::swap(previousCounts, currentCounts);
		std::fill(currentCounts.begin(), currentCounts.end(), 0);
		std::swap(previous, current);
	}
}

// A rectangle's outline corners, and its pixels when it is one pixel wide or high.
void traceRectangleOutline(const CRect& r, std::vector<CPoint>& outline, std::vector<CPoint>& thin)
{
	for (int x = r.left; x <= r.right; x++) {
		outline.emplace_back(x, r.top);
		outline.emplace_back(x, r.bottom);
	}
	for (int y = r.top; y <= r.bottom; y++) {
		outline.emplace_back(r.left, y);
		outline.emplace_back(r.right, y);
	}
	if (r.Width() == 1) {
		for (int y = r.top; y < r.bottom; y++) {
			thin.emplace_back(r.left, y);
		}
	} else if (r.Height() == 1) {
		for (int x = r.left; x < r.right; x++) {
			thin.emplace_back(x, r.top);
		}
	}
}

} // namespace

void GetRotationQ15(const ZObj::rational& angle, int& cosine, int& sine)
{
	const double theta = (static_cast<double>(angle.Numerator()) / angle.Denominator() * Pi) / 180;
	cosine = RoundHalfAway(std::cos(theta) * Q15One);
	sine = RoundHalfAway(std::sin(theta) * Q15One);
}

CSize GetRotatedImageSize(const CSize& size, const ZObj::rational& angle)
{
	return RotatedImageSize(size.cx, size.cy, angle.Numerator(), angle.Denominator());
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

bool CRegionRotator::sample(const void* sourceRaster, int64 x, int64 y) const
{
	const CBitRaster& source = *static_cast<const CBitRaster*>(sourceRaster);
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
	return NearestQ15(255 * coverage) > BlackCoverage;
}

void CRegionRotator::MapRegion(CPtr<IRegion>& region) const
{
	if (region->IsEmpty()) {
		return;
	}
	// The source raster over the region's bounding box, its outline corners and its thin pixels.
	const CRect bounds = region->GetBoundingRect();
	CBitRaster source(bounds);
	CArray<CRect> rects;
	region->GetRects(rects);
	for (int i = 0; i < rects.Size(); i++) {
		for (int y = rects[i].top; y < rects[i].bottom; y++) {
			source.SetSpan(y, rects[i].left, rects[i].right);
		}
	}
	std::vector<CPoint> outline;
	std::vector<CPoint> thin;
	if (region->IsRectangle()) {
		if (rects.Size() != 1) {
			ZOBJ_INTERNAL_ERROR_TEXT(L"rectangle region of several rectangles", 0);
		}
		traceRectangleOutline(rects[0], outline, thin);
	} else {
		traceRegionOutline(source, outline, thin);
	}
	CRect targetRect = bounds;
	MapRect(targetRect);
	// Only pixels near the rotated outline are sampled; each row is filled between them.
	CBitRaster marks(targetRect);
	for (const CPoint& corner : outline) {
		const int64 X = ForwardX(corner.x, corner.y) + s / 2 - c / 2;
		const int64 Y = ForwardY(corner.x, corner.y) - s / 2 - c / 2;
		const int64 left = std::max<int64>(targetRect.left, floorQ15(X) - 1);
		const int64 right = std::min<int64>(ceilQ15(X) + 1, targetRect.right - 1);
		const int64 top = std::max<int64>(targetRect.top, floorQ15(Y) - 1);
		const int64 bottom = std::min<int64>(ceilQ15(Y) + 1, targetRect.bottom - 1);
		for (int64 y = top; y <= bottom; y++) {
			marks.SetSpan(y, left, right + 1);
		}
	}
	CBitRaster result(targetRect);
	for (int64 y = targetRect.top; y < targetRect.bottom; y++) {
		int64 open = -1;
		int64 lastBlack = -1;
		for (int64 x = marks.Next(y, targetRect.left); x < targetRect.right; x = marks.Next(y, x + 1)) {
			const bool black = sample(&source, x, y);
			if (black) {
				if (open < 0) {
					open = x;
				}
				lastBlack = x;
			} else if (open >= 0) {
				result.SetSpan(y, open, x);
				open = -1;
			}
		}
		if (open >= 0) {
			result.SetSpan(y, open, lastBlack + 1);
		}
	}
	// One-pixel-thin parts: drawn forward, one target pixel per source pixel.
	for (const CPoint& pixel : thin) {
		result.Set(NearestQ15(ForwardX(pixel.x, pixel.y)), NearestQ15(ForwardY(pixel.x, pixel.y)));
	}
	// The result raster's rows become the region.
	CArray<CRleStroke> lines;
	std::vector<std::pair<int64, int64>> strokes;
	for (int64 y = targetRect.top; y < targetRect.bottom; y++) {
		rowStrokes(result, y, strokes);
		for (const auto& stroke : strokes) {
			lines.Add(MakeRleStroke(static_cast<int>(stroke.first - targetRect.left),
									static_cast<int>(stroke.second - targetRect.left)));
		}
		lines.Add(RleTerminator());
	}
	region = new CRegionImpl(lines.GetPtr(), targetRect.Height(), targetRect.TopLeft());
}

} // namespace Image
