#include "DistortionRemover.h"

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

// The default lens in 35-mm equivalent, where 36 stands for the image's larger side.
const double DefaultFocalLength = 26;
const double FilmSide = 36;

int roundAway(double value)
{
	return static_cast<int>(value > 0 ? value + 0.5 : value - 0.5);
}

struct CVector3 {
	double x;
	double y;
	double z;
};

CVector3 cross(const CVector3& a, const CVector3& b)
{
	return CVector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot(const CVector3& a, const CVector3& b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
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
	for (int i = 0; i < 4; i++) {
		const CPoint& a = corners[i];
		const CPoint& b = corners[(i + 1) % 4];
		const CPoint& c = corners[(i + 2) % 4];
		const int64 e1x = static_cast<int64>(b.x) - a.x;
		const int64 e1y = static_cast<int64>(b.y) - a.y;
		const int64 e2x = static_cast<int64>(c.x) - b.x;
		const int64 e2y = static_cast<int64>(c.y) - b.y;
		if (e1x * e2y - e1y * e2x <= 0) {
			return false;
		}
	}
	return true;
}

void CRemovePerspectiveDistortion::SetAspectRatio(double ratio)
{
	if (!(ratio == 0 || ratio >= 1)) {
		ZObj::GenerateInternalError(0, L"aspect ratio below 1", L"", __FILE__, __LINE__, 0);
	}
	aspectRatio = ratio;
}

void CRemovePerspectiveDistortion::SetFocalLength(double value)
{
	if (!(value >= 0 || value == -1)) {
		ZObj::GenerateInternalError(0, L"invalid focal length", L"", __FILE__, __LINE__, 0);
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
		ZObj::GenerateInternalError(0, L"negative result size", L"", __FILE__, __LINE__, 0);
	}
	if (width == 0 && height == 0) {
		return;
	}
	targetSize = CSize(width, height);
	hasTargetSize = true;
}

double CRemovePerspectiveDistortion::EstimateAspectRatio(const CPoint* q, const CSize& imageSize, double focal)
{
	// The rectangle's corners as seen from a camera whose principal point is the image centre: the
	// vanishing geometry of the two pairs of sides gives the ratio of the real sides.
	const double u0 = imageSize.cx / 2.0;
	const double v0 = imageSize.cy / 2.0;
	auto point = [&](const CPoint& p) { return CVector3{p.x - u0, p.y - v0, 1}; };
	const CVector3 m1 = point(q[0]);
	const CVector3 m2 = point(q[1]);
	const CVector3 m3 = point(q[3]);
	const CVector3 m4 = point(q[2]);
	const double k2 = dot(cross(m1, m4), m3) / dot(cross(m2, m4), m3);
	const double k3 = dot(cross(m1, m4), m2) / dot(cross(m3, m4), m2);
	const CVector3 n2{k2 * m2.x - m1.x, k2 * m2.y - m1.y, k2 * m2.z - m1.z};
	const CVector3 n3{k3 * m3.x - m1.x, k3 * m3.y - m1.y, k3 * m3.z - m1.z};
	double f2 = 0;
	if (focal == -1 || focal > 0) {
		const double f = (focal == -1 ? DefaultFocalLength : focal) / FilmSide * std::max(imageSize.cx, imageSize.cy);
		f2 = f * f;
	} else if (std::fabs(n2.z * n3.z) > 1e-12) {
		f2 = -(n2.x * n3.x + n2.y * n3.y) / (n2.z * n3.z);
	}
	if (!(f2 > 0) || !std::isfinite(f2)) {
		// No usable focal length: the sides as they are seen.
		f2 = 0;
	}
	const double width2 = n2.x * n2.x + n2.y * n2.y + f2 * n2.z * n2.z;
	const double height2 = n3.x * n3.x + n3.y * n3.y + f2 * n3.z * n3.z;
	if (!(width2 > 0) || !(height2 > 0) || !std::isfinite(width2 / height2)) {
		// A degenerate quadrangle: the mean lengths of its opposite sides.
		auto length = [](const CPoint& a, const CPoint& b) { return std::hypot(double(b.x - a.x), double(b.y - a.y)); };
		const double w = length(q[0], q[1]) + length(q[3], q[2]);
		const double h = length(q[0], q[3]) + length(q[1], q[2]);
		return h > 0 && w > 0 ? w / h : 1;
	}
	return std::sqrt(width2 / height2);
}

CSize CRemovePerspectiveDistortion::resultSize(const CSize& sourceSize) const
{
	if (hasTargetSize) {
		return targetSize;
	}
	const double estimate = EstimateAspectRatio(corners, sourceSize, focalLength);
	const double ratio = aspectRatio >= 1 ? (estimate >= 1 ? aspectRatio : 1 / aspectRatio) : estimate;
	// Twice the area: the exact sum of the fan's cross products from corner 0.
	int64 twiceArea = 0;
	for (int i = 1; i < 3; i++) {
		const int64 ax = static_cast<int64>(corners[i].x) - corners[0].x;
		const int64 ay = static_cast<int64>(corners[i].y) - corners[0].y;
		const int64 bx = static_cast<int64>(corners[i + 1].x) - corners[0].x;
		const int64 by = static_cast<int64>(corners[i + 1].y) - corners[0].y;
		twiceArea += ax * by - ay * bx;
	}
	const double area = std::fabs(static_cast<double>(twiceArea)) / 2;
	const double side = std::sqrt(area * ratio);
	const int width = std::max(1, std::min(roundAway(side), sourceSize.cx));
	const int height = std::max(1, std::min(roundAway(side / ratio), sourceSize.cy));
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
		ZObj::GenerateInternalError(0, L"degenerate quadrangle", L"", __FILE__, __LINE__, 0);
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
		ZObj::GenerateInternalError(0, L"empty result size", L"", __FILE__, __LINE__, 0);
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
		ZObj::GenerateInternalError(0, L"null image", L"", __FILE__, __LINE__, 0);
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
		ZObj::GenerateInternalError(0, L"empty source size", L"", __FILE__, __LINE__, 0);
	}
	const CSize size = prepare(sourceSize);
	return ZObj::CreateObject<ICoordinatesConvertersCreator>("Image.CoordinatesConvertersCreator")
		->CreateProjectiveTransformationConverter(sourceSize, size, &matrix.m[0][0]);
}

namespace {

const ZObj::CClassRegistration<CRemovePerspectiveDistortion> registration("Image.RemovePerspectiveDistortion");

} // namespace

} // namespace Image
