#include "ProjectiveTransformation.h"

#include <Image/Libraries/Math/LinearAlgebra.h>
#include <Image/Services/Core/Converters/ProjectiveTransformationCoordinatesConverter.h>
#include <Image/Services/Core/src/ImageInfoImpl.h>
#include <Image/TransformParams.h>

#include <ZObj/Archive.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

namespace Image {

using ZObj::CPtr;
using ZObj::CSize;

namespace {

// Ten times the double epsilon: how far a mapped corner may miss and still count as exact.
const double DefaultTolerance = 2.220446049250313e-15;
// Below this a homogeneous denominator counts as zero.
const double TinyDenominator = 2.220446049250313e-16;
const int GrayThreshold = 127;

// The Mitchell-Netravali cubic with B = C = 1/2.
double cubic(double t)
{
	const double a = std::fabs(t);
	if (a < 1) {
		return (4.5 * a * a * a - 9 * t * t + 5) / 6;
	}
	if (a < 2) {
		return (-3.5 * a * a * a + 18 * t * t - 30 * a + 16) / 6;
	}
	return 0;
}

int roundAway(double value)
{
	return static_cast<int>(value > 0 ? value + 0.5 : value - 0.5);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Parameters

CProjectiveTransformationParams::CProjectiveTransformationParams()
	: matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}, resultSize(-1, -1), tolerance(DefaultTolerance)
{}

void CProjectiveTransformationParams::GetMatrix(double* values) const
{
	std::memcpy(values, matrix, sizeof(matrix));
}

void CProjectiveTransformationParams::SetMatrix(const double* values)
{
	std::memcpy(matrix, values, sizeof(matrix));
}

void CProjectiveTransformationParams::SetTolerance(double value)
{
	if (!(value < 1)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"tolerance of a pixel or more", 0);
	}
	tolerance = value;
}

void CProjectiveTransformationParams::Serialize(ZObj::CArchive& archive)
{
	const int version = archive.SerializeVersion(1);
	SerializeMatrix3x3(matrix, archive);
	archive.Serialize(resultSize);
	SerializeImageColor(archive, background);
	if (archive.IsStoring()) {
		archive.Serialize(tolerance);
		return;
	}
	tolerance = DefaultTolerance;
	if (version >= 1) {
		double stored = 0;
		archive.Serialize(stored);
		if (!(stored < 1)) {
			archive.ThrowBadArchive();
		}
		tolerance = stored;
	}
}

// ---------------------------------------------------------------------------------------------------------
// Transformer

CProjectiveTransformationImpl::CProjectiveTransformationImpl()
{
	for (int i = 0; i < 768; i++) {
		clampTable[i] = static_cast<unsigned char>(i < 256 ? 0 : (i > 511 ? 255 : i - 256));
	}
	for (int i = 0; i <= 256; i++) {
		for (int j = 0; j < 4; j++) {
			weights[i][j] = roundAway(256 * cubic((j - 1) - i / 256.0));
		}
	}
}

bool CProjectiveTransformationImpl::FindRightAngleRotation(const IProjectiveTransformationParams& params,
														   const CSize& sourceSize, int& quarterTurns, bool& mirror)
{
	const CSize result = params.GetResultSize();
	const bool sameSize = result == sourceSize;
	const bool transposed = result == CSize(sourceSize.cy, sourceSize.cx);
	if (!sameSize && !transposed) {
		return false;
	}
	double m[9];
	params.GetMatrix(m);
	const double tolerance = params.GetTolerance();
	const double sx[4] = {0, static_cast<double>(sourceSize.cx), static_cast<double>(sourceSize.cx), 0};
	const double sy[4] = {0, 0, static_cast<double>(sourceSize.cy), static_cast<double>(sourceSize.cy)};
	const double tx[4] = {0, static_cast<double>(result.cx), static_cast<double>(result.cx), 0};
	const double ty[4] = {0, 0, static_cast<double>(result.cy), static_cast<double>(result.cy)};
	int corner[4];
	for (int i = 0; i < 4; i++) {
		const double w = m[6] * sx[i] + m[7] * sy[i] + m[8];
		double x = DBL_MAX;
		double y = DBL_MAX;
		if (std::fabs(w) >= TinyDenominator) {
			x = (m[0] * sx[i] + m[1] * sy[i] + m[2]) / w;
			y = (m[3] * sx[i] + m[4] * sy[i] + m[5]) / w;
		}
		corner[i] = -1;
		for (int j = 0; j < 4 && corner[i] < 0; j++) {
			if (std::fabs(x - tx[j]) <= tolerance && std::fabs(y - ty[j]) <= tolerance) {
				corner[i] = j;
			}
		}
		if (corner[i] < 0) {
			return false;
		}
	}
	auto accepts = [&](const int* p, int& turns) {
		for (int i = 1; i < 4; i++) {
			if (p[i] != (p[0] + i) % 4) {
				return false;
			}
		}
		turns = p[0];
		return (turns % 2 == 0 && sameSize) || (turns % 2 == 1 && transposed);
	};
	if (accepts(corner, quarterTurns)) {
		mirror = false;
		return true;
	}
	const int mirrored[4] = {corner[1], corner[0], corner[3], corner[2]};
	if (accepts(mirrored, quarterTurns)) {
		mirror = true;
		return true;
	}
	return false;
}

template <int Channels>
void CProjectiveTransformationImpl::warp(const IImage* source, IImage* result, const unsigned char* fill,
										 const double* q) const
{
	const CSize sourceSize = ImageSize(source);
	const CSize resultSize = ImageSize(result);
	const int W = sourceSize.cx;
	const int H = sourceSize.cy;
	if (W < 1 || H < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"empty source", 0);
	}
	// Every source line is at hand for the whole warp.
	CPtr<IImageReader> reader = source->GetReader();
	IGrayImageReader* grayReader = dynamic_cast<IGrayImageReader*>(reader.Ptr());
	IRGBImageReader* rgbReader = dynamic_cast<IRGBImageReader*>(reader.Ptr());
	if ((Channels == 1 && grayReader == nullptr) || (Channels == 3 && rgbReader == nullptr)) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"reader of another colour type", 0);
	}
	std::vector<const unsigned char*> rows(static_cast<std::size_t>(H));
	for (int y = 0; y < H; y++) {
		rows[y] =
			Channels == 1 ? grayReader->GetLine(y) : reinterpret_cast<const unsigned char*>(rgbReader->GetLine(y));
	}
	CPtr<IImageWriter> writer = result->GetWriter();
	IGrayImageWriter* grayWriter = dynamic_cast<IGrayImageWriter*>(writer.Ptr());
	IRGBImageWriter* rgbWriter = dynamic_cast<IRGBImageWriter*>(writer.Ptr());
	const unsigned char* clamp = clampTable + 256;
	for (int y = 0; y < resultSize.cy; y++) {
		unsigned char* out =
			Channels == 1 ? grayWriter->GetLine(y) : reinterpret_cast<unsigned char*>(rgbWriter->GetLine(y));
		for (int x = 0; x < resultSize.cx; x++, out += Channels) {
			const double d = q[6] * x + q[7] * y + q[8];
			bool inside = std::fabs(d) >= TinyDenominator;
			double sx = 0;
			double sy = 0;
			if (inside) {
				const double r = 1 / d;
				sx = (q[0] * x + q[1] * y + q[2]) * r;
				sy = (q[3] * x + q[4] * y + q[5]) * r;
				inside = sx > -2147483648.0 && sx < 2147483647.0 && sy > -2147483648.0 && sy < 2147483647.0;
			}
			if (inside) {
				const int rx = roundAway(sx);
				const int ry = roundAway(sy);
				inside = rx >= 0 && rx < W && ry >= 0 && ry < H;
			}
			if (!inside) {
				for (int c = 0; c < Channels; c++) {
					out[c] = fill[c];
				}
				continue;
			}
			const double fx0 = std::floor(sx);
			const double fy0 = std::floor(sy);
			const int x0 = static_cast<int>(fx0);
			const int y0 = static_cast<int>(fy0);
			const int* wx = weights[static_cast<int>((sx - fx0) * 256)];
			const int* wy = weights[static_cast<int>((sy - fy0) * 256)];
			int columns[4];
			const unsigned char* taps[4];
			for (int k = 0; k < 4; k++) {
				const int cx = x0 - 1 + k;
				columns[k] = (cx < 0 ? 0 : (cx > W - 1 ? W - 1 : cx)) * Channels;
				const int cy = y0 - 1 + k;
				taps[k] = rows[cy < 0 ? 0 : (cy > H - 1 ? H - 1 : cy)];
			}
			for (int c = 0; c < Channels; c++) {
				int total = 0;
				for (int r = 0; r < 4; r++) {
					const unsigned char* row = taps[r] + c;
					const int sum = row[columns[0]] * wx[0] + row[columns[1]] * wx[1] + row[columns[2]] * wx[2] +
									row[columns[3]] * wx[3];
					total += sum * wy[r];
				}
				out[c] = clamp[total >> 16];
			}
		}
		writer->ReleaseLine(y);
	}
	for (int y = 0; y < H; y++) {
		reader->ReleaseLine(y);
	}
}

