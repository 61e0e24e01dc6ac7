#include "DocumentCrop.h"

#include <ZObj/Exceptions.h>

#include <cmath>
#include <vector>

namespace Image_PAVO4 {

// Denominators of the ratio estimate that vanish are replaced by this.
const double RatioDenominatorGuard = 0.01;
// Below this distance from 1 the perspective factors mean a nearly parallel projection.
const double ParallelProjectionLimit = 0.01;

namespace {

void refuse(const wchar_t* why)
{
	ZObj::GenerateInternalError(0, L"DocumentCrop", why, __FILE__, __LINE__, 0);
}

double guarded(double denominator)
{
	return denominator == 0 ? RatioDenominatorGuard : denominator;
}

double sideLength(const int* p, int a, int b)
{
	return std::hypot(double(p[2 * b] - p[2 * a]), double(p[2 * b + 1] - p[2 * a + 1]));
}

} // namespace

double EstimateDocumentAspectRatio(const TDocumentQuadrangle& quadrangle, int width, int height)
{
	const int* p = quadrangle.Points;
	const double d = std::sqrt(double(width) * width + double(height) * height);
	const double cx = width / 2.0;
	const double cy = height / 2.0;
	const double X1 = p[0] - cx, Y1 = p[1] - cy, X2 = p[2] - cx, Y2 = p[3] - cy;
	const double X3 = p[4] - cx, Y3 = p[5] - cy, X4 = p[6] - cx, Y4 = p[7] - cy;
	const double k2 = (X3 * (Y1 - Y4) - Y3 * (X1 - X4) + X1 * Y4 - Y1 * X4) /
					  guarded(X2 * Y4 + (Y2 - Y4) * X3 - (X2 - X4) * Y3 - Y2 * X4);
	const double k3 = (X2 * (Y1 - Y4) - Y2 * (X1 - X4) + X1 * Y4 - Y1 * X4) /
					  guarded(X3 * Y4 + (Y3 - Y4) * X2 - (X3 - X4) * Y2 - Y3 * X4);
	const double px = k2 * X2 - X1, py = k2 * Y2 - Y1, pz = k2 - 1;
	const double qx = k3 * X3 - X1, qy = k3 * Y3 - Y1, qz = k3 - 1;
	if (std::fabs(k2 - 1) >= ParallelProjectionLimit && std::fabs(k3 - 1) >= ParallelProjectionLimit) {
		const double e =
			std::sqrt(std::fabs((px * px / d + py * py / d + pz * pz) / (qx * qx / d + qy * qy / d + qz * qz)));
		return 1 / e;
	}
	const double top = sideLength(p, 0, 1);
	const double bottom = sideLength(p, 2, 3);
	const double left = sideLength(p, 0, 2);
	const double right = sideLength(p, 1, 3);
	return (left + right) / ((top + bottom) * std::sqrt(k3 / k2));
}

namespace {

// Output size for a known ratio; false when there is none.
bool cropSize(const TDocumentQuadrangle& quadrangle, double ratio, int& width, int& height)
{
	const int* p = quadrangle.Points;
	const long long qw = (static_cast<long long>(p[2]) + p[6]) / 2 - (static_cast<long long>(p[0]) + p[4]) / 2;
	const long long qh = (static_cast<long long>(p[5]) + p[7]) / 2 - (static_cast<long long>(p[1]) + p[3]) / 2;
	if (qw <= 0 || qh <= 0 || !(ratio > 0) || !std::isfinite(ratio)) {
		return false;
	}
	const double w = std::sqrt(double(qw) * double(qh) / ratio);
	const double outWidth = std::min(double(width), std::trunc(w + 0.5));
	const double outHeight = std::min(double(height), std::trunc(w * ratio + 0.5));
	if (!(outWidth >= 1 && outHeight >= 1)) {
		return false;
	}
	width = static_cast<int>(outWidth);
	height = static_cast<int>(outHeight);
	return true;
}

} // namespace

void ComputeCropSize(const TDocumentQuadrangle& quadrangle, int& width, int& height)
{
	if (!cropSize(quadrangle, EstimateDocumentAspectRatio(quadrangle, width, height), width, height)) {
		refuse(L"quadrangle has no sound crop");
	}
}

void ComputeCropTransformation(const TDocumentQuadrangle& quadrangle, int outputWidth, int outputHeight,
							   TMatrix3x3& matrix)
{
	const int* c = quadrangle.Points;
	const double x0 = c[0], y0 = c[1], x1 = c[2], y1 = c[3], x2 = c[4], y2 = c[5], x3 = c[6], y3 = c[7];
	const double wo = outputWidth;
	const double ho = outputHeight;
	// Output (0, 0), (Wo, 0), (0, Ho), (Wo, Ho) go to the four corners.
	const double s = y2 + y1 - y0 - y3;
	const double denominator = (x3 - x1) * (y3 - y2) - (y3 - y1) * (x3 - x2);
	if (denominator == 0 || y3 == y1) {
		refuse(L"degenerate quadrangle");
	}
	const double bigX = (s * (x3 - x1) - (y3 - y1) * (x1 - x0 + x2 - x3)) / denominator;
	const double g = (s - (y3 - y2) * bigX) / (y3 - y1) / wo;
	const double h = bigX / ho;
	TMatrix3x3 m = {{{(x1 + wo * x1 * g - x0) / wo, (x2 + ho * x2 * h - x0) / ho, x0},
					 {(y1 + wo * y1 * g - y0) / wo, (y2 + ho * y2 * h - y0) / ho, y0},
					 {g, h, 1}}};
	if (IsSingularMatrix3x3(m)) {
		refuse(L"singular crop matrix");
	}
	matrix = InvertMatrix3x3(m);
}

void ConvertBgrToGray(unsigned char* target, const unsigned char* source, int width, int height, int sourceStride,
					  int bytesPerPixel)
{
	for (int y = 0; y < height; y++) {
		const unsigned char* in = source + static_cast<long long>(y) * sourceStride;
		unsigned char* out = target + static_cast<size_t>(y) * width;
		for (int x = 0; x < width; x++, in += bytesPerPixel) {
			out[x] = static_cast<unsigned char>((29 * in[0] + 150 * in[1] + 77 * in[2]) >> 8);
		}
	}
}

void CropDocumentImage(const CZeltImage& image, const TDocumentQuadrangle& quadrangle, CZeltImage& outputImage,
					   CByteArray& outputBuffer, bool keepColor)
{
	ZOBJ_ASSERT(image.Image != nullptr && image.ImageWidth >= 1 && image.ImageHeight >= 1);
	ZOBJ_ASSERT(image.BitsPerPixel == 8 || image.BitsPerPixel == 24);

	// Proportions and size.
	int outputWidth = image.ImageWidth;
	int outputHeight = image.ImageHeight;
	ComputeCropSize(quadrangle, outputWidth, outputHeight);

	// Grey source.
	CZeltImage source = image;
	std::vector<unsigned char> grey;
	if (image.BitsPerPixel != 8 && !keepColor) {
		grey.resize(static_cast<size_t>(image.ImageWidth) * image.ImageHeight);
		ConvertBgrToGray(grey.data(), static_cast<const unsigned char*>(image.Image), image.ImageWidth,
						 image.ImageHeight, image.ImageByteWidth, image.BitsPerPixel / 8);
		source.ImageByteWidth = image.ImageWidth;
		source.BitsPerPixel = 8;
		source.Image = grey.data();
	}

	// The map from photo to output.
	CProjectiveTransformation transformation;
	ComputeCropTransformation(quadrangle, outputWidth, outputHeight, transformation.Matrix);
	transformation.ResultWidth = outputWidth;
	transformation.ResultHeight = outputHeight;

	// The page warped onto the output.
	WarpImageProjective(source, outputImage, outputBuffer, transformation);
}

} // namespace Image_PAVO4
