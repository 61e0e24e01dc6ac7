#include "MotionEstimationManager.h"

#include <ZeltObj/src/FastHeapManager.h>
#include <ZREmbed/Image/Toolset/Nv21Converters.h>

#include <ZObj/Exceptions.h>
#include <ZObj/Memory.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace PAVO4 {

namespace {

// Added on both sides of a whole-frame window along the measured axis, so that content moving in from
// outside the caller's area still matches.
const int WindowMargin = 100;
// A whole-frame window narrower or lower than this carries too little texture to trust.
const int MinimumWindowSide = 50;
const int WholeFrameSearchRange = 200;
// After the whole-frame shift, each quarter moves only by what perspective and rotation add.
const int LocalSearchRange = 12;
// A match error (root of the squared profile difference per profile entry) beyond this is not a match.
const double ErrorLimit = 1.2;
// Keeps points on the horizon line of a projective map finite.
const double MinDenominator = 1e-6;

int roundToInt(double value)
{
	if (!(value == value)) {
		return 0;
	}
	const double rounded = value > 0 ? std::floor(value + 0.5) : std::ceil(value - 0.5);
	if (rounded >= static_cast<double>(INT_MAX)) {
		return INT_MAX;
	}
	if (rounded <= static_cast<double>(INT_MIN)) {
		return INT_MIN;
	}
	return static_cast<int>(rounded);
}

int clampInt(int value, int low, int high)
{
	return value < low ? low : (value > high ? high : value);
}

void checkGreyPair(const CZeltImage* image, const CZeltImage* reference)
{
	ZOBJ_ASSERT(image != nullptr && reference != nullptr);
	ZOBJ_ASSERT(image->BitsPerPixel == 8 && reference->BitsPerPixel == 8);
	ZOBJ_ASSERT(image->ImageWidth == reference->ImageWidth && image->ImageHeight == reference->ImageHeight);
	ZOBJ_ASSERT(image->ImageWidth > 0 && image->ImageHeight > 0 && image->Image != nullptr &&
				reference->Image != nullptr);
}

const unsigned char* imageRow(const CZeltImage& image, int y)
{
	return static_cast<const unsigned char*>(image.Image) + static_cast<std::ptrdiff_t>(y) * image.ImageByteWidth;
}

// The projective map of (0, 0), (w, 0), (0, h), (w, h) onto the four points, with its last element 1.
// False when three of the points lie on one line (no such map).
bool mapRectangleOnto(double w, double h, const double (*to)[2], Image_PAVO4::TMatrix3x3& matrix)
{
	// The unit square onto the points (corners in the order 0, 1, 3, 2 walk the outline).
	const double x0 = to[0][0], y0 = to[0][1], x1 = to[1][0], y1 = to[1][1];
	const double x2 = to[3][0], y2 = to[3][1], x3 = to[2][0], y3 = to[2][1];
	const double sx = x0 - x1 + x2 - x3;
	const double sy = y0 - y1 + y2 - y3;
	double a, b, c, d, e, f, g, hh;
	if (sx == 0 && sy == 0) {
		a = x1 - x0;
		b = x2 - x1;
		c = x0;
		d = y1 - y0;
		e = y2 - y1;
		f = y0;
		g = 0;
		hh = 0;
	} else {
		const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
		const double det = dx1 * dy2 - dx2 * dy1;
		if (std::fabs(det) < 1e-12) {
			return false;
		}
		g = (sx * dy2 - dx2 * sy) / det;
		hh = (dx1 * sy - sx * dy1) / det;
		a = x1 - x0 + g * x1;
		b = x3 - x0 + hh * x3;
		c = x0;
		d = y1 - y0 + g * y1;
		e = y3 - y0 + hh * y3;
		f = y0;
	}
	// From the rectangle to the unit square first.
	matrix.M[0][0] = a / w;
	matrix.M[0][1] = b / h;
	matrix.M[0][2] = c;
	matrix.M[1][0] = d / w;
	matrix.M[1][1] = e / h;
	matrix.M[1][2] = f;
	matrix.M[2][0] = g / w;
	matrix.M[2][1] = hh / h;
	matrix.M[2][2] = 1;
	return !Image_PAVO4::IsSingularMatrix3x3(matrix);
}

bool validateMotionEstimate(const CZeltImage& image, const ZObj::CPoint* targets, const CMotionTransformation& result)
{
	for (int i = 0; i < result.errors.Size(); i++) {
		if (result.errors[i] > ErrorLimit) {
			return false;
		}
	}
	for (int k = 0; k < 4; k++) {
		const long long x = static_cast<long long>(targets[k].x) + result.originX;
		const long long y = static_cast<long long>(targets[k].y) + result.originY;
		if (x < 0 || y < 0 || x >= image.ImageWidth || y >= image.ImageHeight) {
			return false;
		}
	}
	return true;
}

} // namespace

