#include "Nv21Converters.h"

#include "Nv21Simd.h"

#include <algorithm>
#include <cstring>

namespace Image_PAVO4 {

namespace {

// Turned frames are converted in tiles, so that the destination rows a tile writes (one per source
// column) stay in the cache while the tile is done. Tiles start at even columns and rows.
const int TileRows = 16;
const int TileColumns = 64;

// Where source pixel (0, y) lands in a destination of `stride` bytes per row and `pixelBytes` per pixel,
// and the step from one source column to the next.
void destinationOfRow(int code, int width, int height, int y, long long stride, int pixelBytes, long long& at,
					  long long& step)
{
	switch (code) {
	case 0:
		at = y * stride;
		step = pixelBytes;
		break;
	case 1:
		at = static_cast<long long>(height - 1 - y) * pixelBytes;
		step = stride;
		break;
	case 2:
		at = (height - 1 - y) * stride + static_cast<long long>(width - 1) * pixelBytes;
		step = -pixelBytes;
		break;
	case 3:
		at = (width - 1) * stride + static_cast<long long>(y) * pixelBytes;
		step = -stride;
		break;
	default:
		ZOBJ_INTERNAL_ERROR_TEXT(L"unexpected value of code", 0);
	}
}

// A read-only image made from a frame: the frame's luma plane in place, or a converted copy.
class CNv21FrameImage : public IImage {
public:
	explicit CNv21FrameImage(const CNV21Image& frame)
		: lumaRecord(GetLumaPlaneRecord(frame)), source(CreateImageOverZeltImage(&lumaRecord))
	{}
	explicit CNv21FrameImage(const ZObj::CPtr<CMemoryImage>& converted) : source(converted) {}

