#include "ProjectiveTransformationCoordinatesConverter.h"

#include <Image/Libraries/Toolset/BWImageHelper.h>
#include <Image/ProjectiveTransformation.h>

#include <algorithm>
#include <cstring>

namespace Image {

using Math::CMatrix3x3;
using ZObj::CArchive;
using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

namespace {

const int CurrentVersion = 0;
// Rendered regions carry a resolution like any page image.
const int RegionRasterResolution = 300;

} // namespace

CMatrix3x3 MatrixFromArray(const double* values)
{
	CMatrix3x3 result;
	std::memcpy(result.m, values, sizeof(result.m));
	return result;
}

CProjectiveTransformationCoordinatesConverter::CProjectiveTransformationCoordinatesConverter()
{
	std::memset(matrix.m, 0, sizeof(matrix.m));
	std::memset(inverseMatrix.m, 0, sizeof(inverseMatrix.m));
}

CProjectiveTransformationCoordinatesConverter::CProjectiveTransformationCoordinatesConverter(const CSize& sourceSize,
																							 const CSize& targetSize,
																							 const CMatrix3x3& matrix)
	: sourceSize(sourceSize), targetSize(targetSize), matrix(matrix)
{
	if (Math::IsSingular3x3(matrix)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"singular projective matrix", 0);
	}
	inverseMatrix = Math::Invert3x3(matrix);
}

CFPoint CProjectiveTransformationCoordinatesConverter::MapThrough(const CMatrix3x3& matrix, double x, double y)
{
	const double(&m)[3][3] = matrix.m;
	const double r = 1.0 / ((m[2][1] * y + m[2][0] * x) + m[2][2]);
	return CFPoint(((m[0][1] * y + m[0][0] * x) + m[0][2]) * r, ((m[1][1] * y + m[1][0] * x) + m[1][2]) * r);
}

void CProjectiveTransformationCoordinatesConverter::mapPoint(CPoint& point, const CMatrix3x3& m)
{
	const CFPoint mapped = MapThrough(m, point.x, point.y);
	point = CPoint(RoundToInt32(mapped.x), RoundToInt32(mapped.y));
}

void CProjectiveTransformationCoordinatesConverter::mapRect(CRect& rect, const CMatrix3x3& m)
{
	CPoint corners[4] = {CPoint(rect.left, rect.top), CPoint(rect.right, rect.top), CPoint(rect.right, rect.bottom),
						 CPoint(rect.left, rect.bottom)};
	for (CPoint& corner : corners) {
		mapPoint(corner, m);
	}
	rect = CRect(corners[0], corners[0]);
	for (const CPoint& corner : corners) {
		rect.left = std::min(rect.left, corner.x);
		rect.top = std::min(rect.top, corner.y);
		rect.right = std::max(rect.right, corner.x);
		rect.bottom = std::max(rect.bottom, corner.y);
	}
}

void CProjectiveTransformationCoordinatesConverter::MapPointForward(CPoint& point, bool clip) const
{
	ClipPoint(point, sourceSize, clip);
	mapPoint(point, matrix);
	ClipPoint(point, targetSize, clip);
}

void CProjectiveTransformationCoordinatesConverter::MapPointBackward(CPoint& point, bool clip) const
{
	ClipPoint(point, targetSize, clip);
	mapPoint(point, inverseMatrix);
	ClipPoint(point, sourceSize, clip);
}

void CProjectiveTransformationCoordinatesConverter::MapFPointForward(CFPoint& point, bool clip) const
{
	ClipPoint(point, sourceSize, clip);
	point = MapThrough(matrix, point.x, point.y);
	ClipPoint(point, targetSize, clip);
}

void CProjectiveTransformationCoordinatesConverter::MapFPointBackward(CFPoint& point, bool clip) const
{
	ClipPoint(point, targetSize, clip);
	point = MapThrough(inverseMatrix, point.x, point.y);
	ClipPoint(point, sourceSize, clip);
}

void CProjectiveTransformationCoordinatesConverter::MapRectForward(CRect& rect, bool clip) const
{
	if (rect.IsEmpty()) {
		return;
	}
	ClipRect(rect, sourceSize, clip);
	mapRect(rect, matrix);
	ClipRect(rect, targetSize, clip);
}

