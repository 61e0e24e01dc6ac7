#include "BarcodeImagePreparer.h"

namespace Barcodes_PAVO4 {

namespace {

// The white border the body recognizers expect around a symbol.
const int FrameWidth = 2;

} // namespace

int OrientationToMaskBit(int orientation)
{
	switch (orientation) {
	case 1:
		return 0x1;
	case 2:
		return 0x4;
	case 3:
		return 0x8;
	case 4:
		return 0x2;
	default:
		return 0;
	}
}

bool IsWithinAbsLimits(int64 num1, int64 den1, int64 num2, int64 den2)
{
	return (num1 < 0 ? -num1 : num1) < den1 && (num2 < 0 ? -num2 : num2) < den2;
}

CBarcodeImagePreparer::CBarcodeImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask, int resolution,
											 int rectGap)
	: SourceImage(sourceImage), OrientationMask(orientationMask), Resolution(resolution), RectGap(rectGap),
	  IsInverted(false), Orientation(0)
{}

CBarcodeImagePreparer::~CBarcodeImagePreparer() {}

bool CBarcodeImagePreparer::Prepare()
{
	WorkImage = *SourceImage;
	if (WorkImage.IsNull()) {
		return false;
	}
	ReduceToMaxArea(WorkImage);
	if (!CropAndFrame(WorkImage)) {
		return false;
	}
	const int minimum = GetMinSymbolSize() + 2 * FrameWidth;
	if (WorkImage->Width < minimum || WorkImage->LineCount < minimum) {
		return false;
	}
	if (!FindOrientation(WorkImage, Orientation, IsInverted)) {
		return false;
	}
	if (!FindSymbolRect(WorkImage, Orientation, SymbolRect)) {
		return false;
	}
	OnPrepared();
	return true;
}

void CBarcodeImagePreparer::ReduceToMaxArea(CRLEImageHolder& image) const
{
	while (!image.IsNull() && static_cast<int64>(image->Width) * image->LineCount > GetMaxImageArea()) {
		image = CRLEImageData::HalveResolution(*image);
	}
}

void CBarcodeImagePreparer::CropToContent(CRLEImageHolder& image, int& top, int& bottom, int& left, int& right)
{
	const CRLEImageData& source = *image;
	int maxEnd = 0;
	MeasureRleMargins(source.Runs(), top, bottom, left, maxEnd, source.LineCount);
	if (top == source.LineCount) {
		right = 0;
		image.Release();
		return;
	}
	right = source.Width - maxEnd;
	const int lines = source.LineCount - top - bottom;
	CRleImageWriter writer(maxEnd - left, lines, source.GetLineDataEnd());
	writer.Cursor() = CopyRleLinesShifted(source.Line(top), writer.Cursor(), -left, lines);
	image = writer.Finish();
}

bool CBarcodeImagePreparer::CropAndFrame(CRLEImageHolder& image)
{
	int top = 0;
	int bottom = 0;
	int left = 0;
	int right = 0;
	CropToContent(image, top, bottom, left, right);
	if (image.IsNull()) {
		return false;
	}
	CRLEImageData::AddWhiteFrame(image, FrameWidth, FrameWidth, FrameWidth, FrameWidth);
	return true;
}

void CBarcodeImagePreparer::InvertImage(CRLEImageHolder& image, bool invert)
{
	if (!invert) {
		return;
	}
	int top = 0;
	int bottom = 0;
	int left = 0;
	int right = 0;
	CropToContent(image, top, bottom, left, right);
	if (image.IsNull()) {
		return;
	}
	image = CRLEImageData::Invert(*image);
	CRLEImageData::AddWhiteFrame(image, FrameWidth, FrameWidth, FrameWidth, FrameWidth);
}

ZObj::CUnicodeString CBarcodeImagePreparer::GetClassName() const
{
	return ZObj::CUnicodeString(L"CBarcodeImagePreparer");
}

} // namespace Barcodes_PAVO4