CPtr<IImage> CProjectiveTransformationImpl::Transform(const IImage* image, const ZObj::IObject* params,
													  ICompoundCoordinatesConverter* converters) const
{
	CheckImageArgument(image, __FILE__, __LINE__);
	const IProjectiveTransformationParams* projective =
		CastParams<IProjectiveTransformationParams>(params, __FILE__, __LINE__);
	const CSize sourceSize = ImageSize(image);
	int quarterTurns = 0;
	bool mirror = false;
	if (FindRightAngleRotation(*projective, sourceSize, quarterTurns, mirror)) {
		CPtr<IImage> result(const_cast<IImage*>(image));
		if (mirror) {
			result = MirrorImage(result, MT_Horizontal, converters);
		}
		const CImageColor white = CImageColor::White();
		return RotateImage(result, ZObj::rational(90 * quarterTurns, 1), &white, converters);
	}
	double matrix[9];
	projective->GetMatrix(matrix);
	const Math::CMatrix3x3 inverse = Math::Invert3x3(MatrixFromArray(matrix));
	const CSize resultSize = projective->GetResultSize();
	const CPtr<IImageInfo> sourceInfo = image->GetImageInfo();
	if (sourceInfo->GetHorizontalResolution() != sourceInfo->GetVerticalResolution()) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"unequal resolutions", 0);
	}
	if (resultSize.cx < 1 || resultSize.cy < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"result size not set", 0);
	}
	const CPtr<IImageInfo> resultInfo = ResizedImageInfo(sourceInfo, resultSize.cx, resultSize.cy, false);
	const CImageColor background = projective->GetBackground();
	CPtr<IImage> result;
	switch (image->GetColorType()) {
	case CT_Gray:
		result = MemoryGrayImage(resultInfo);
		warp<1>(image, result, &background.Gray, &inverse.m[0][0]);
		break;
	case CT_RGB:
		result = MemoryRGBImage(resultInfo);
		warp<3>(image, result, reinterpret_cast<const unsigned char*>(&background), &inverse.m[0][0]);
		break;
	case CT_BW: {
		CPtr<IImage> gray = MemoryGrayImage(resultInfo);
		warp<1>(ConvertToGray(image), gray, &background.Gray, &inverse.m[0][0]);
		result = ConvertImageToBitonal(gray, GrayThreshold);
		break;
	}
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unknown colour type", 0);
	}
	AppendOwnConverter(*this, image, params, converters);
	return result;
}

