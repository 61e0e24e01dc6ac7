#include "OutputImages.h"

#include <Session/OutputBufferHolder.h>
#include <ZREmbed/Rle/PackedBits.h>

#include <cstring>

namespace PAVO4 {

namespace {

// Output rows are padded to whole 32-bit words.
const int OutputRowAlignment = 4;
const int RecordSize = static_cast<int>(sizeof(CZeltImage));

long long checkedImageBytes(int rowLength, int height)
{
	const long long bytes = static_cast<long long>(rowLength) * height + RecordSize;
	if (bytes > 0x7FFFFFFF) {
		ZObj::ThrowMemoryException();
	}
	return bytes;
}

} // namespace

int PaddedOutputRowLength(int width, int bitsPerPixel)
{
	switch (bitsPerPixel) {
	case 1:
		return ((width + 7) / 8 + 3) / OutputRowAlignment * OutputRowAlignment;
	case 8:
		return (width + 3) / OutputRowAlignment * OutputRowAlignment;
	case 24:
		return static_cast<int>((3LL * width + 3) / OutputRowAlignment * OutputRowAlignment);
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of bitsPerPixel", 0);
	}
}

void WriteBinaryImageToBuffer(const CRleImage& image, int resolution, COutputBufferHolder& holder)
{
	const int width = image.Width();
	const int height = image.Height();
	const int rowLength = PaddedOutputRowLength(width, 1);
	char* buffer = static_cast<char*>(holder.Allocate(static_cast<int>(checkedImageBytes(rowLength, height))));
	ZOBJ_ASSERT(buffer != nullptr);
	CZeltImage* record = reinterpret_cast<CZeltImage*>(buffer);
	record->ImageWidth = width;
	record->ImageHeight = height;
	record->ImageByteWidth = rowLength;
	record->BitsPerPixel = 1;
	record->Resolution = resolution;
	record->Image = buffer + RecordSize;
	RleLinesToPackedBits(image.Rows(), reinterpret_cast<unsigned char*>(buffer + RecordSize), width, 0,
						 OutputRowAlignment, height);
}

int COutputZeltImage::GetExportSize() const
{
	const int rowLength = PaddedOutputRowLength(source.ImageWidth, source.BitsPerPixel);
	return static_cast<int>(checkedImageBytes(rowLength, source.ImageHeight));
}

void COutputZeltImage::Export(COutputBufferHolder& holder) const
{
	holder.Allocate(GetExportSize());
	int dataOffset = RecordSize;
	ExportAt(holder, 0, dataOffset);
}

void COutputZeltImage::ExportAt(COutputBufferHolder& holder, int recordOffset, int& dataOffset) const
{
	char* buffer = static_cast<char*>(holder.Buffer());
	ZOBJ_ASSERT(buffer != nullptr);
	const int rowLength = PaddedOutputRowLength(source.ImageWidth, source.BitsPerPixel);
	const int height = source.ImageHeight;
	const long long dataBytes = static_cast<long long>(rowLength) * height;
	ZOBJ_ASSERT(recordOffset >= 0 && recordOffset % alignof(CZeltImage) == 0 &&
				recordOffset + RecordSize <= holder.Size());
	ZOBJ_ASSERT(dataOffset >= 0 && dataOffset + dataBytes <= holder.Size());
	CZeltImage* record = reinterpret_cast<CZeltImage*>(buffer + recordOffset);
	char* pixels = buffer + dataOffset;
	record->ImageWidth = source.ImageWidth;
	record->ImageHeight = height;
	record->ImageByteWidth = rowLength;
	record->BitsPerPixel = source.BitsPerPixel;
	record->Resolution = source.Resolution;
	record->Image = pixels;
	const char* from = static_cast<const char*>(source.Image);
	if (source.ImageByteWidth == rowLength) {
		if (dataBytes > 0) {
			std::memcpy(pixels, from, static_cast<size_t>(dataBytes));
		}
	} else {
		if (source.ImageByteWidth < rowLength) {
			std::memset(pixels, 0, static_cast<size_t>(dataBytes));
		}
		const int copied = source.ImageByteWidth < rowLength ? source.ImageByteWidth : rowLength;
		for (int y = 0; y < height; y++) {
			std::memcpy(pixels + static_cast<long long>(y) * rowLength,
						from + static_cast<long long>(y) * source.ImageByteWidth, static_cast<size_t>(copied));
		}
	}
	dataOffset += static_cast<int>(dataBytes);
}

} // namespace PAVO4
