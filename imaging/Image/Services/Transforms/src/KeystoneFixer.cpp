#include "KeystoneFixer.h"

#include <Image/Libraries/ImageIO/ClampToImage.h>
#include <Image/Services/Core/Converters/ProjectiveTransformationCoordinatesConverter.h>
#include <ZObj/Archive.h>
#include <ZObj/Message.h>

#include <algorithm>
#include <cmath>

namespace Image {

using ZObj::CPoint;
using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;
using ZObj::int64;

namespace {

const int FixerVersion = 4;
const int Coefficients = 8;
// Below this |a e - b d| (the single-precision 1e-6) the mapping cannot be inverted.
const double SingularLimit = 9.999999974752427e-07;

void mapThrough(const double* k, double& x, double& y)
{
	const double den = k[6] * x + k[7] * y + 1;
	const double nx = (k[0] * x + k[1] * y + k[2]) / den;
	const double ny = (k[3] * x + k[4] * y + k[5]) / den;
	x = nx;
	y = ny;
}

int truncateToInt(double value)
{
	value = std::max(-2147483648.0, std::min(2147483647.0, value));
	return std::isnan(value) ? 0 : static_cast<int>(value);
}

CRect intersect(const CRect& a, const CRect& b)
{
	return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
				 std::min(a.bottom, b.bottom));
}

bool isZero(const CRect& rect)
{
	return rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
}

// The bounding box of the rectangle's corners mapped through k: left and top edges floored, right and bottom
// ones raised.
CRect mapRect(const CRect& rect, const double* k)
{
	double xs[4] = {double(rect.left), double(rect.right), double(rect.right), double(rect.left)};
	double ys[4] = {double(rect.top), double(rect.top), double(rect.bottom), double(rect.bottom)};
	double left = 0;
	double top = 0;
	double right = 0;
	double bottom = 0;
	for (int i = 0; i < 4; i++) {
		mapThrough(k, xs[i], ys[i]);
		const double x = i == 0 || i == 3 ? std::floor(xs[i]) : std::ceil(xs[i]);
		const double y = i < 2 ? std::floor(ys[i]) : std::ceil(ys[i]);
		left = i == 0 ? x : std::min(left, x);
		right = i == 0 ? x : std::max(right, x);
		top = i == 0 ? y : std::min(top, y);
		bottom = i == 0 ? y : std::max(bottom, y);
	}
	return CRect(truncateToInt(left), truncateToInt(top), truncateToInt(right), truncateToInt(bottom));
}

} // namespace

CPerspectiveFixer::CPerspectiveFixer() : sourceSize(0, 0), targetSize(0, 0), bounds(0, 0, 0, 0), valid(true)
{
	std::fill(toSource, toSource + Coefficients, 0.0);
	std::fill(toTarget, toTarget + Coefficients, 0.0);
}

CPerspectiveFixer::CPerspectiveFixer(const CSize& source, const CSize& target, const CPoint* corners)
	: sourceSize(source), targetSize(target), valid(true)
{
	int left = corners[0].x;
	int top = corners[0].y;
	int right = corners[0].x;
	int bottom = corners[0].y;
	for (int i = 1; i < 4; i++) {
		left = std::min(left, corners[i].x);
		top = std::min(top, corners[i].y);
		right = std::max(right, corners[i].x);
		bottom = std::max(bottom, corners[i].y);
	}
	bounds = CRect(left, top, right + 1, bottom + 1);
	std::fill(toTarget, toTarget + Coefficients, 0.0);
	computeMappings(corners);
}

// The target corners (0, 0), (W, 0), (W, H), (0, H) onto P0, P1, P2, P3 (top-left, top-right, bottom-right,
// bottom-left); products in 64 bits, where sides of 32512 pixels would overflow 32.
void CPerspectiveFixer::computeMappings(const CPoint* corners)
{
	const CPoint& p0 = corners[0];
	const CPoint& p1 = corners[1];
	const CPoint& p3 = corners[2];
	const CPoint& p2 = corners[3];
	const double d = double(int64(p2.y - p3.y) * (p2.x - p1.x) - int64(p2.x - p3.x) * (p2.y - p1.y));
	const double alpha = double(int64(p2.y - p3.y) * (p2.x - p0.x) - int64(p2.x - p3.x) * (p2.y - p0.y)) / d;
	const double beta = double(int64(p2.y - p0.y) * (p2.x - p1.x) - int64(p2.x - p0.x) * (p2.y - p1.y)) / d;
	const double w = targetSize.cx;
	const double h = targetSize.cy;
	double* k = toSource;
	k[0] = (p1.x * alpha - p0.x) / w;
	k[1] = (p3.x * beta - p0.x) / h;
	k[2] = p0.x;
	k[3] = (p1.y * alpha - p0.y) / w;
	k[4] = (p3.y * beta - p0.y) / h;
	k[5] = p0.y;
	k[6] = (alpha - 1) / w;
	k[7] = (beta - 1) / h;
	const double a = k[0], b = k[1], c = k[2], dd = k[3], e = k[4], f = k[5], g = k[6], hh = k[7];
	const double det = a * e - b * dd;
	if (!(std::fabs(det) >= SingularLimit)) {
		valid = false;
		return;
	}
	const double adjugate[Coefficients] = {e - f * hh, c * hh - b,	   b * f - c * e,	f * g - dd,
										   a - c * g,  c * dd - a * f, dd * hh - e * g, b * g - a * hh};
	for (int i = 0; i < Coefficients; i++) {
		toTarget[i] = adjugate[i] / det;
	}
}