void CMotionTransformation::Reset()
{
	dx = 0;
	dy = 0;
	originX = 0;
	originY = 0;
	errors.DeleteAll();
	// The identity: a failed estimate must leave the caller's geometry where it was.
	std::memset(&transformation.Matrix, 0, sizeof(transformation.Matrix));
	for (int i = 0; i < 3; i++) {
		transformation.Matrix.M[i][i] = 1;
	}
}

ZObj::CPoint CMotionTransformation::TransformPoint(const ZObj::CPoint& point) const
{
	const double(*m)[3] = transformation.Matrix.M;
	const double x = static_cast<double>(point.x) - originX;
	const double y = static_cast<double>(point.y) - originY;
	double w = m[2][0] * x + m[2][1] * y + m[2][2];
	if (std::fabs(w) < MinDenominator) {
		w = w > 0 ? MinDenominator : -MinDenominator;
	}
	const double X = (m[0][0] * x + m[0][1] * y + m[0][2]) / w;
	const double Y = (m[1][0] * x + m[1][1] * y + m[1][2]) / w;
	return ZObj::CPoint(roundToInt(static_cast<double>(roundToInt(X)) + originX),
						roundToInt(static_cast<double>(roundToInt(Y)) + originY));
}

ZObj::CPoint PictureToSensor(const ZObj::CPoint& point, int orientation, int width, int height)
{
	switch (orientation) {
	case 0:
		return point;
	case 1:
		return ZObj::CPoint(point.y, height - 1 - point.x);
	case 2:
		return ZObj::CPoint(width - 1 - point.x, height - 1 - point.y);
	case 3:
		return ZObj::CPoint(width - 1 - point.y, point.x);
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of orientation", 0);
	}
}

ZObj::CPoint SensorToPicture(const ZObj::CPoint& point, int orientation, int width, int height)
{
	switch (orientation) {
	case 0:
		return point;
	case 1:
		return ZObj::CPoint(height - 1 - point.y, point.x);
	case 2:
		return ZObj::CPoint(width - 1 - point.x, height - 1 - point.y);
	case 3:
		return ZObj::CPoint(point.y, width - 1 - point.x);
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of orientation", 0);
	}
}

ZObj::CPoint CMotionTransformation::TransformOrientedPoint(const ZObj::CPoint& point, int orientation, int width,
														   int height) const
{
	const ZObj::CPoint sensor = PictureToSensor(point, orientation, width, height);
	return SensorToPicture(TransformPoint(sensor), orientation, width, height);
}