	ZObj::CPtr<IImageInfo> GetImageInfo() override { return source->GetImageInfo(); }
	int GetColorType() const override { return source->GetColorType(); }
	ZObj::CPtr<IGrayImageReader> GetGrayReader() override { return source->GetGrayReader(); }
	ZObj::CPtr<IRGBImageReader> GetRGBReader() override { return source->GetRGBReader(); }
	ZObj::CPtr<IGrayImageWriter> GetGrayWriter() override
	{
		ZOBJ_INTERNAL_ERROR_TEXT(L"a converted frame is read-only", 0);
	}
	ZObj::CPtr<IRGBImageWriter> GetRGBWriter() override
	{
		ZOBJ_INTERNAL_ERROR_TEXT(L"a converted frame is read-only", 0);
	}
	CZeltImage* GetZeltImage() override { ZOBJ_INTERNAL_ERROR_TEXT(L"a converted frame is read-only", 0); }
	const CZeltImage* GetConstZeltImage() const override { return source->GetConstZeltImage(); }

private:
	// Declared before `source`, which may read it: built first, destroyed last.
	CZeltImage lumaRecord{};
	ZObj::CPtr<IImage> source;
};

// An empty image of the frame's turned size.
ZObj::CPtr<CMemoryImage> newTurnedImage(const CNV21Image& frame, int bitsPerPixel)
{
	int newWidth = 0;
	int newHeight = 0;
	RotatedFrameSize(frame.Width, frame.Height, frame.Rotation, newWidth, newHeight);
	return ZObj::CPtr<CMemoryImage>(new CMemoryImage(newWidth, newHeight, bitsPerPixel, frame.Resolution));
}

// The caller's destination has the frame's turned size, the given depth and room for its rows.
void checkTurnedDestination(const CNV21Image& frame, const CZeltImage& destination, int bitsPerPixel)
{
	ZOBJ_ASSERT(frame.Rotation >= 0 && frame.Rotation <= 3);
	int newWidth = 0;
	int newHeight = 0;
	RotatedFrameSize(frame.Width, frame.Height, frame.Rotation, newWidth, newHeight);
	ZOBJ_ASSERT(destination.BitsPerPixel == bitsPerPixel && destination.ImageWidth == newWidth &&
				destination.ImageHeight == newHeight &&
				destination.ImageByteWidth >= static_cast<long long>(newWidth) * (bitsPerPixel / 8));
}

// Hands every source row segment [x0, x1) of row y within columns [left, right) and rows [top, bottom), with
// the destination pixel of column x0 and the step to the next column, to `convert(y, x0, x1, pixel, step)`:
// tile by tile when the frame is turned, whole rows when it is not. `left` is even, and so segments start
// at even columns.
template <class TConvert>
void forEachTurnedSegment(const CNV21Image& frame, const CZeltImage& destination, int pixelBytes, int left, int right,
						  int top, int bottom, TConvert convert)
{
	unsigned char* out = static_cast<unsigned char*>(destination.Image);
	const int tileColumns = frame.Rotation == 0 ? right - left : TileColumns;
	const int tileRows = frame.Rotation == 0 ? bottom - top : TileRows;
	for (int y0 = top; y0 < bottom; y0 += tileRows) {
		const int y1 = std::min(bottom, y0 + tileRows);
		for (int x0 = left; x0 < right; x0 += tileColumns) {
			const int x1 = std::min(right, x0 + tileColumns);
			for (int y = y0; y < y1; y++) {
				long long at = 0;
				long long step = 0;
				destinationOfRow(frame.Rotation, frame.Width, frame.Height, y, destination.ImageByteWidth, pixelBytes,
								 at, step);
				convert(y, x0, x1, out + at + x0 * step, step);
			}
		}
	}
}

// The whole frame, or what the vector kernels left of it: the columns from `doneColumns` on in every row,
// and the rows from `doneRows` on left of them.
template <class TConvert>
void forEachRemainingSegment(const CNV21Image& frame, const CZeltImage& destination, int pixelBytes, int doneColumns,
							 int doneRows, TConvert convert)
{
	forEachTurnedSegment(frame, destination, pixelBytes, doneColumns, frame.Width, 0, frame.Height, convert);
	forEachTurnedSegment(frame, destination, pixelBytes, 0, doneColumns, doneRows, frame.Height, convert);
}

} // namespace

void RotatedFrameSize(int width, int height, int rotationCode, int& newWidth, int& newHeight)
{
	const bool swapped = rotationCode == 1 || rotationCode == 3;
	newWidth = swapped ? height : width;
	newHeight = swapped ? width : height;
}

CZeltImage GetLumaPlaneRecord(const CNV21Image& frame)
{
	CZeltImage record{};
	record.ImageWidth = frame.Width;
	record.ImageHeight = frame.Height;
	record.ImageByteWidth = frame.Width;
	record.BitsPerPixel = 8;
	record.Resolution = frame.Resolution;
	record.Image = const_cast<void*>(frame.Data);
	return record;
}

ZObj::CPtr<IImage> CreateImageFromNv21(const CNV21Image* frame, bool applyRotation)
{
	ZOBJ_ASSERT(frame != nullptr);
	if (applyRotation && frame->Rotation != 0) {
		return ZObj::CPtr<IImage>(new CNv21FrameImage(CreateRotatedLumaImage(*frame)));
	}
	return ZObj::CPtr<IImage>(new CNv21FrameImage(*frame));
}

ZObj::CPtr<IImage> CreateRGBImageFromNv21(const CNV21Image* frame, bool)
{
	ZOBJ_ASSERT(frame != nullptr);
	return ZObj::CPtr<IImage>(new CNv21FrameImage(ConvertNv21ToRGB(*frame)));
}

namespace {

// The turned luma bytes of the frame's columns and rows from (`doneColumns`, `doneRows`) on, as above.
void turnRemainingLuma(const CNV21Image& frame, const CZeltImage& destination, int doneColumns, int doneRows)
{
	const int width = frame.Width;
	const unsigned char* luma = static_cast<const unsigned char*>(frame.Data);
	const auto copySegment = [luma, width](int y, int x0, int x1, unsigned char* pixel, long long step) {
		const unsigned char* row = luma + static_cast<long long>(y) * width;
		for (int x = x0; x < x1; x++, pixel += step) {
			*pixel = row[x];
		}
	};
	forEachRemainingSegment(frame, destination, 1, doneColumns, doneRows, copySegment);
}

} // namespace

void RotateLumaInto(const CNV21Image& frame, const CZeltImage& destination)
{
	checkTurnedDestination(frame, destination, 8);
	const int width = frame.Width;
	const unsigned char* luma = static_cast<const unsigned char*>(frame.Data);
	unsigned char* out = static_cast<unsigned char*>(destination.Image);
	if (frame.Rotation == 0) {
		for (int y = 0; y < frame.Height; y++) {
			std::memcpy(out + static_cast<long long>(y) * destination.ImageByteWidth,
						luma + static_cast<long long>(y) * width, static_cast<size_t>(width));
		}
		return;
	}
	int doneColumns = 0;
	int doneRows = 0;
	TurnLumaBlocks(luma, width, frame.Height, frame.Rotation, out, destination.ImageByteWidth, doneColumns, doneRows);
	turnRemainingLuma(frame, destination, doneColumns, doneRows);
}

void RotateLumaIntoReference(const CNV21Image& frame, const CZeltImage& destination)
{
	checkTurnedDestination(frame, destination, 8);
	turnRemainingLuma(frame, destination, 0, 0);
}

ZObj::CPtr<CMemoryImage> CreateRotatedLumaImage(const CNV21Image& frame)
{
	ZOBJ_ASSERT(frame.Rotation >= 1 && frame.Rotation <= 3);
	ZObj::CPtr<CMemoryImage> image = newTurnedImage(frame, 8);
	RotateLumaInto(frame, *image->GetConstZeltImage());
	return image;
}

namespace {

// Converts source columns [x0, x1) of row y; x0 is even.
void convertRowSegment(const unsigned char* lumaRow, const unsigned char* chromaRow, int width, int x0, int x1,
					   unsigned char* pixel, long long step)
{
	using namespace Nv21Formula;
	int x = x0;
	// Two columns share one V, U pair.
	for (; x + 1 < x1; x += 2) {
		const int v = chromaRow[x] - ChromaOffset;
		const int u = chromaRow[x + 1] - ChromaOffset;
		WritePixel(pixel, lumaRow[x], v, u);
		WritePixel(pixel + step, lumaRow[x + 1], v, u);
		pixel += 2 * step;
	}
	if (x < x1) {
		// The last column of an odd width has a V of its own but borrows the U of the pair before; a frame
		// one column wide has no U at all and gets neutral chroma.
		const int v = chromaRow[x] - ChromaOffset;
		const int u = width >= 2 ? chromaRow[width - 2] - ChromaOffset : 0;
		WritePixel(pixel, lumaRow[x], v, u);
	}
}

// The colour pixels of the frame's columns and rows from (`doneColumns`, `doneRows`) on, as above.
void convertRemainingColour(const CNV21Image& frame, const CZeltImage& destination, int doneColumns, int doneRows)
{
	const int width = frame.Width;
	const unsigned char* luma = static_cast<const unsigned char*>(frame.Data);
	const unsigned char* chroma = luma + static_cast<long long>(width) * frame.Height;
	const auto convertSegment = [luma, chroma, width](int y, int x0, int x1, unsigned char* pixel, long long step) {
		convertRowSegment(luma + static_cast<long long>(y) * width, chroma + static_cast<long long>(y / 2) * width,
						  width, x0, x1, pixel, step);
	};
	forEachRemainingSegment(frame, destination, 3, doneColumns, doneRows, convertSegment);
}

} // namespace

void ConvertNv21ToRGBInto(const CNV21Image& frame, const CZeltImage& destination)
{
	checkTurnedDestination(frame, destination, 24);
	const int width = frame.Width;
	const int height = frame.Height;
	const unsigned char* luma = static_cast<const unsigned char*>(frame.Data);
	const unsigned char* chroma = luma + static_cast<long long>(width) * height;
	unsigned char* out = static_cast<unsigned char*>(destination.Image);
	int doneColumns = 0;
	int doneRows = 0;
	if (frame.Rotation == 0) {
		const size_t pairs = static_cast<size_t>(width / 2);
		for (int y = 0; y < height; y++) {
			ConvertNv21PairsToBgr(luma + static_cast<long long>(y) * width,
								  chroma + static_cast<long long>(y / 2) * width, pairs,
								  out + static_cast<long long>(y) * destination.ImageByteWidth);
		}
		doneColumns = width - width % 2;
		doneRows = height;
	} else {
		TurnNv21BlocksToBgr(luma, chroma, width, height, frame.Rotation, out, destination.ImageByteWidth, doneColumns,
							doneRows);
	}
	convertRemainingColour(frame, destination, doneColumns, doneRows);
}

void ConvertNv21ToRGBIntoReference(const CNV21Image& frame, const CZeltImage& destination)
{
	checkTurnedDestination(frame, destination, 24);
	convertRemainingColour(frame, destination, 0, 0);
}

ZObj::CPtr<CMemoryImage> ConvertNv21ToRGB(const CNV21Image& frame)
{
	ZOBJ_ASSERT(frame.Rotation >= 0 && frame.Rotation <= 3);
	ZObj::CPtr<CMemoryImage> image = newTurnedImage(frame, 24);
	ConvertNv21ToRGBInto(frame, *image->GetConstZeltImage());
	return image;
}

} // namespace Image_PAVO4
