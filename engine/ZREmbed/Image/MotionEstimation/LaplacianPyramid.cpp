#include "LaplacianPyramid.h"

#include <ZObj/Exceptions.h>

#include <cstring>

namespace Image_PAVO4 {

namespace {

// Levels of at least this value count towards the bright grey level.
const int BrightFloor = 20;
const double BrightShare = 0.55;
// Values of the dither table: 0 .. 31 with dithering, a fixed half step without.
const int DitherMask = 31;
const unsigned char FixedOffset = 16;

const CImageOverZeltImage& overZeltImage(const ZObj::CPtr<IImage>& image)
{
	const CImageOverZeltImage* view = dynamic_cast<const CImageOverZeltImage*>(image.Ptr());
	ZOBJ_ASSERT(view != nullptr);
	ZOBJ_ASSERT(view->GetConstZeltImage()->BitsPerPixel == 8);
	return *view;
}

int checkedBytes(long long bytes)
{
	if (bytes < 0 || bytes > 0x7FFFFFFF) {
		ZObj::ThrowMemoryException();
	}
	return static_cast<int>(bytes);
}

} // namespace

ZObj::CPtr<IImage> CloneGrayImage(const ZObj::CPtr<IImage>& image, bool readOnly)
{
	const CZeltImage& record = *overZeltImage(image).GetConstZeltImage();
	return ZObj::CPtr<IImage>(new CDetachedImageOverZeltImage(record, !readOnly));
}

int GetBrightGrayLevel(const ZObj::CPtr<IImage>& image, int left, int top, int right, int bottom)
{
	ZOBJ_ASSERT(image.Ptr() != nullptr);
	const CZeltImage& record = *overZeltImage(image).GetConstZeltImage();
	left = left > 0 ? left : 0;
	top = top > 0 ? top : 0;
	right = right < record.ImageWidth ? right : record.ImageWidth;
	bottom = bottom < record.ImageHeight ? bottom : record.ImageHeight;
	long long histogram[256] = {};
	ZObj::CPtr<IGrayImageReader> reader = image->GetGrayReader();
	for (int y = top; y < bottom; y++) {
		const unsigned char* row = reader->GetLine(y);
		for (int x = left; x < right; x++) {
			histogram[row[x]]++;
		}
		reader->ReleaseLine(y);
	}
	long long bright = 0;
	for (int level = BrightFloor; level < 256; level++) {
		bright += histogram[level];
	}
	const long long target = static_cast<long long>(BrightShare * static_cast<double>(bright));
	long long sum = 0;
	for (int level = BrightFloor; level < 256; level++) {
		sum += histogram[level];
		if (sum > target) {
			return level;
		}
	}
	return 0;
}

ZObj::CPtr<IImage> CreateGrayImageOver(int width, int height, int resolution, CZeltImage& record, CByteArray& pixels)
{
	ZOBJ_ASSERT(width >= 0 && height >= 0);
	pixels.SetSize(checkedBytes(static_cast<long long>(width) * height));
	record.ImageWidth = width;
	record.ImageHeight = height;
	record.ImageByteWidth = width;
	record.BitsPerPixel = 8;
	record.Resolution = resolution;
	record.Image = pixels.Size() > 0 ? pixels.GetPtr() : nullptr;
	return CreateWritableImageOverZeltImage(&record);
}

ZObj::CPtr<IImage> DetachGrayImage(const CZeltImage& record, CByteArray& pixels)
{
	ZOBJ_ASSERT(record.BitsPerPixel == 8);
	return ZObj::CPtr<IImage>(new CDetachedImageOverZeltImage(record, pixels, false));
}

ZObj::CPtr<IImage> CopyGrayImageInto(const ZObj::CPtr<IImage>& image, CZeltImage& record, CByteArray& pixels)
{
	const CZeltImage& source = *overZeltImage(image).GetConstZeltImage();
	const int bytes = checkedBytes(static_cast<long long>(source.ImageHeight) * source.ImageByteWidth);
	pixels.SetSize(bytes);
	if (bytes > 0) {
		std::memcpy(pixels.GetPtr(), source.Image, static_cast<size_t>(bytes));
	}
	record = source;
	record.BitsPerPixel = 8;
	record.Image = bytes > 0 ? pixels.GetPtr() : nullptr;
	return CreateWritableImageOverZeltImage(&record);
}

CLaplacianPyramid::CLaplacianPyramid(const ZObj::CPtr<IImage>& image, int levels, bool dither_)
	: width(0), height(0), levelCount(levels), dither(dither_), levelRecords(), baseRecord(), random(0)
{
	// 1. Checks.
	ZOBJ_ASSERT(image.Ptr() != nullptr && image->GetColorType() == ICT_Gray);
	ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	const int smaller = width < height ? width : height;
	int allowed = 0;
	while (allowed + 1 < 31 && (1 << (allowed + 1)) < smaller) {
		allowed++;
	}
	ZOBJ_ASSERT(allowed < MaxLevels && levels >= 0 && levels <= allowed);
	// 2. Padded base size.
	const int unit = 1 << levels;
	const int paddedWidth = (width + unit - 1) / unit * unit;
	const int paddedHeight = (height + unit - 1) / unit * unit;
	// 3. Dither table.
	const int larger = paddedWidth > paddedHeight ? paddedWidth : paddedHeight;
	ditherTable.SetSize(255 + larger);
	random.Seed(0);
	for (int i = 0; i < ditherTable.Size(); i++) {
		ditherTable[i] = dither ? static_cast<unsigned char>(random.Next() & DitherMask) : FixedOffset;
	}
	// 4. Level 0, padded by repeating the last column and row.
	if (paddedWidth == width && paddedHeight == height) {
		levelImages.Add(image);
	} else {
		ZOBJ_ASSERT(info->GetHorizontalResolution() == info->GetVerticalResolution());
		ZObj::CPtr<IImage> base =
			CreateGrayImageOver(paddedWidth, paddedHeight, info->GetHorizontalResolution(), baseRecord, basePixels);
		const CZeltImage& source = *image->GetConstZeltImage();
		for (int y = 0; y < paddedHeight; y++) {
			const unsigned char* in = static_cast<const unsigned char*>(source.Image) +
									  static_cast<long long>(y < height ? y : height - 1) * source.ImageByteWidth;
			unsigned char* out = basePixels.GetPtr() + static_cast<long long>(y) * paddedWidth;
			std::memcpy(out, in, static_cast<size_t>(width));
			std::memset(out + width, in[width - 1], static_cast<size_t>(paddedWidth - width));
		}
		levelImages.Add(base);
	}
	// 5. The reduced levels.
	for (int k = 1; k <= levels; k++) {
		reduce(*levelImages[k - 1], levelRecords[k - 1], levelPixels[k - 1]);
		levelImages.Add(CreateWritableImageOverZeltImage(&levelRecords[k - 1]));
	}
}

void CLaplacianPyramid::filterLine(const unsigned char* p, int n, unsigned char* q)
{
	// Kernel 1, 8, 14, 8, 1 on the even positions, borders mirrored; inner outputs take a dither value.
	const int offset = static_cast<int>(random.Next() & 0xFF);
	q[0] = static_cast<unsigned char>((14 * p[0] + 16 * p[1] + 2 * p[2] + 16) >> 5);
	for (int x = 2; x < n - 2; x += 2) {
		q[x / 2] = static_cast<unsigned char>(
			(p[x - 2] + 8 * p[x - 1] + 14 * p[x] + 8 * p[x + 1] + p[x + 2] + ditherTable[offset + x]) >> 5);
	}
	q[n / 2 - 1] = static_cast<unsigned char>((p[n - 4] + 8 * p[n - 3] + 15 * p[n - 2] + 8 * p[n - 1] + 16) >> 5);
}

void CLaplacianPyramid::reduce(const IImage& sourceImage, CZeltImage& record, CByteArray& pixels)
{
	const CZeltImage& source = *sourceImage.GetConstZeltImage();
	const int w = source.ImageWidth;
	const int h = source.ImageHeight;
	ZOBJ_ASSERT(w % 2 == 0 && h % 2 == 0 && w >= 4 && h >= 4);
	// Rows first into a half-width image, then its columns into the level.
	CByteArray rows;
	rows.SetSize(checkedBytes(static_cast<long long>(w / 2) * h));
	for (int y = 0; y < h; y++) {
		filterLine(static_cast<const unsigned char*>(source.Image) + static_cast<long long>(y) * source.ImageByteWidth,
				   w, rows.GetPtr() + static_cast<long long>(y) * (w / 2));
	}
	CreateGrayImageOver(w / 2, h / 2, source.Resolution / 2, record, pixels);
	CByteArray column;
	column.SetSize(h);
	CByteArray reduced;
	reduced.SetSize(h / 2);
	for (int x = 0; x < w / 2; x++) {
		for (int y = 0; y < h; y++) {
			column[y] = rows[y * (w / 2) + x];
		}
		filterLine(column.GetPtr(), h, reduced.GetPtr());
		for (int y = 0; y < h / 2; y++) {
			pixels[y * (w / 2) + x] = reduced[y];
		}
	}
}

ZObj::CPtr<IImage> CLaplacianPyramid::GetLevel(int level)
{
	ZOBJ_ASSERT(level >= 1 && level <= levelCount);
	return DetachGrayImage(levelRecords[level - 1], levelPixels[level - 1]);
}

} // namespace Image_PAVO4