void ComputeProjectionProfile(const CZeltImage& image, const ZObj::CRect& rect, bool rows, ZObj::CArray<int>& profile)
{
	const int width = image.ImageWidth;
	const int height = image.ImageHeight;
	ZOBJ_ASSERT(width > 0 && height > 0 && !rect.IsEmpty());
	const long long rectWidth = static_cast<long long>(rect.right) - rect.left;
	const long long rectHeight = static_cast<long long>(rect.bottom) - rect.top;
	// Columns left of the image read column 0, columns right of it the last one: count them once per row.
	const int insideLeft = clampInt(rect.left, 0, width);
	const int insideRight = clampInt(rect.right, 0, width);
	const long long leftCount = std::max(0LL, std::min<long long>(rect.right, 0) - rect.left);
	const long long rightCount = std::max(0LL, static_cast<long long>(rect.right) - std::max(rect.left, width));
	if (rows) {
		profile.SetSize(static_cast<int>(rectHeight));
		for (long long i = 0; i < rectHeight; i++) {
			const int y = clampInt(static_cast<int>(rect.top + i), 0, height - 1);
			const unsigned char* row = imageRow(image, y);
			long long sum = leftCount * row[0] + rightCount * row[width - 1];
			for (int x = insideLeft; x < insideRight; x++) {
				sum += row[x];
			}
			profile[static_cast<int>(i)] = static_cast<int>(sum / rectWidth);
		}
		return;
	}
	ZObj::CArray<long long> sums;
	sums.SetSize(static_cast<int>(rectWidth));
	std::fill(sums.begin(), sums.end(), 0LL);
	// Rows outside the image repeat the edge rows: each image row is read once with its repeat count.
	const int firstRow = clampInt(rect.top, 0, height - 1);
	const int lastRow = clampInt(rect.bottom - 1, 0, height - 1);
	for (int y = firstRow; y <= lastRow; y++) {
		long long weight = 1;
		if (height == 1) {
			weight = rectHeight;
		} else if (y == 0) {
			weight = std::min<long long>(rect.bottom, 1) - rect.top;
		} else if (y == height - 1) {
			weight = static_cast<long long>(rect.bottom) - std::max(rect.top, height - 1);
		}
		const unsigned char* row = imageRow(image, y);
		long long* target = sums.GetPtr();
		for (long long i = 0; i < leftCount; i++) {
			target[i] += weight * row[0];
		}
		target += leftCount;
		if (weight == 1) {
			// The hot loop: fixed stride, no branches.
			for (int x = insideLeft; x < insideRight; x++) {
				target[x - insideLeft] += row[x];
			}
		} else {
			for (int x = insideLeft; x < insideRight; x++) {
				target[x - insideLeft] += weight * row[x];
			}
		}
		target += insideRight - insideLeft;
		for (long long i = 0; i < rightCount; i++) {
			target[i] += weight * row[width - 1];
		}
	}
	profile.SetSize(static_cast<int>(rectWidth));
	for (int i = 0; i < profile.Size(); i++) {
		profile[i] = static_cast<int>(sums[i] / rectHeight);
	}
}

int FindBestProfileShift(const ZObj::CArray<int>& current, const ZObj::CArray<int>& reference, int maxShift,
						 ZObj::CArray<double>& errors)
{
	const int lenA = current.Size();
	const int lenB = reference.Size();
	ZOBJ_ASSERT(lenA > 0 && maxShift >= 0);
	const int* a = current.GetPtr();
	const int* b = reference.GetPtr();
	long long bestError = LLONG_MAX;
	int best = -maxShift;
	for (int s = -maxShift; s <= maxShift; s++) {
		// Indices s + j inside A run over j in [jFrom, jTo); outside it A's end values repeat.
		const int jFrom = std::min(lenB, std::max(0, -s));
		const int jTo = std::max(jFrom, std::min(lenB, lenA - s));
		long long error = 0;
		for (int j = 0; j < jFrom; j++) {
			const long long d = a[0] - b[j];
			error += d * d;
		}
		for (int j = jFrom; j < jTo; j++) {
			const long long d = a[s + j] - b[j];
			error += d * d;
		}
		for (int j = jTo; j < lenB; j++) {
			const long long d = a[lenA - 1] - b[j];
			error += d * d;
		}
		if (maxShift > 0) {
			// Favours small shifts: a tenth of the error at the largest shift, growing linearly. The error is
			// below 2^47 (profiles of bytes, at most 2^31 entries), so the product fits.
			const long long magnitude = s < 0 ? -static_cast<long long>(s) : s;
			error += error * magnitude / maxShift / 10;
		}
		// Equal errors: the later shift wins.
		if (error <= bestError) {
			bestError = error;
			best = s;
		}
	}
	errors.Add(std::sqrt(static_cast<double>(bestError)) / lenA);
	return best;
}

