// Size-keeping and rotation bases of fetchers.

#include "../TransformationBases.h"

#include <Image/Libraries/ImageIO/ImageIOMessages.h>
#include <Image/Services/Core/src/ImageInfoImpl.h>

#include <ZObj/Exceptions.h>

#include <cmath>
#include <cstdlib>

namespace Image {

namespace {

const char* const BasesSource = "Image/Libraries/Toolset/src/TransformationBases";
const double Pi = 3.14159265358979323846;

int roundAway(double v)
{
	return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5);
}

void angleTerms(int numerator, int denominator, int& c, int& s)
{
	if (denominator == 0) {
		ZObj::GenerateInternalError(0, L"angle with a zero denominator", L"", BasesSource, __LINE__, 0);
	}
	const double a = static_cast<double>(numerator) / denominator * Pi / 180;
	c = roundAway(std::cos(a) * 32768);
	s = roundAway(std::sin(a) * 32768);
}

int fixedToPixels(ZObj::int64 v)
{
	return static_cast<int>(v >= 0 ? (v + 16384) >> 15 : -((16384 - v) >> 15));
}

} // namespace

CSimpleTransformationBase::CSimpleTransformationBase(IImage* source)
	: Source(source), Width(0), Height(0), RowsPerBlock(0)
{
	if (source == nullptr) {
		ZObj::GenerateInternalError(0, L"no source image", L"", BasesSource, __LINE__, 0);
	}
	const ZObj::CPtr<IImageInfo> info = source->GetImageInfo();
	Width = info->GetWidth();
	Height = info->GetHeight();
	ResultInfo = ZObj::CPtr<IImageInfo>(new CImageInfo(info, false));
}

ZObj::CSize RotatedImageSize(int width, int height, int numerator, int denominator)
{
	int c = 0;
	int s = 0;
	angleTerms(numerator, denominator, c, s);
	// 64-bit products: sides up to 32766 times 32768 leave 32 bits.
	const ZObj::int64 w1 = width - 1;
	const ZObj::int64 h1 = height - 1;
	const ZObj::int64 ex = std::max(std::llabs(c * w1 + s * h1), std::llabs(c * w1 - s * h1));
	const ZObj::int64 ey = std::max(std::llabs(s * w1 + c * h1), std::llabs(s * w1 - c * h1));
	return ZObj::CSize(fixedToPixels(ex) + 1, fixedToPixels(ey) + 1);
}

CRotateImplBase::CRotateImplBase(IImage* source, int numerator, int denominator, bool interpolationGuard, bool hardEdge)
	: Source(source), SourceWidth(0), SourceHeight(0), InterpolationGuard(interpolationGuard), HardEdge(hardEdge),
	  Cosine(0), Sine(0), OffsetX(0), OffsetY(0), RotatedWidth(0), RotatedHeight(0)
{
	if (source == nullptr) {
		ZObj::GenerateInternalError(0, L"no source image", L"", BasesSource, __LINE__, 0);
	}
	const ZObj::CPtr<IImageInfo> info = source->GetImageInfo();
	SourceWidth = info->GetWidth();
	SourceHeight = info->GetHeight();
	CheckImageSizeLimit(SourceWidth <= MaxImageSide && SourceHeight <= MaxImageSide);
	const ZObj::CSize rotated = RotatedImageSize(SourceWidth, SourceHeight, numerator, denominator);
	RotatedWidth = rotated.cx;
	RotatedHeight = rotated.cy;
	CheckImageSizeLimit(RotatedWidth <= MaxImageSide && RotatedHeight <= MaxImageSide);
	angleTerms(numerator, denominator, Cosine, Sine);
	const ZObj::int64 one = 32768;
	OffsetX = static_cast<int>(((SourceWidth - 1) * one - (RotatedHeight - 1) * static_cast<ZObj::int64>(Sine) -
								(RotatedWidth - 1) * static_cast<ZObj::int64>(Cosine)) /
							   2);
	OffsetY = static_cast<int>(((SourceHeight - 1) * one + (RotatedWidth - 1) * static_cast<ZObj::int64>(Sine) -
								(RotatedHeight - 1) * static_cast<ZObj::int64>(Cosine)) /
							   2);
	ZObj::CPtr<CImageInfo> result(new CImageInfo(info, false));
	result->SetWidth(RotatedWidth);
	result->SetHeight(RotatedHeight);
	ResultInfo = ZObj::CPtr<IImageInfo>(result.Ptr());
}

} // namespace Image
