#include "ProjectiveTransformation.h"

#include <cmath>

namespace Image_PAVO4 {

namespace {

// A determinant below the double epsilon cannot be inverted reliably.
const double SingularDeterminant = 2.220446049250313e-16;
// Keeps points on the horizon line finite.
const double MinDenominator = 1e-6;
// Q15 of 65535.0, the largest value a point at infinity is given.
const int InfiniteFraction = 0x7FFF8000;
const double Q15 = 32768.0;
// Source positions are resolved to 1/256 pixel.
const int SubpixelBits = 8;
const int SubpixelScale = 1 << SubpixelBits;

double determinant(const TMatrix3x3& matrix)
{
	const double(*m)[3] = matrix.M;
	return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
		   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

double guardDenominator(double w)
{
	if (std::fabs(w) < MinDenominator) {
		return w > 0 ? MinDenominator : -MinDenominator;
	}
	return w;
}

int roundHalfAway(double value)
{
	if (value >= 2147483647.0) {
		return 2147483647;
	}
	if (value <= -2147483648.0) {
		return -2147483647 - 1;
	}
	const double rounded = value > 0 ? value + 0.5 : value - 0.5;
	if (rounded >= 2147483647.0) {
		return 2147483647;
	}
	if (rounded <= -2147483648.0) {
		return -2147483647 - 1;
	}
	return static_cast<int>(rounded);
}

} // namespace

bool IsSingularMatrix3x3(const TMatrix3x3& matrix)
{
	return std::fabs(determinant(matrix)) < SingularDeterminant;
}

TMatrix3x3 InvertMatrix3x3(const TMatrix3x3& matrix)
{
	const double det = determinant(matrix);
	ZOBJ_ASSERT(!(std::fabs(det) < SingularDeterminant));
	const double(*m)[3] = matrix.M;
	TMatrix3x3 inverse;
	inverse.M[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
	inverse.M[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
	inverse.M[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
	inverse.M[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
	inverse.M[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
	inverse.M[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
	inverse.M[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
	inverse.M[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
	inverse.M[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
	return inverse;
}

ZObj::CPoint CProjectiveTransformation::TransformPoint(const ZObj::CPoint& point) const
{
	const double(*m)[3] = Matrix.M;
	const double x = point.x;
	const double y = point.y;
	const double inverseW = 1.0 / guardDenominator(m[2][0] * x + m[2][1] * y + m[2][2]);
	const double X = (m[0][0] * x + m[0][1] * y + m[0][2]) * inverseW;
	const double Y = (m[1][0] * x + m[1][1] * y + m[1][2]) * inverseW;
	return ZObj::CPoint(roundHalfAway(X), roundHalfAway(Y));
}

ZObj::CPoint TransformPointToFraction(const CProjectiveTransformation& transformation, const ZObj::CPoint& point)
{
	const double(*m)[3] = transformation.Matrix.M;
	const double x = point.x;
	const double y = point.y;
	const double w = m[2][0] * x + m[2][1] * y + m[2][2];
	if (std::fabs(w) < SingularDeterminant) {
		return ZObj::CPoint(InfiniteFraction, InfiniteFraction);
	}
	return ZObj::CPoint(roundHalfAway((m[0][0] * x + m[0][1] * y + m[0][2]) / w * Q15),
						roundHalfAway((m[1][0] * x + m[1][1] * y + m[1][2]) / w * Q15));
}

void WarpImageProjective(const CZeltImage& source, CZeltImage& destination, CByteArray& pixels,
						 const CProjectiveTransformation& transformation)
{
	// 1. Pixel formats.
	ZOBJ_ASSERT(source.BitsPerPixel == 8 || source.BitsPerPixel == 24);
	const int channels = source.BitsPerPixel / 8;

	// 2. The inverse maps destination pixels back to source points; normalised so that N22 is 1.
	TMatrix3x3 n = InvertMatrix3x3(transformation.Matrix);
	const double n22 = guardDenominator(n.M[2][2]);
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			n.M[r][c] /= n22;
		}
	}

	// 3. Destination record and pixels.
	const int width = transformation.ResultWidth;
	const int height = transformation.ResultHeight;
	ZOBJ_ASSERT(width >= 0 && height >= 0);
	const long long rowBytes = (static_cast<long long>(width) * source.BitsPerPixel / 8 + 3) / 4 * 4;
	const long long bytes = rowBytes * height;
	if (bytes > 0x7FFFFFFF) {
		ZObj::ThrowMemoryException();
	}
	destination.ImageWidth = width;
	destination.ImageHeight = height;
	destination.ImageByteWidth = static_cast<int>(rowBytes);
	destination.BitsPerPixel = source.BitsPerPixel;
	destination.Resolution = source.Resolution;
	pixels.SetSize(static_cast<int>(bytes));
	destination.Image = pixels.Size() > 0 ? pixels.GetPtr() : nullptr;

	// Outside value: colour pixels go black, grey ones the inverted grey of the background.
	const unsigned char* background = transformation.Background;
	const int backgroundGray =
		((2 * (9798 * background[2] + 19235 * background[1] + 3735 * background[0]) + 32768) >> 16) & 255;
	const unsigned char outsideGray = static_cast<unsigned char>(255 - backgroundGray);

	const unsigned char* in = static_cast<const unsigned char*>(source.Image);
	const long long inStride = source.ImageByteWidth;
	const int lastColumn = source.ImageWidth - 1;
	const int lastRow = source.ImageHeight - 1;

	// 4 to 6. Numerators and denominator step by constant increments along each row.
	for (int y = 0; y < height; y++) {
		unsigned char* out = pixels.GetPtr() + y * rowBytes;
		double numeratorX = n.M[0][1] * y + n.M[0][2];
		double numeratorY = n.M[1][1] * y + n.M[1][2];
		double denominator = n.M[2][1] * y + 1.0;
		for (int x = 0; x < width; x++, out += channels) {
			const double scale = denominator != 0 ? SubpixelScale / denominator : 65536.0;
			const double sxReal = numeratorX * scale;
			const double syReal = numeratorY * scale;
			numeratorX += n.M[0][0];
			numeratorY += n.M[1][0];
			denominator += n.M[2][0];
			// Positions are truncated toward zero; those far outside stay outside without overflowing the
			// integer conversion.
			if (!(sxReal > -1.0 && syReal > -1.0 && sxReal < 2147483647.0 && syReal < 2147483647.0)) {
				if (channels == 1) {
					*out = outsideGray;
				} else {
					out[0] = out[1] = out[2] = 0;
				}
				continue;
			}
			const int sx = static_cast<int>(sxReal);
			const int sy = static_cast<int>(syReal);
			const int i = sx >> SubpixelBits;
			const int j = sy >> SubpixelBits;
			if (i >= lastColumn || j >= lastRow) {
				if (channels == 1) {
					*out = outsideGray;
				} else {
					out[0] = out[1] = out[2] = 0;
				}
				continue;
			}
			const int fx = sx & (SubpixelScale - 1);
			const int fy = sy & (SubpixelScale - 1);
			const unsigned char* p = in + j * inStride + static_cast<long long>(i) * channels;
			const unsigned char* q = p + inStride;
			for (int k = 0; k < channels; k++) {
				const int top = p[k] * (SubpixelScale - fx) + p[k + channels] * fx;
				const int bottom = q[k] * (SubpixelScale - fx) + q[k + channels] * fx;
				out[k] = static_cast<unsigned char>((top * (SubpixelScale - fy) + bottom * fy) >> 16);
			}
		}
	}
}

} // namespace Image_PAVO4
