#include "../PixelFetchers.h"

#include <algorithm>
#include <cstring>

namespace Image {

namespace {

// The run-length source chunk is this many bytes per pixel of width.
const int RleChunkBytesPerPixel = 8;
const int RleWordBytes = 4;
// Scratch rows of one byte per pixel are at least this long.
const int MinimumScratchRow = 8;

template <class TPixel> struct CPixelTraits;

template <> struct CPixelTraits<CRGBColor> {
	static const int Bytes = 3;
	// Colour rows hold brightness: white is 255 in every byte.
	static const uint8 Fill = 255;
};

template <> struct CPixelTraits<CGrayColor> {
	static const int Bytes = 1;
	// Grey rows hold ink density: white is 0.
	static const uint8 Fill = 0;
};

int stripCount(int height, int rowsPerStrip)
{
	return static_cast<int>((static_cast<ZObj::int64>(height) + rowsPerStrip - 1) / rowsPerStrip);
}

// A short row: an error above the rows the source may lack, otherwise marked and completed in white from
// the first pixel not fully read.
template <class TWriter>
void completeShortRow(CReadImageStream& stream, TWriter* writer, int row, int height, int missingRowsAllowed,
					  uint8* bytes, int firstMissingByte, int rowBytes, uint8 fill)
{
	if (row < height - missingRowsAllowed) {
		RaiseImageCheck(MsgInvalidImageFile(), stream.GetFileName());
	}
	writer->SetTruncated(row);
	std::memset(bytes + firstMissingByte, fill, rowBytes - firstMissingByte);
}

// Reads rows first .. last - 1 of a block from the stream into the writer; `imageRow` maps a local row to
// the image's row.
template <class TWriter, class TPixel>
void readBlock(CReadImageStream& stream, TWriter* writer, int first, int last, int imageOffset, int width, int height,
			   int missingRowsAllowed)
{
	typedef CPixelTraits<TPixel> TTraits;
	const int rowBytes = TTraits::Bytes * width;
	for (int r = first; r < last; r++) {
		const int y = imageOffset + r;
		uint8* row = reinterpret_cast<uint8*>(writer->GetLine(y));
		const int read = stream.Read(row, rowBytes);
		if (read != rowBytes) {
			completeShortRow(stream, writer, y, height, missingRowsAllowed, row, read / TTraits::Bytes * TTraits::Bytes,
							 rowBytes, TTraits::Fill);
		}
		writer->ReleaseLine(y);
	}
}

// Walks a stream standing at `block` to the block of `local` and reads it; the stream starts over after
// the bottom block of `rows`.
template <class TWriter, class TPixel>
void fetchBlock(CReadImageStream& stream, int& block, TWriter* writer, int local, int rows, int imageOffset, int width,
				int height, int rowsPerBlock, int missingRowsAllowed)
{
	const ZObj::int64 blockBytes = static_cast<ZObj::int64>(rowsPerBlock) * CPixelTraits<TPixel>::Bytes * width;
	ZOBJ_ASSERT(blockBytes <= 0x7FFFFFFF);
	if (local < static_cast<ZObj::int64>(block) * rowsPerBlock) {
		stream.Reset();
		block = 0;
	}
	while (static_cast<ZObj::int64>(block + 1) * rowsPerBlock <= local) {
		stream.Skip(static_cast<int>(blockBytes));
		block++;
	}
	const int first = block * rowsPerBlock;
	const int last = static_cast<int>(std::min<ZObj::int64>(static_cast<ZObj::int64>(first) + rowsPerBlock, rows));
	ZOBJ_ASSERT(first <= local && local < last);
	readBlock<TWriter, TPixel>(stream, writer, first, last, imageOffset, width, height, missingRowsAllowed);
	block++;
	if (last >= rows) {
		stream.Reset();
		block = 0;
	}
}

void readSize(const IImageInfo* info, int& width, int& height)
{
	ZOBJ_ASSERT(info != nullptr);
	width = info->GetWidth();
	height = info->GetHeight();
}

// One non-null stream per strip of the image.
void checkStrips(const std::vector<CReadImageStreamPtr>& strips, int height, int rowsPerStrip)
{
	ZOBJ_ASSERT(static_cast<int>(strips.size()) == stripCount(height, rowsPerStrip));
	for (const CReadImageStreamPtr& strip : strips) {
		ZOBJ_ASSERT(strip != nullptr);
	}
}

} // namespace

template <class TFetcher, class TWriter, class TPixel>
CSimpleImageFetcher<TFetcher, TWriter, TPixel>::CSimpleImageFetcher(const IImageInfo* info, CReadImageStream* _source,
																	int _rowsPerBlock, int _missingRowsAllowed)
	: source(_source), currentBlock(0), width(0), height(0), rowsPerBlock(_rowsPerBlock),
	  missingRowsAllowed(_missingRowsAllowed)
{
	ZOBJ_ASSERT(source != nullptr);
	readSize(info, width, height);
	ZOBJ_ASSERT(rowsPerBlock >= 1 && width >= 1 && height >= 1 && missingRowsAllowed >= 0);
}

template <class TFetcher, class TWriter, class TPixel>
void CSimpleImageFetcher<TFetcher, TWriter, TPixel>::Fetch(int line, TWriter* writer)
{
	ZOBJ_ASSERT(line >= 0 && line < height);
	ZOBJ_ASSERT(writer != nullptr);
	fetchBlock<TWriter, TPixel>(*source, currentBlock, writer, line, height, 0, width, height, rowsPerBlock,
								missingRowsAllowed);
}

// Run-length rows from one byte per pixel; every row from the current block to the requested one is read.
template <>
void CSimpleImageFetcher<IRLEImageFetcher, IRLEImageWriter, CRleStroke>::Fetch(int line, IRLEImageWriter* writer)
{
	ZOBJ_ASSERT(line >= 0 && line < height);
	ZOBJ_ASSERT(writer != nullptr);
	int start = currentBlock * rowsPerBlock;
	if (line < start) {
		source->Reset();
		start = 0;
	}
	const int last = static_cast<int>(
		std::min<ZObj::int64>((static_cast<ZObj::int64>(line) / rowsPerBlock + 1) * rowsPerBlock, height));
	std::vector<uint8> scratch(std::max(width, MinimumScratchRow));
	for (int r = start; r < last; r++) {
		const int read = source->Read(scratch.data(), width);
		if (read != width) {
			completeShortRow(*source, writer, r, height, missingRowsAllowed, scratch.data(), read, width, 1);
		}
		CRleStroke* out = writer->GetLineBuffer(r);
		for (int x = 0; x < width;) {
			if (scratch[x] != 0) {
				x++;
				continue;
			}
			const int begin = x;
			while (x < width && scratch[x] == 0) {
				x++;
			}
			*out++ = MakeRleStroke(begin, x);
		}
		*out++ = RleTerminator();
		writer->CommitLine(r, out);
		writer->ReleaseLine(r);
	}
	currentBlock = line / rowsPerBlock + 1;
}

template class CSimpleImageFetcher<IRGBImageFetcher, IRGBImageWriter, CRGBColor>;
template class CSimpleImageFetcher<IGrayImageFetcher, IGrayImageWriter, CGrayColor>;
template class CSimpleImageFetcher<IRLEImageFetcher, IRLEImageWriter, CRleStroke>;

template <class TFetcher, class TWriter, class TPixel>
CImageFetcherByStrips<TFetcher, TWriter, TPixel>::CImageFetcherByStrips(const std::vector<CReadImageStreamPtr>& _strips,
																		const IImageInfo* info, int _rowsPerStrip,
																		int _rowsPerBlock, int _missingRowsAllowed)
	: strips(_strips), blockPositions(_strips.size(), 0), width(0), height(0), rowsPerStrip(_rowsPerStrip),
	  rowsPerBlock(_rowsPerBlock), missingRowsAllowed(_missingRowsAllowed)
{
	readSize(info, width, height);
	// A rows-per-strip below 1 has no strip count to compare with.
	ZOBJ_ASSERT(rowsPerStrip >= 1);
	ZOBJ_ASSERT(rowsPerBlock >= 1 && width >= 1 && height >= 1);
	checkStrips(strips, height, rowsPerStrip);
}

template <class TFetcher, class TWriter, class TPixel>
void CImageFetcherByStrips<TFetcher, TWriter, TPixel>::Fetch(int line, TWriter* writer)
{
	ZOBJ_ASSERT(line >= 0 && line < height);
	ZOBJ_ASSERT(writer != nullptr);
	const int strip = line / rowsPerStrip;
	ZOBJ_ASSERT(strip < static_cast<int>(strips.size()));
	const int first = strip * rowsPerStrip;
	const int rows = std::min(rowsPerStrip, height - first);
	fetchBlock<TWriter, TPixel>(*strips[strip], blockPositions[strip], writer, line - first, rows, first, width, height,
								rowsPerBlock, missingRowsAllowed);
}

template class CImageFetcherByStrips<IRGBImageFetcher, IRGBImageWriter, CRGBColor>;
template class CImageFetcherByStrips<IGrayImageFetcher, IGrayImageWriter, CGrayColor>;

CRLEImageFetcherOverStrips::CRLEImageFetcherOverStrips(const std::vector<CReadImageStreamPtr>& _strips,
													   const IImageInfo* info, int _rowsPerStrip,
													   int _missingRowsAllowed)
	: strips(_strips), width(0), height(0), rowsPerStrip(_rowsPerStrip), missingRowsAllowed(_missingRowsAllowed)
{
	readSize(info, width, height);
	ZOBJ_ASSERT(rowsPerStrip >= 1);
	ZOBJ_ASSERT(width >= 1 && height >= 1 && width <= RleMaxWidth);
	checkStrips(strips, height, rowsPerStrip);
}

CReadImageStream& CRLEImageFetcherOverStrips::startStrip(int line, IRLEImageWriter* writer, int& first, int& last)
{
	ZOBJ_ASSERT(line >= 0 && line < height);
	ZOBJ_ASSERT(writer != nullptr);
	const int strip = line / rowsPerStrip;
	ZOBJ_ASSERT(strip < static_cast<int>(strips.size()));
	CReadImageStream& stream = *strips[strip];
	stream.Reset();
	first = strip * rowsPerStrip;
	last = std::min(first + rowsPerStrip, height);
	return stream;
}

CRLEImageFetcherByBWStrips::CRLEImageFetcherByBWStrips(const std::vector<CReadImageStreamPtr>& strips,
													   const IImageInfo* info, int rowsPerStrip, int missingRowsAllowed)
	: CRLEImageFetcherOverStrips(strips, info, rowsPerStrip, missingRowsAllowed)
{}

void CRLEImageFetcherByBWStrips::Fetch(int line, IRLEImageWriter* writer)
{
	int first = 0;
	int last = 0;
	CReadImageStream& stream = startStrip(line, writer, first, last);
	const int rowBytes = (width + 7) / 8;
	if (static_cast<int>(row.size()) < rowBytes) {
		row.resize(rowBytes);
	}
	for (int r = first; r < last; r++) {
		const int read = stream.Read(row.data(), rowBytes);
		if (read != rowBytes) {
			completeShortRow(stream, writer, r, height, missingRowsAllowed, row.data(), read, rowBytes, 0xFF);
		}
		CRleStroke* out = writer->GetLineBuffer(r);
		CRleStroke* end = PackedBitsToRleLines(row.data(), width, out, 0, rowBytes, 1);
		writer->CommitLine(r, end);
		writer->ReleaseLine(r);
	}
	stream.Reset();
}

CRLEImageFetcherByRLEStrips::CRLEImageFetcherByRLEStrips(const std::vector<CReadImageStreamPtr>& strips,
														 const IImageInfo* info, int rowsPerStrip,
														 int missingRowsAllowed)
	: CRLEImageFetcherOverStrips(strips, info, rowsPerStrip, missingRowsAllowed)
{}

void CRLEImageFetcherByRLEStrips::Fetch(int line, IRLEImageWriter* writer)
{
	int first = 0;
	int last = 0;
	CReadImageStream& stream = startStrip(line, writer, first, last);
	const int chunkBytes = RleChunkBytesPerPixel * width;
	std::vector<CRleStroke> chunk(chunkBytes / RleWordBytes);
	int words = 0;
	int next = 0;
	auto readChunk = [&]() {
		const int read = stream.Read(chunk.data(), chunkBytes);
		if (read == 0 || read % RleWordBytes != 0) {
			RaiseImageCheck(MsgInvalidImageFile(), stream.GetFileName());
		}
		words = read / RleWordBytes;
		next = 0;
	};
	readChunk();
	for (int r = first; r < last; r++) {
		CRleStroke* out = writer->GetLineBuffer(r);
		// Strokes are ascending with a white pixel between them, which also keeps a row inside the writer's
		// row buffer (room for the longest valid row of the width).
		int previousEnd = -1;
		for (;;) {
			if (next == words) {
				readChunk();
			}
			const CRleStroke stroke = chunk[next++];
			if (IsRleTerminator(stroke)) {
				break;
			}
			ZOBJ_ASSERT(stroke.Start >= 0 && stroke.Start < stroke.End && stroke.End <= width);
			ZOBJ_ASSERT(stroke.Start > previousEnd);
			previousEnd = stroke.End;
			*out++ = stroke;
		}
		*out++ = RleTerminator();
		writer->CommitLine(r, out);
		writer->ReleaseLine(r);
	}
	stream.Reset();
}

} // namespace Image