void CPerspectiveFixer::MapPointForward(CPoint& point, bool clip) const
{
	CFPoint p(point.x, point.y);
	MapFPointForward(p, clip);
	point = CPoint(truncateToInt(p.x), truncateToInt(p.y));
}

void CPerspectiveFixer::MapPointBackward(CPoint& point, bool clip) const
{
	CFPoint p(point.x, point.y);
	MapFPointBackward(p, clip);
	point = CPoint(truncateToInt(p.x), truncateToInt(p.y));
}

void CPerspectiveFixer::MapFPointForward(CFPoint& point, bool clip) const
{
	if (clip) {
		ClampToImage(point, sourceSize.cx, sourceSize.cy);
	}
	if (!valid) {
		return;
	}
	mapThrough(toTarget, point.x, point.y);
	if (clip) {
		ClampToImage(point, targetSize.cx, targetSize.cy);
	}
}

void CPerspectiveFixer::MapFPointBackward(CFPoint& point, bool clip) const
{
	if (valid) {
		if (clip) {
			ClampToImage(point, targetSize.cx, targetSize.cy);
		}
		mapThrough(toSource, point.x, point.y);
	}
	if (clip) {
		ClampToImage(point, sourceSize.cx, sourceSize.cy);
	}
}

void CPerspectiveFixer::MapRectForward(CRect& rect, bool clip) const
{
	if (clip) {
		rect = intersect(rect, CRect(0, 0, sourceSize.cx, sourceSize.cy));
	}
	if (!valid) {
		return;
	}
	if (!isZero(bounds)) {
		rect = intersect(rect, bounds);
	}
	rect = intersect(mapRect(rect, toTarget), CRect(0, 0, targetSize.cx, targetSize.cy));
	if (clip) {
		const CSize size = GetTargetSize();
		rect = intersect(rect, CRect(0, 0, size.cx, size.cy));
	}
}

void CPerspectiveFixer::MapRectBackward(CRect& rect, bool clip) const
{
	if (valid) {
		if (clip) {
			rect = intersect(rect, CRect(0, 0, targetSize.cx, targetSize.cy));
		}
		rect = intersect(mapRect(rect, toSource), isZero(bounds) ? CRect(0, 0, sourceSize.cx, sourceSize.cy) : bounds);
	}
	if (clip) {
		rect = intersect(rect, CRect(0, 0, sourceSize.cx, sourceSize.cy));
	}
}

// Regions go through the raster round trip of the projective converter with the same matrix.
CPtr<ICoordinatesConverter> CPerspectiveFixer::regionConverter() const
{
	const double matrix[9] = {toTarget[0], toTarget[1], toTarget[2], toTarget[3], toTarget[4],
							  toTarget[5], toTarget[6], toTarget[7], 1.0};
	return CPtr<ICoordinatesConverter>(
		new CProjectiveTransformationCoordinatesConverter(sourceSize, targetSize, MatrixFromArray(matrix)));
}

void CPerspectiveFixer::MapRegionForward(CPtr<IRegion>& region, bool clip) const
{
	CheckRegion(region);
	if (!valid) {
		ClipRegion(region, sourceSize, clip);
		return;
	}
	if (region->IsRectangle()) {
		CRect rect = region->GetBoundingRect();
		MapRectForward(rect, clip);
		region->SetRect(rect);
		return;
	}
	regionConverter()->MapRegionForward(region, clip);
}

void CPerspectiveFixer::MapRegionBackward(CPtr<IRegion>& region, bool clip) const
{
	CheckRegion(region);
	if (valid) {
		regionConverter()->MapRegionBackward(region, clip);
	}
	ClipRegion(region, sourceSize, clip);
}

void CPerspectiveFixer::Serialize(ZObj::CArchive& archive)
{
	if (archive.IsStoring() && (sourceSize.cx == 0 || sourceSize.cy == 0 || targetSize.cx == 0 || targetSize.cy == 0)) {
		ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"The archive %1 would hold a fixer of no size.",
							archive.GetName().Ptr());
	}
	const int version = archive.SerializeVersion(FixerVersion);
	archive.Serialize(sourceSize);
	archive.Serialize(targetSize);
	for (double* k : {toSource, toTarget}) {
		if (archive.IsStoring() || version == 4) {
			for (int i = 0; i < Coefficients; i++) {
				archive.Serialize(k[i]);
			}
			continue;
		}
		if (version < 3) {
			int count = 0;
			archive.Serialize(count);
			if (count != Coefficients) {
				archive.ThrowBadArchive();
			}
		}
		for (int i = 0; i < Coefficients; i++) {
			float value = 0;
			archive.Serialize(value);
			k[i] = value;
		}
	}
	if (version >= 1) {
		SerializeFlag(archive, valid);
	}
	if (version >= 2) {
		if (archive.IsStoring()) {
			archive << bounds;
		} else {
			archive >> bounds;
		}
	}
	if (sourceSize.cx == 0 || sourceSize.cy == 0 || targetSize.cx == 0 || targetSize.cy == 0) {
		ZObj::GenerateCheck(ZObj::MsgBadArchiveVersion(), L"The archive %1 holds a fixer of no size.",
							archive.GetName().Ptr());
	}
}

