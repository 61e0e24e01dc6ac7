#include "ZeltImageToGreyConverter.h"

#include <ZObj/Exceptions.h>

namespace PAVO4 {

void ConvertRowToInk(const unsigned char* in, int bitsPerPixel, int count, unsigned char* out)
{
	switch (bitsPerPixel) {
	case 8:
		for (int x = 0; x < count; x++) {
			out[x] = static_cast<unsigned char>(255 - in[x]);
		}
		break;
	case 24:
		for (int x = 0; x < count; x++, in += 3) {
			out[x] = static_cast<unsigned char>(255 - ((in[2] * 77 + in[1] * 150 + in[0] * 29) >> 8));
		}
		break;
	case 32:
		for (int x = 0; x < count; x++, in += 4) {
			out[x] = static_cast<unsigned char>(255 - ((in[2] * 77 + in[1] * 150 + in[0] * 29) >> 8));
		}
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of bitsPerPixel", 0);
	}
}

CZeltImageToGreyConverter::CZeltImageToGreyConverter(const CZeltImage& image_, const ZObj::CRect& rect_)
	: image(image_), rect(rect_)
{
	ZOBJ_ASSERT(rect.left % 8 == 0);
	ZOBJ_ASSERT(image.BitsPerPixel == 8 || image.BitsPerPixel == 24 || image.BitsPerPixel == 32);
	ZOBJ_ASSERT(image.Image != nullptr && rect.left >= 0 && rect.top >= 0 && rect.right <= image.ImageWidth &&
				rect.bottom <= image.ImageHeight);
	ZOBJ_ASSERT(image.ImageByteWidth >= static_cast<long long>(image.ImageWidth) * (image.BitsPerPixel / 8));
	const int width = rect.right - rect.left;
	rowLength = width > 0 ? (width + 3) / 4 * 4 : width;
}

void CZeltImageToGreyConverter::GetGreyRows(int first, int count, CGreyRowBuffer& output) const
{
	const int rows = rect.bottom - rect.top;
	ZOBJ_ASSERT(first >= 0 && first < rows && count >= 0 && first + count <= rows);
	output.SetSize(0);
	for (int i = 0; i < count; i++) {
		GetGreyRow(rect.top + first + i, output);
	}
}

void CZeltImageToGreyConverter::GetGreyRow(int imageRow, CGreyRowBuffer& output) const
{
	ZOBJ_ASSERT(imageRow >= 0 && imageRow < image.ImageHeight);
	const int at = output.Size();
	output.SetSize(at + rowLength);
	const unsigned char* row = static_cast<const unsigned char*>(image.Image) +
							   static_cast<long long>(image.ImageByteWidth) * imageRow +
							   static_cast<long long>(rect.left) * (image.BitsPerPixel / 8);
	ConvertRowToInk(row, image.BitsPerPixel, rect.right - rect.left, output.GetPtr() + at);
}

} // namespace PAVO4
