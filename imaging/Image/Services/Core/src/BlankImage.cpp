#include "BlankImage.h"

namespace Image {

using ZObj::CPtr;

CBlankImageBase::CBlankImageBase(const IImageInfo* source) : height(0)
{
	ZOBJ_ASSERT(source != nullptr);
	info = new CImageInfo(source, true);
	height = info->GetHeight();
}

CBlankImageBase::CBlankImageBase(int width, int height_, int resolution) : height(height_)
{
	info = new CImageInfo(width, height_, resolution, resolution);
}

CPtr<IImageWriter> CBlankImageBase::GetWriter()
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"a blank image is read-only", 0);
}

template <class TPixel, class TReaderInterface, class TImage>
const TPixel* CBlankImageReader<TPixel, TReaderInterface, TImage>::GetLine(int y)
{
	ZOBJ_ASSERT(y >= 0 && y < image->GetHeight());
	return image->GetRow();
}

template <class TPixel, class TReaderInterface, TColorType ColorType>
CPtr<IImageReader> CBlankRasterImage<TPixel, TReaderInterface, ColorType>::GetReader() const
{
	if (row.IsEmpty()) {
		// A width that is not given (-1) leaves no row to hand out.
		const int width = info->GetWidth();
		ZOBJ_ASSERT(width >= 1);
		row.Add(color, width);
	}
	return CPtr<IImageReader>(new CBlankImageReader<TPixel, TReaderInterface, CBlankRasterImage>(this));
}

template class CBlankRasterImage<CGrayColor, IGrayImageReader, CT_Gray>;
template class CBlankRasterImage<CRGBColor, IRGBImageReader, CT_RGB>;

CBlankRLEImage::CBlankRLEImage(const IImageInfo* source, TBWColor color_) : CBlankImageBase(source), color(color_)
{
	buildRow();
}

CBlankRLEImage::CBlankRLEImage(int width, int height_, int resolution, TBWColor color_)
	: CBlankImageBase(width, height_, resolution), color(color_)
{
	buildRow();
}

void CBlankRLEImage::buildRow()
{
	const int width = info->GetWidth();
	// The stroke holds 16-bit columns.
	ZOBJ_ASSERT(width >= 1 && width <= RleMaxWidth);
	if (color == 0) {
		row[0] = MakeRleStroke(0, width);
		row[1] = RleTerminator();
	} else {
		row[0] = RleTerminator();
		row[1] = RleTerminator();
	}
}

CPtr<IImageReader> CBlankRLEImage::GetReader() const
{
	return CPtr<IImageReader>(new CBlankImageReader<CRleStroke, IRLEImageReader, CBlankRLEImage>(this));
}

} // namespace Image