bool MeasureAxisShift(const CZeltImage& image, const CZeltImage& reference, const ZObj::CRect& rect, bool vertical,
					  int crossShift, int& shift, ZObj::CArray<double>& errors)
{
	// 1. Widen along the measured axis; the far edge never before the near one.
	long long left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
	if (vertical) {
		top -= WindowMargin;
		bottom = std::max(top, bottom + WindowMargin);
	} else {
		left -= WindowMargin;
		right = std::max(left, right + WindowMargin);
	}
	// 2. On the image.
	left = std::max(0LL, left);
	top = std::max(0LL, top);
	right = std::min<long long>(image.ImageWidth, right);
	bottom = std::min<long long>(image.ImageHeight, bottom);
	// 3. Enough to measure.
	if (std::min(right - left, bottom - top) < MinimumWindowSide) {
		return false;
	}
	// 4. The current window moved across the axis.
	const ZObj::CRect referenceWindow(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
									  static_cast<int>(bottom));
	ZObj::CRect currentWindow = referenceWindow;
	// The move is kept within what the clamped profiles can read.
	const int cross = clampInt(crossShift, -(1 << 28), 1 << 28);
	if (vertical) {
		currentWindow.OffsetRect(cross, 0);
	} else {
		currentWindow.OffsetRect(0, cross);
	}
	// 5. Profiles along the axis.
	ZObj::CArray<int> currentProfile;
	ZObj::CArray<int> referenceProfile;
	ComputeProjectionProfile(image, currentWindow, vertical, currentProfile);
	ComputeProjectionProfile(reference, referenceWindow, vertical, referenceProfile);
	// 6. The best shift.
	shift = FindBestProfileShift(currentProfile, referenceProfile, WholeFrameSearchRange, errors);
	return true;
}

void MeasureLocalShift(const CZeltImage& image, const CZeltImage& reference, const ZObj::CRect& currentRect,
					   const ZObj::CRect& referenceRect, int maxShift, ZObj::CArray<double>& errors, int& sx, int& sy)
{
	ZObj::CArray<int> currentProfile;
	ZObj::CArray<int> referenceProfile;
	ComputeProjectionProfile(image, currentRect, false, currentProfile);
	ComputeProjectionProfile(reference, referenceRect, false, referenceProfile);
	sx = FindBestProfileShift(currentProfile, referenceProfile, maxShift, errors);
	ComputeProjectionProfile(image, currentRect, true, currentProfile);
	ComputeProjectionProfile(reference, referenceRect, true, referenceProfile);
	sy = FindBestProfileShift(currentProfile, referenceProfile, maxShift, errors);
}

int GetQuadranglesBoundsAndOrientation(const TPavoQuadrangleList& list, ZObj::CRect& bounds)
{
	bounds.SetRect(INT_MAX, INT_MAX, 0, 0);
	int horizontal = 0;
	for (int i = 0; i < list.Count; i++) {
		const TPavoPoint* points = list.Quadrangles[i].Points;
		int minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
		for (int k = 1; k < 4; k++) {
			minX = std::min(minX, points[k].X);
			maxX = std::max(maxX, points[k].X);
			minY = std::min(minY, points[k].Y);
			maxY = std::max(maxY, points[k].Y);
		}
		bounds.left = std::min(bounds.left, minX);
		bounds.top = std::min(bounds.top, minY);
		bounds.right = std::max(bounds.right, maxX);
		bounds.bottom = std::max(bounds.bottom, maxY);
		if (static_cast<long long>(maxY) - minY < static_cast<long long>(maxX) - minX) {
			horizontal++;
		}
	}
	return 2LL * horizontal > list.Count ? 1 : 2;
}

