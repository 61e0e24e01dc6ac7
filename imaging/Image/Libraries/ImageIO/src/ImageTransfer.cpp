#include "../ImageTransfer.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Memory.h>

#include <vector>

namespace Image {

namespace {

const int ColorBytes = 3;
const uint8 Opaque = 255;
const uint8 Transparent = 0;

void imageSize(IImage* image, TColorType type, int& width, int& height)
{
	ZOBJ_ASSERT(image != nullptr);
	ZOBJ_ASSERT(image->GetColorType() == type);
	ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	ZOBJ_ASSERT(width >= 1 && height >= 1);
}

int rleLineBytes(const CRleStroke* line)
{
	const CRleStroke* stroke = line;
	while (!IsRleTerminator(*stroke)) {
		stroke++;
	}
	return static_cast<int>(stroke - line + 1) * static_cast<int>(sizeof(CRleStroke));
}

template <class TReader> void writePlain(IImage* image, TColorType type, int bytesPerPixel, CWriteImageStream* stream)
{
	int width = 0;
	int height = 0;
	imageSize(image, type, width, height);
	ZOBJ_ASSERT(stream != nullptr);
	ZObj::CPtr<TReader> reader = image->GetImageReader<TReader>();
	stream->Begin();
	for (int y = 0; y < height; y++) {
		const auto* row = reader->GetLine(y);
		const int bytes =
			type == CT_BW ? rleLineBytes(reinterpret_cast<const CRleStroke*>(row)) : bytesPerPixel * width;
		stream->Write(row, bytes);
		reader->ReleaseLine(y);
	}
	stream->End();
}

// Writes each row with a transparency byte per pixel; `put` writes one pixel's colour bytes.
template <class TReader, class TPut>
void writeWithRegion(IImage* image, TColorType type, IRegion* region, CWriteImageStream* stream, int outputBytes,
					 TPut put)
{
	int width = 0;
	int height = 0;
	imageSize(image, type, width, height);
	ZOBJ_ASSERT(stream != nullptr);
	const ZObj::CRect bounds = region->GetBoundingRect();
	const bool empty = bounds.left >= bounds.right || bounds.top >= bounds.bottom;
	ZOBJ_ASSERT(empty || (bounds.left >= 0 && bounds.top >= 0 && bounds.right <= width && bounds.bottom <= height));
	ZObj::CPtr<TReader> reader = image->GetImageReader<TReader>();
	std::vector<uint8> output(static_cast<size_t>(outputBytes) * width);
	stream->Begin();
	for (int y = 0; y < height; y++) {
		const auto* row = reader->GetLine(y);
		uint8* out = output.data();
		int x = 0;
		const bool inside = !empty && y >= bounds.top && y < bounds.bottom;
		if (inside) {
			for (const CRleStroke* stroke = region->GetRLELine(y); !IsRleTerminator(*stroke); stroke++) {
				const int start = std::max<int>(stroke->Start, x);
				const int end = std::min<int>(stroke->End, width);
				for (; x < start; x++, out += outputBytes) {
					put(row[x], out);
					out[outputBytes - 1] = Opaque;
				}
				for (; x < end; x++, out += outputBytes) {
					put(row[x], out);
					out[outputBytes - 1] = Transparent;
				}
			}
		}
		for (; x < width; x++, out += outputBytes) {
			put(row[x], out);
			out[outputBytes - 1] = Opaque;
		}
		stream->Write(output.data(), static_cast<int>(output.size()));
		reader->ReleaseLine(y);
	}
	stream->End();
}

template <class TWriter, class TPixel>
void readPlain(IImage* image, TColorType type, int bytesPerPixel, CReadImageStream* stream)
{
	ZOBJ_ASSERT(stream != nullptr);
	int width = 0;
	int height = 0;
	imageSize(image, type, width, height);
	ZObj::CPtr<TWriter> writer = image->GetImageWriter<TWriter>();
	for (int y = 0; y < height; y++) {
		TPixel* row = writer->GetLine(y);
		ReadExact(*stream, row, bytesPerPixel * width);
		writer->ReleaseLine(y);
	}
}

} // namespace

void WriteRLEImageToStream(IImage* image, CWriteImageStream* stream)
{
	writePlain<IRLEImageReader>(image, CT_BW, 0, stream);
}

void WriteGrayImageToStream(IImage* image, CWriteImageStream* stream)
{
	writePlain<IGrayImageReader>(image, CT_Gray, 1, stream);
}

void WriteRGBImageToStream(IImage* image, CWriteImageStream* stream)
{
	writePlain<IRGBImageReader>(image, CT_RGB, ColorBytes, stream);
}

void WriteGrayImageWithRegionToStream(IImage* image, IRegion* region, CWriteImageStream* stream)
{
	ZOBJ_ASSERT(image != nullptr && image->GetColorType() == CT_Gray);
	if (region == nullptr) {
		WriteGrayImageToStream(image, stream);
		return;
	}
	writeWithRegion<IGrayImageReader>(image, CT_Gray, region, stream, 2,
									  [](CGrayColor gray, uint8* out) { out[0] = static_cast<uint8>(255 - gray); });
}

void WriteRGBImageWithRegionToStream(IImage* image, IRegion* region, CWriteImageStream* stream)
{
	ZOBJ_ASSERT(image != nullptr && image->GetColorType() == CT_RGB);
	if (region == nullptr) {
		WriteRGBImageToStream(image, stream);
		return;
	}
	writeWithRegion<IRGBImageReader>(image, CT_RGB, region, stream, 4, [](const CRGBColor& color, uint8* out) {
		out[0] = color.Red;
		out[1] = color.Green;
		out[2] = color.Blue;
	});
}

void ReadRLEImageFromStream(IImage* image, CReadImageStream* stream)
{
	ZOBJ_ASSERT(stream != nullptr);
	int width = 0;
	int height = 0;
	imageSize(image, CT_BW, width, height);
	ZObj::CPtr<IRLEImageWriter> writer = image->GetImageWriter<IRLEImageWriter>();
	// Room of the writer's row buffer: the longest valid row of the width.
	const int capacity = RleLineCapacity(width);
	for (int y = 0; y < height; y++) {
		CRleStroke* row = writer->GetLineBuffer(y);
		int count = 0;
		for (;;) {
			// A row longer than any valid row of the width is bad data, and must not run past the buffer.
			if (count == capacity) {
				RaiseImageCheck(MsgInvalidImageFile(), stream->GetFileName());
			}
			ReadExact(*stream, row + count, sizeof(CRleStroke));
			if (IsRleTerminator(row[count++])) {
				break;
			}
		}
		if (!IsValidRleImage(row, width, 1)) {
			RaiseImageCheck(MsgInvalidImageFile(), stream->GetFileName());
		}
		writer->CommitLine(y, row + count);
		writer->ReleaseLine(y);
	}
}

void ReadGrayImageFromStream(IImage* image, CReadImageStream* stream)
{
	readPlain<IGrayImageWriter, CGrayColor>(image, CT_Gray, 1, stream);
}

void ReadRGBImageFromStream(IImage* image, CReadImageStream* stream)
{
	readPlain<IRGBImageWriter, CRGBColor>(image, CT_RGB, ColorBytes, stream);
}

ZObj::CPtr<IMetadata> CreateSourceFormatMetadata(int format)
{
	// The metadata outlives any per-call memory manager of the caller.
	ZObj::CMemoryManagerSwitcher defaultManager(nullptr);
	ZObj::CPtr<IMetadata> root = ZObj::CreateObject<IMetadata>("Image.RootMetadata");
	ZObj::CPtr<IMetadataEntry> entry = ZObj::CreateObject<IMetadataEntry>("Image.MetadataEntry");
	entry->SetInteger(format, MET_SLong);
	root->SetEntry(L"img/sourceFileFormat", entry);
	return root;
}

} // namespace Image