template <class TPixel, int Channels>
void CPerspectiveFixer::fill(const IImage* source, IImage* target, const unsigned char* background) const
{
	typedef typename std::conditional<Channels == 1, IGrayImageReader, IRGBImageReader>::type TReader;
	typedef typename std::conditional<Channels == 1, IGrayImageWriter, IRGBImageWriter>::type TWriter;
	const CPtr<TReader> reader = source->GetImageReader<TReader>();
	const CPtr<TWriter> writer = target->GetImageWriter<TWriter>();
	const int w = sourceSize.cx;
	const int h = sourceSize.cy;
	const double* k = toSource;
	// The pair of source lines under the current sample, fetched only when a sample needs it (a source one
	// line high never has a pair).
	int cached = -1;
	const unsigned char* upper = nullptr;
	const unsigned char* lower = nullptr;
	auto release = [&]() {
		if (cached >= 0) {
			reader->ReleaseLine(cached);
			reader->ReleaseLine(cached + 1);
			cached = -1;
		}
	};
	for (int y = 0; y < targetSize.cy; y++) {
		unsigned char* out = reinterpret_cast<unsigned char*>(writer->GetLine(y));
		double nx = k[1] * y + k[2];
		double ny = k[4] * y + k[5];
		double den = k[7] * y + 1;
		for (int x = 0; x < targetSize.cx; x++, nx += k[0], ny += k[3], den += k[6]) {
			const double sx = nx / den;
			const double sy = ny / den;
			unsigned char* pixel = out + Channels * x;
			const bool inRange = sx > -2147483648.0 && sx < 2147483647.0 && sy > -2147483648.0 && sy < 2147483647.0;
			const int ix = inRange ? static_cast<int>(sx) : -1;
			const int iy = inRange ? static_cast<int>(sy) : -1;
			if (!inRange || ix < 0 || ix + 1 >= w || iy < 0 || iy + 1 >= h) {
				std::copy(background, background + Channels, pixel);
				continue;
			}
			const ZObj::uint32 fx = static_cast<ZObj::uint32>(static_cast<int64>(sx * 32768) & 0x7FFF);
			const ZObj::uint32 fy = static_cast<ZObj::uint32>(static_cast<int64>(sy * 32768) & 0x7FFF);
			const ZObj::uint32 wTL = ((32768 - fx) * (32768 - fy)) >> 15;
			const ZObj::uint32 wTR = (fx * (32768 - fy)) >> 15;
			const ZObj::uint32 wBL = ((32768 - fx) * fy) >> 15;
			const ZObj::uint32 wBR = (fx * fy) >> 15;
			if (iy != cached) {
				release();
				upper = reinterpret_cast<const unsigned char*>(reader->GetLine(iy));
				lower = reinterpret_cast<const unsigned char*>(reader->GetLine(iy + 1));
				cached = iy;
			}
			const unsigned char* a = upper + Channels * ix;
			const unsigned char* b = lower + Channels * ix;
			for (int ch = 0; ch < Channels; ch++) {
				pixel[ch] = static_cast<unsigned char>(
					(wTL * a[ch] + wTR * a[ch + Channels] + wBL * b[ch] + wBR * b[ch + Channels] + 16384) >> 15);
			}
		}
		release();
		writer->ReleaseLine(y);
	}
}

CPtr<IImage> CPerspectiveFixer::Warp(const IImage* image, const CColor& background) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	if (ImageSize(image) != sourceSize) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"image of another size than the fixer's source", 0);
	}
	if (!valid) {
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	const CPtr<IImageInfo> info = ResizedImageInfo(image->GetImageInfo(), targetSize.cx, targetSize.cy, false);
	switch (image->GetColorType()) {
	case CT_Gray: {
		CPtr<IImage> result = MemoryGrayImage(info);
		fill<CGrayColor, 1>(image, result, &background.Gray);
		return result;
	}
	case CT_RGB: {
		CPtr<IImage> result = MemoryRGBImage(info);
		const unsigned char bytes[3] = {background.Blue, background.Green, background.Red};
		fill<CRGBColor, 3>(image, result, bytes);
		return result;
	}
	case CT_BW: {
		const CPtr<IImage> gray = ConvertToGray(image);
		CPtr<IImage> result = MemoryGrayImage(info);
		fill<CGrayColor, 1>(gray, result, &background.Gray);
		return ConvertImageToBitonal(result, 127);
	}
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
}

namespace {

const ZObj::CSerializableClassRegistration<CPerspectiveFixer> registration("Image.PerspectiveFixer");

} // namespace

} // namespace Image