bool EstimateMotion(const CZeltImage* image, const CZeltImage* reference, CMotionTransformation& result,
					const TPavoQuadrangleList& list)
{
	// 1-2. A reset record; nothing to measure without quadrangles.
	result.Reset();
	if (list.Count == 0) {
		return true;
	}
	// 3. Two grey images of one size.
	checkGreyPair(image, reference);
	ZOBJ_ASSERT(list.Count > 0 && list.Quadrangles != nullptr);
	// 4. The area the quadrangles cover.
	ZObj::CRect bounds;
	const int orientation = GetQuadranglesBoundsAndOrientation(list, bounds);
	// 5. The whole-frame shift over it; text lines move most reliably across their length first.
	const bool verticalFirst = orientation == 1;
	int first = 0;
	int second = 0;
	if (!MeasureAxisShift(*image, *reference, bounds, verticalFirst, 0, first, result.errors) ||
		!MeasureAxisShift(*image, *reference, bounds, !verticalFirst, first, second, result.errors)) {
		return false;
	}
	result.dx = verticalFirst ? second : first;
	result.dy = verticalFirst ? first : second;
	// 6. The covered area on the image and its centre.
	ZObj::CRect area;
	area.IntersectRect(bounds, ZObj::CRect(0, 0, image->ImageWidth, image->ImageHeight));
	const int L = area.left, T = area.top, R = area.right, B = area.bottom;
	const int cx = (L + R) / 2;
	const int cy = (T + B) / 2;
	// 7. The quarters.
	const ZObj::CRect quarters[4] = {ZObj::CRect(L, T, cx, cy), ZObj::CRect(cx, T, R, cy), ZObj::CRect(L, cy, cx, B),
									 ZObj::CRect(cx, cy, R, B)};
	// 8. The origin: the top-left quarter's centre, moved.
	result.originX = (L + cx) / 2 + result.dx;
	result.originY = (T + cy) / 2 + result.dy;
	const int spanX = (cx + R) / 2 - (L + cx) / 2;
	const int spanY = (cy + B) / 2 - (T + cy) / 2;
	// 9. Each quarter's residual shift and its destination relative to the origin.
	ZObj::CPoint targets[4];
	double to[4][2];
	for (int k = 0; k < 4; k++) {
		ZObj::CRect moved = quarters[k];
		moved.OffsetRect(result.dx, result.dy);
		int rx = 0;
		int ry = 0;
		MeasureLocalShift(*image, *reference, moved, quarters[k], LocalSearchRange, result.errors, rx, ry);
		targets[k] = ZObj::CPoint((moved.left + moved.right) / 2 + result.dx + rx - result.originX,
								  (moved.top + moved.bottom) / 2 + result.dy + ry - result.originY);
		to[k][0] = targets[k].x;
		to[k][1] = targets[k].y;
	}
	// 10. The map of the quarter centres onto their destinations.
	if (spanX <= 0 || spanY <= 0 || !mapRectangleOnto(spanX, spanY, to, result.transformation.Matrix)) {
		// Three destinations on a line: no perspective fits, so the area moves by the whole-frame shift
		// alone and the estimate is not trusted.
		result.originX = 0;
		result.originY = 0;
		std::memset(&result.transformation.Matrix, 0, sizeof(result.transformation.Matrix));
		Image_PAVO4::TMatrix3x3& matrix = result.transformation.Matrix;
		matrix.M[0][0] = matrix.M[1][1] = matrix.M[2][2] = 1;
		matrix.M[0][2] = result.dx;
		matrix.M[1][2] = result.dy;
		return false;
	}
	// 11. The verdict.
	return validateMotionEstimate(*image, targets, result);
}

// The state behind a caller's context handle. Its arrays grow only while the session's manager is current,
// so everything in it lives until FreeContext.
class CMotionCorrectionContext {
public:
	// The reference frame's luma plane and the last current frame's, kept as compact copies; a re-base
	// swaps their roles.
	ZObj::CArray<unsigned char> Images[2];
	int ReferenceIndex = 0;
	int Width = 0;
	int Height = 0;
	// The areas' quadrangles as the caller's picture held them when they were stored.
	ZObj::CArray<TPavoQuadrangle> StoredQuadrangles;
	// The same quadrangles in sensor coordinates.
	ZObj::CArray<TPavoQuadrangle> SensorQuadrangles;

	bool IsEmpty() const { return StoredQuadrangles.IsEmpty(); }
	ZObj::CArray<unsigned char>& ReferenceImage() { return Images[ReferenceIndex]; }
	ZObj::CArray<unsigned char>& CurrentImage() { return Images[1 - ReferenceIndex]; }
};

