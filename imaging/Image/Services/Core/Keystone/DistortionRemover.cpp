#include "DistortionRemover.h"

#include <Image/Libraries/Toolset/Quadrangle.h>
#include <Image/Libraries/Toolset/SideRatioFinder.h>
#include <Image/ProjectiveTransformation.h>
#include <Image/Services/Core/Converters/ProjectiveTransformationCoordinatesConverter.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Image {

using Math::CMatrix3x3;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CSize;
using ZObj::int64;

namespace {

int roundAway(double value)
{
	return static_cast<int>(value > 0 ? value + 0.5 : value - 0.5);
}

// A side rounded to whole pixels, then at most the source's side and at least 1; huge, infinite and
// undefined values are limited before they become integers.
int limitedSide(double side, int limit)
{
	if (!(side < limit)) {
		return std::max(1, limit);
	}
	return std::max(1, std::min(roundAway(side), limit));
}

} // namespace

CRemovePerspectiveDistortion::CRemovePerspectiveDistortion()
	: aspectRatio(0), hasTargetSize(false), focalLength(0), background(CImageColor::Black()), cropToQuadrangle(true)
{
	std::memset(matrix.m, 0, sizeof(matrix.m));
	matrix.m[0][0] = matrix.m[1][1] = matrix.m[2][2] = 1;
}

bool CRemovePerspectiveDistortion::IsConvex() const
{
	// The test takes the corners in reading order.
	return IsConvexQuadrangle(corners[0], corners[1], corners[3], corners[2]);
}

void CRemovePerspectiveDistortion::SetAspectRatio(double ratio)
{
	if (!(ratio == 0 || ratio >= 1)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"aspect ratio below 1", 0);
	}
	aspectRatio = ratio;
}

void CRemovePerspectiveDistortion::SetFocalLength(double value)
{
	if (!(value >= 0 || value == -1)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"invalid focal length", 0);
	}
	focalLength = value;
}

void CRemovePerspectiveDistortion::SetBackgroundColor(unsigned char red, unsigned char green, unsigned char blue)
{
	background = CImageColor::FromRGB(red, green, blue);
}

void CRemovePerspectiveDistortion::SetTargetSize(int width, int height)
{
	if (width < 0 || height < 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"negative result size", 0);
	}
	if (width == 0 && height == 0) {
		return;
	}
	targetSize = CSize(width, height);
	hasTargetSize = true;
}

double CRemovePerspectiveDistortion::EstimateAspectRatio(const CPoint* q, const CSize& imageSize, double focal)
{
	CAspectRatioParams params;
	params.Quadrangle = CreateQuadrangle(q, 4, false);
	params.ImageWidth = imageSize.cx;
	params.ImageHeight = imageSize.cy;
	params.FocalLength = focal;
	const double ratio = CAspectRatioFinder().Find(params).Ratio;
	// A quadrangle that collapses gives no ratio: keep it square rather than size the result from NaN.
	return ratio > 0 && std::isfinite(ratio) ? ratio : 1;
}

CSize CRemovePerspectiveDistortion::resultSize(const CSize& sourceSize) const
{
	if (hasTargetSize) {
		return targetSize;
	}
	const double estimate = EstimateAspectRatio(corners, sourceSize, focalLength);
	const double ratio = aspectRatio >= 1 ? (estimate >= 1 ? aspectRatio : 1 / aspectRatio) : estimate;
	// Twice the area: the exact sum of the fan's cross products from corner 0.
	// Sides reach 33 bits for corners anywhere in the 32-bit range, so their products need more than 64.
	__int128 twiceArea = 0;
	for (int i = 1; i < 3; i++) {
		const int64 ax = static_cast<int64>(corners[i].x) - corners[0].x;
		const int64 ay = static_cast<int64>(corners[i].y) - corners[0].y;
		const int64 bx = static_cast<int64>(corners[i + 1].x) - corners[0].x;
		const int64 by = static_cast<int64>(corners[i + 1].y) - corners[0].y;
		twiceArea += static_cast<__int128>(ax) * by - static_cast<__int128>(ay) * bx;
	}
	const double area = std::fabs(static_cast<double>(twiceArea)) / 2;
	const double side = std::sqrt(area * ratio);
	const int width = limitedSide(side, sourceSize.cx);
	const int height = limitedSide(side / ratio, sourceSize.cy);
	return CSize(width, height);
}