CPtr<ICoordinatesConverter> CProjectiveTransformationImpl::CreateCoordinatesConverter(const CSize& sourceSize,
																					  const ZObj::IObject* params) const
{
	const IProjectiveTransformationParams* projective =
		CastParams<IProjectiveTransformationParams>(params, __FILE__, __LINE__);
	double matrix[9];
	projective->GetMatrix(matrix);
	return CreateConvertersCreator()->CreateProjectiveTransformationConverter(sourceSize, projective->GetResultSize(),
																			  matrix);
}

bool CProjectiveTransformationImpl::GetResultSize(const CSize&, const ZObj::IObject* params, CSize& resultSize) const
{
	resultSize = CastParams<IProjectiveTransformationParams>(params, __FILE__, __LINE__)->GetResultSize();
	if (resultSize.cx < 1 || resultSize.cy < 1) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"result size not set", 0);
	}
	return true;
}

CPtr<IImage> ApplyProjectiveTransformation(const IImage* image, const IProjectiveTransformationParams* params,
										   ICompoundCoordinatesConverter* converters)
{
	return TransformImageByName("Image.ProjectiveTransformation", image, params, converters);
}

namespace {

const ZObj::CClassRegistration<CProjectiveTransformationImpl> transformerRegistration("Image.ProjectiveTransformation");
const ZObj::CSerializableClassRegistration<CProjectiveTransformationParams>
	paramsRegistration("Image.ProjectiveTransformationParams");

} // namespace

} // namespace Image