namespace {

int quadranglesOf(const TPavoTextAreasOnPhoto& areas)
{
	long long count = 0;
	for (int i = 0; i < areas.Count; i++) {
		const TPavoTextAreaOnPhoto* area = areas.Areas[i];
		ZOBJ_ASSERT(area != nullptr && area->SegmentCount >= 0 &&
					(area->SegmentCount == 0 || area->Segments != nullptr));
		count += 1 + area->SegmentCount;
	}
	ZOBJ_ASSERT(count <= INT_MAX / static_cast<int>(sizeof(TPavoQuadrangle)));
	return static_cast<int>(count);
}

// The outline of a segment: its corners top-left, top-right, bottom-right, bottom-left.
const int SegmentOutline[4] = {0, 1, 3, 2};

// The areas' quadrangles in storage order: each area's own, then each segment's outline.
void collectQuadrangles(const TPavoTextAreasOnPhoto& areas, TPavoQuadrangle* quadrangles)
{
	int n = 0;
	for (int i = 0; i < areas.Count; i++) {
		const TPavoTextAreaOnPhoto* area = areas.Areas[i];
		std::copy(area->Quadrangle, area->Quadrangle + 4, quadrangles[n++].Points);
		for (int j = 0; j < area->SegmentCount; j++) {
			for (int k = 0; k < 4; k++) {
				quadrangles[n].Points[k] = area->Segments[j].Quadrangle[SegmentOutline[k]];
			}
			n++;
		}
	}
}

void restoreQuadrangles(const TPavoQuadrangle* quadrangles, TPavoTextAreasOnPhoto& areas)
{
	int n = 0;
	for (int i = 0; i < areas.Count; i++) {
		TPavoTextAreaOnPhoto* area = areas.Areas[i];
		std::copy(quadrangles[n].Points, quadrangles[n].Points + 4, area->Quadrangle);
		n++;
		for (int j = 0; j < area->SegmentCount; j++) {
			for (int k = 0; k < 4; k++) {
				area->Segments[j].Quadrangle[SegmentOutline[k]] = quadrangles[n].Points[k];
			}
			n++;
		}
	}
}

void toSensor(TPavoQuadrangle* quadrangles, int count, int orientation, int width, int height)
{
	for (int i = 0; i < count; i++) {
		for (TPavoPoint& point : quadrangles[i].Points) {
			const ZObj::CPoint sensor = PictureToSensor(ZObj::CPoint(point.X, point.Y), orientation, width, height);
			point = TPavoPoint{sensor.x, sensor.y};
		}
	}
}

TPavoPoint moved(const CMotionTransformation& t, const TPavoPoint& point, int orientation, int width, int height)
{
	const ZObj::CPoint result = t.TransformOrientedPoint(ZObj::CPoint(point.X, point.Y), orientation, width, height);
	return TPavoPoint{result.x, result.y};
}

double sideLength(const TPavoPoint& a, const TPavoPoint& b)
{
	return std::hypot(static_cast<double>(a.X) - b.X, static_cast<double>(a.Y) - b.Y);
}

void correctArea(const CMotionTransformation& t, TPavoTextAreaOnPhoto& area, int orientation, int width, int height)
{
	for (TPavoPoint& point : area.Quadrangle) {
		point = moved(t, point, orientation, width, height);
	}
	for (int j = 0; j < area.SegmentCount; j++) {
		TPavoTranslationSegment& segment = area.Segments[j];
		const double oldSides = sideLength(segment.Quadrangle[0], segment.Quadrangle[2]) +
								sideLength(segment.Quadrangle[1], segment.Quadrangle[3]);
		for (TPavoPoint& point : segment.Quadrangle) {
			point = moved(t, point, orientation, width, height);
		}
		segment.BaselineStart = moved(t, segment.BaselineStart, orientation, width, height);
		segment.BaselineEnd = moved(t, segment.BaselineEnd, orientation, width, height);
		const double newSides = sideLength(segment.Quadrangle[0], segment.Quadrangle[2]) +
								sideLength(segment.Quadrangle[1], segment.Quadrangle[3]);
		// A segment without height sides has no scale to follow: its letter height stays.
		if (oldSides > 0) {
			segment.SmallLetterHeight = roundToInt(segment.SmallLetterHeight * newSides / oldSides);
		}
	}
}

void checkFrame(const CNV21Image* frame)
{
	ZOBJ_ASSERT(frame != nullptr && frame->Data != nullptr && frame->Width > 0 && frame->Height > 0);
	ZOBJ_ASSERT(frame->Rotation >= 0 && frame->Rotation < 4);
}

CZeltImage compactRecord(const ZObj::CArray<unsigned char>& pixels, int width, int height)
{
	CZeltImage record{};
	record.ImageWidth = width;
	record.ImageHeight = height;
	record.ImageByteWidth = width;
	record.BitsPerPixel = 8;
	record.Image = const_cast<unsigned char*>(pixels.GetPtr());
	return record;
}

void copyLuma(const CNV21Image& frame, ZObj::CArray<unsigned char>& pixels)
{
	const long long size = static_cast<long long>(frame.Width) * frame.Height;
	ZOBJ_ASSERT(size <= INT_MAX);
	pixels.SetSize(static_cast<int>(size));
	std::memcpy(pixels.GetPtr(), frame.Data, static_cast<size_t>(size));
}

} // namespace