CMatrix3x3 CRemovePerspectiveDistortion::SquareToQuadrangle(const CPoint* q)
{
	const double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y;
	const double x2 = q[2].x, y2 = q[2].y, x3 = q[3].x, y3 = q[3].y;
	const int64 sx = static_cast<int64>(q[0].x) - q[1].x + q[2].x - q[3].x;
	const int64 sy = static_cast<int64>(q[0].y) - q[1].y + q[2].y - q[3].y;
	CMatrix3x3 m;
	if (sx == 0 && sy == 0) {
		const double values[3][3] = {{x1 - x0, x2 - x1, x0}, {y1 - y0, y2 - y1, y0}, {0, 0, 1}};
		std::memcpy(m.m, values, sizeof(m.m));
		return m;
	}
	const double dx1 = x1 - x2;
	const double dx2 = x3 - x2;
	const double dy1 = y1 - y2;
	const double dy2 = y3 - y2;
	const double den = dy2 * dx1 - dx2 * dy1;
	if (den == 0) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"degenerate quadrangle", 0);
	}
	const double g = (dy2 * sx - dx2 * sy) / den;
	const double h = (dx1 * sy - dy1 * sx) / den;
	const double values[3][3] = {
		{x1 - x0 + g * x1, x3 - x0 + h * x3, x0}, {y1 - y0 + g * y1, y3 - y0 + h * y3, y0}, {g, h, 1}};
	std::memcpy(m.m, values, sizeof(m.m));
	return m;
}

CMatrix3x3 CRemovePerspectiveDistortion::projectiveMatrix(const CPoint* quadrangle, const CSize& size) const
{
	CMatrix3x3 m = SquareToQuadrangle(quadrangle);
	if (size.cx < 1 || size.cy < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"empty result size", 0);
	}
	for (int row = 0; row < 3; row++) {
		m.m[row][0] /= size.cx;
		m.m[row][1] /= size.cy;
	}
	return Math::Invert3x3(m);
}

CSize CRemovePerspectiveDistortion::prepare(const CSize& sourceSize)
{
	const CSize size = resultSize(sourceSize);
	if (cropToQuadrangle) {
		matrix = projectiveMatrix(corners, size);
		return size;
	}
	// The whole source rectified: the bounding box of its image under the quadrangle's matrix, mapped back.
	const CMatrix3x3 quadrangleMatrix = projectiveMatrix(corners, size);
	const CProjectiveTransformationCoordinatesConverter converter(sourceSize, size, quadrangleMatrix);
	ZObj::CRect box(0, 0, sourceSize.cx, sourceSize.cy);
	converter.MapRectForward(box, false);
	CPoint whole[4] = {CPoint(box.left, box.top), CPoint(box.right, box.top), CPoint(box.right, box.bottom),
					   CPoint(box.left, box.bottom)};
	for (CPoint& corner : whole) {
		converter.MapPointBackward(corner, false);
	}
	matrix = projectiveMatrix(whole, size);
	return size;
}

CPtr<IImage> CRemovePerspectiveDistortion::Apply(const IImage* image, ICompoundCoordinatesConverter* converters)
{
	if (image == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"null image", 0);
	}
	const CPtr<IImageInfo> info = image->GetImageInfo();
	const CSize size = prepare(CSize(info->GetWidth(), info->GetHeight()));
	CPtr<IProjectiveTransformationParams> params =
		ZObj::CreateObject<IProjectiveTransformationParams>("Image.ProjectiveTransformationParams");
	params->SetMatrix(&matrix.m[0][0]);
	params->SetResultSize(size);
	params->SetBackground(background);
	return ApplyProjectiveTransformation(image, params, converters);
}

CPtr<ICoordinatesConverter> CRemovePerspectiveDistortion::CreateCoordinatesConverter(const CSize& sourceSize)
{
	if (sourceSize.cx < 1 || sourceSize.cy < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"empty source size", 0);
	}
	const CSize size = prepare(sourceSize);
	return ZObj::CreateObject<ICoordinatesConvertersCreator>("Image.CoordinatesConvertersCreator")
		->CreateProjectiveTransformationConverter(sourceSize, size, &matrix.m[0][0]);
}

namespace {

const ZObj::CClassRegistration<CRemovePerspectiveDistortion> registration("Image.RemovePerspectiveDistortion");

} // namespace

} // namespace Image