void CProjectiveTransformationCoordinatesConverter::MapRectBackward(CRect& rect, bool clip) const
{
	if (rect.IsEmpty()) {
		return;
	}
	ClipRect(rect, targetSize, clip);
	mapRect(rect, inverseMatrix);
	ClipRect(rect, sourceSize, clip);
}

void CProjectiveTransformationCoordinatesConverter::mapRegion(CPtr<IRegion>& region, bool clip, const CMatrix3x3& m,
															  const CSize& from, const CSize& to, bool forward) const
{
	CheckRegion(region);
	if (region->IsEmpty()) {
		return;
	}
	ClipRegion(region, from, clip);
	// The raster covers the source and the region, the result whatever lies left of or above the target.
	CRect r;
	r.UnionRect(ImageRect(from), region->GetBoundingRect());
	CRect t = region->GetBoundingRect();
	if (forward) {
		MapRectForward(t, false);
	} else {
		MapRectBackward(t, false);
	}
	// The raster's origin is the corner of that union.
	CPtr<IRegion> shifted = region->Clone();
	shifted->Offset(-r.left, -r.top);
	// Fold both shifts into the matrix: M' = translation (C, E) . M . translation (c, d).
	const double c = r.left;
	const double d = r.top;
	const int shiftX = -std::min(t.left, 0);
	const int shiftY = -std::min(t.top, 0);
	const double C = shiftX;
	const double E = shiftY;
	const double(&a)[3][3] = m.m;
	double adjusted[9];
	adjusted[6] = a[2][0];
	adjusted[7] = a[2][1];
	adjusted[8] = c * a[2][0] + d * a[2][1] + a[2][2];
	adjusted[0] = a[0][0] + C * a[2][0];
	adjusted[1] = a[0][1] + C * a[2][1];
	adjusted[2] = c * a[0][0] + d * a[0][1] + a[0][2] + C * adjusted[8];
	adjusted[3] = a[1][0] + E * a[2][0];
	adjusted[4] = a[1][1] + E * a[2][1];
	adjusted[5] = c * a[1][0] + d * a[1][1] + a[1][2] + E * adjusted[8];
	CPtr<IImage> raster = RegionToRleImage(shifted.Ptr(), r.Width(), r.Height(), RegionRasterResolution);
	// The target grows by the shift so that points mapped above or left of it are kept until clipping.
	CPtr<IProjectiveTransformationParams> params =
		ZObj::CreateObject<IProjectiveTransformationParams>("Image.ProjectiveTransformationParams");
	params->SetMatrix(adjusted);
	params->SetResultSize(CSize(to.cx + shiftX, to.cy + shiftY));
	params->SetBackground(CImageColor::White());
	CPtr<IImage> result = ApplyProjectiveTransformation(raster, params, nullptr);
	region = RleImageToRegion(result);
	// Undo the shift, then clip to the target as asked.
	region->Offset(-shiftX, -shiftY);
	ClipRegion(region, to, clip);
}

void CProjectiveTransformationCoordinatesConverter::MapRegionForward(CPtr<IRegion>& region, bool clip) const
{
	mapRegion(region, clip, matrix, sourceSize, targetSize, true);
}

void CProjectiveTransformationCoordinatesConverter::MapRegionBackward(CPtr<IRegion>& region, bool clip) const
{
	mapRegion(region, clip, inverseMatrix, targetSize, sourceSize, false);
}

void CProjectiveTransformationCoordinatesConverter::Serialize(CArchive& archive)
{
	archive.SerializeVersion(CurrentVersion);
	archive.Serialize(sourceSize);
	archive.Serialize(targetSize);
	SerializeMatrix3x3(&matrix.m[0][0], archive);
	if (archive.IsLoading()) {
		if (Math::IsSingular3x3(matrix)) {
			RejectStoredConverter(archive);
		}
		inverseMatrix = Math::Invert3x3(matrix);
	}
}

void SerializeMatrix3x3(double* matrix, CArchive& archive)
{
	for (int i = 0; i < 9; i++) {
		archive.Serialize(matrix[i]);
	}
}

} // namespace Image