void CMotionEstimationManager::FastMotionEstimation(const CZeltImage* image, const CZeltImage* reference, int& dx,
													int& dy)
{
	checkGreyPair(image, reference);
	const ZObj::CRect whole(0, 0, image->ImageWidth, image->ImageHeight);
	ZObj::CArray<double> errors;
	if (!MeasureAxisShift(*image, *reference, whole, true, 0, dy, errors) ||
		!MeasureAxisShift(*image, *reference, whole, false, dy, dx, errors)) {
		dx = MotionNotMeasured;
		dy = MotionNotMeasured;
	}
}

void CMotionEstimationManager::FastMotionEstimationNv21(const CNV21Image* frame, const CNV21Image* reference, int& dx,
														int& dy)
{
	ZOBJ_ASSERT(frame != nullptr && reference != nullptr);
	ZOBJ_ASSERT(frame->Width == reference->Width && frame->Height == reference->Height);
	checkFrame(frame);
	checkFrame(reference);
	const CZeltImage image = Image_PAVO4::GetLumaPlaneRecord(*frame);
	const CZeltImage referenceImage = Image_PAVO4::GetLumaPlaneRecord(*reference);
	FastMotionEstimation(&image, &referenceImage, dx, dy);
}

bool CMotionEstimationManager::MotionCorrection(const CZeltImage* image, const CZeltImage* reference,
												TPavoQuadrangleList* list)
{
	ZOBJ_ASSERT(image != nullptr && reference != nullptr && list != nullptr);
	if (list->Count == 0) {
		return true;
	}
	CMotionTransformation t;
	const bool trusted = EstimateMotion(image, reference, t, *list);
	for (int i = 0; i < list->Count; i++) {
		for (TPavoPoint& point : list->Quadrangles[i].Points) {
			const ZObj::CPoint result = t.TransformPoint(ZObj::CPoint(point.X, point.Y));
			point = TPavoPoint{result.x, result.y};
		}
	}
	return trusted;
}

bool CMotionEstimationManager::MotionCorrectionNv21(const CNV21Image* frame, const CNV21Image* reference,
													TPavoTextAreasOnPhoto* areas)
{
	ZOBJ_ASSERT(frame != nullptr && reference != nullptr && areas != nullptr);
	if (areas->Count == 0) {
		return true;
	}
	ZOBJ_ASSERT(areas->Count > 0 && areas->Areas != nullptr);
	checkFrame(frame);
	checkFrame(reference);
	// The estimate's many small arrays come from one heap dropped at the end of the call.
	CFastHeapManager heap(FastHeapPageSize, ZObj::CurrentManager());
	ZObj::CMemoryManagerSwitcher switcher(&heap);
	const int orientation = frame->Rotation;
	const int width = frame->Width;
	const int height = frame->Height;
	const CZeltImage image = Image_PAVO4::GetLumaPlaneRecord(*frame);
	const CZeltImage referenceImage = Image_PAVO4::GetLumaPlaneRecord(*reference);

	ZObj::CArray<TPavoQuadrangle> quadrangles;
	quadrangles.SetSize(quadranglesOf(*areas));
	collectQuadrangles(*areas, quadrangles.GetPtr());
	toSensor(quadrangles.GetPtr(), quadrangles.Size(), orientation, width, height);
	const TPavoQuadrangleList list = {quadrangles.Size(), quadrangles.GetPtr()};
	CMotionTransformation t;
	const bool trusted = EstimateMotion(&image, &referenceImage, t, list);
	for (int i = 0; i < areas->Count; i++) {
		correctArea(t, *areas->Areas[i], orientation, width, height);
	}
	return trusted;
}

bool CMotionEstimationManager::MotionCorrectionWithContextNv21(const CNV21Image* frame, const CNV21Image* reference,
															   TPavoTextAreasOnPhoto* areas,
															   CMotionCorrectionContext** handle)
{
	// 1. Nothing to correct: the context is not even made.
	ZOBJ_ASSERT(handle != nullptr && frame != nullptr && areas != nullptr);
	if (areas->Count == 0) {
		return true;
	}
	ZOBJ_ASSERT(areas->Count > 0 && areas->Areas != nullptr);
	checkFrame(frame);
	if (reference != nullptr) {
		checkFrame(reference);
		ZOBJ_ASSERT(reference->Width == frame->Width && reference->Height == frame->Height);
	}
	// 2. The context, from the manager current now (the session's).
	if (*handle == nullptr) {
		ZOBJ_ASSERT(reference != nullptr);
		*handle = new (ZObj::doAlloc(sizeof(CMotionCorrectionContext))) CMotionCorrectionContext;
	}
	CMotionCorrectionContext& context = **handle;
	// 3. The frame's geometry.
	const int orientation = frame->Rotation;
	const int width = frame->Width;
	const int height = frame->Height;
	const int count = quadranglesOf(*areas);
	if (!context.IsEmpty()) {
		// 4. Back to the stored geometry (checked before anything is written).
		ZOBJ_ASSERT(count == context.StoredQuadrangles.Size());
		restoreQuadrangles(context.StoredQuadrangles.GetPtr(), *areas);
	} else {
		// 5. Store what the caller gives.
		context.StoredQuadrangles.SetSize(count);
		collectQuadrangles(*areas, context.StoredQuadrangles.GetPtr());
	}
	context.SensorQuadrangles.SetSize(count);
	std::copy(context.StoredQuadrangles.begin(), context.StoredQuadrangles.end(), context.SensorQuadrangles.begin());
	toSensor(context.SensorQuadrangles.GetPtr(), count, orientation, width, height);
	// 6. The frames: a given reference replaces the kept one; the current frame is kept for a re-base.
	if (reference != nullptr) {
		copyLuma(*reference, context.ReferenceImage());
		context.Width = width;
		context.Height = height;
	}
	ZOBJ_ASSERT(context.Width == width && context.Height == height && !context.ReferenceImage().IsEmpty());
	copyLuma(*frame, context.CurrentImage());
	const CZeltImage image = Image_PAVO4::GetLumaPlaneRecord(*frame);
	const CZeltImage referenceImage = compactRecord(context.ReferenceImage(), width, height);
	// 7-8. Estimate and move the stored geometry; the estimate's arrays live for this call only.
	CFastHeapManager heap(FastHeapPageSize, ZObj::CurrentManager());
	ZObj::CMemoryManagerSwitcher switcher(&heap);
	const TPavoQuadrangleList list = {count, context.SensorQuadrangles.GetPtr()};
	CMotionTransformation t;
	const bool trusted = EstimateMotion(&image, &referenceImage, t, list);
	for (int i = 0; i < areas->Count; i++) {
		correctArea(t, *areas->Areas[i], orientation, width, height);
	}
	return trusted;
}

void CMotionEstimationManager::SetCurrentImageAsNewReference(CMotionCorrectionContext* context)
{
	ZOBJ_ASSERT(context != nullptr);
	if (!context->CurrentImage().IsEmpty()) {
		context->ReferenceIndex = 1 - context->ReferenceIndex;
		context->CurrentImage().DeleteAll();
	}
	context->StoredQuadrangles.DeleteAll();
	context->SensorQuadrangles.DeleteAll();
}

void CMotionEstimationManager::FreeContext(CMotionCorrectionContext* context)
{
	if (context == nullptr) {
		return;
	}
	context->~CMotionCorrectionContext();
	ZObj::doFree(context);
}

} // namespace PAVO4
