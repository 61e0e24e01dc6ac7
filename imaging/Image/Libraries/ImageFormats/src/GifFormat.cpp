// GIF over giflib, reading only: the first image of the file painted on its logical screen, whose
// background colour fills what the image leaves uncovered. Grey colour maps give 8-bit pages, the others
// 24-bit pages.

#include "FormatCommon.h"

#include <gif_lib.h>

#include <cstring>

namespace Image {

namespace {

bool checkHead(const unsigned char* head, size_t size)
{
	return size >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0);
}

struct CGifSource {
	const CFileBytes* Bytes;
	size_t Position;
};

int readProc(GifFileType* gif, GifByteType* target, int count)
{
	CGifSource* source = static_cast<CGifSource*>(gif->UserData);
	if (count <= 0) {
		return 0;
	}
	const size_t available = source->Bytes->size() - source->Position;
	const size_t taken = std::min(available, static_cast<size_t>(count));
	std::memcpy(target, source->Bytes->data() + source->Position, taken);
	source->Position += taken;
	return static_cast<int>(taken);
}

class CGifHandle {
public:
	explicit CGifHandle(const CFileBytes& bytes) : source{&bytes, 0}
	{
		int error = 0;
		gif = DGifOpen(&source, &readProc, &error);
	}
	~CGifHandle()
	{
		if (gif != nullptr) {
			int error = 0;
			DGifCloseFile(gif, &error);
		}
	}
	CGifHandle(const CGifHandle&) = delete;
	CGifHandle& operator=(const CGifHandle&) = delete;

	GifFileType* gif;

private:
	CGifSource source;
};

bool isGreyMap(const ColorMapObject* map)
{
	for (int i = 0; i < map->ColorCount; i++) {
		const GifColorType& colour = map->Colors[i];
		if (colour.Red != colour.Green || colour.Green != colour.Blue) {
			return false;
		}
	}
	return true;
}

// Moves to the first image and reads its descriptor; false when the file has none or is damaged.
bool findImage(GifFileType* gif)
{
	for (;;) {
		GifRecordType record = UNDEFINED_RECORD_TYPE;
		if (DGifGetRecordType(gif, &record) != GIF_OK) {
			return false;
		}
		if (record == IMAGE_DESC_RECORD_TYPE) {
			return DGifGetImageDesc(gif) == GIF_OK;
		}
		if (record != EXTENSION_RECORD_TYPE) {
			return false;
		}
		int code = 0;
		GifByteType* block = nullptr;
		if (DGifGetExtension(gif, &code, &block) != GIF_OK) {
			return false;
		}
		while (block != nullptr) {
			if (DGifGetExtensionNext(gif, &block) != GIF_OK) {
				return false;
			}
		}
	}
}

// The colour map of the first image: its own, or the screen's.
const ColorMapObject* imageColourMap(const GifFileType* gif)
{
	return gif->Image.ColorMap != nullptr ? gif->Image.ColorMap : gif->SColorMap;
}

bool describe(const CFileBytes& bytes, CImageFilePageInfo& info, const ZObj::CUnicodeString& name)
{
	CGifHandle handle(bytes);
	if (handle.gif == nullptr || !findImage(handle.gif)) {
		return false;
	}
	const ColorMapObject* map = imageColourMap(handle.gif);
	if (map == nullptr) {
		return false;
	}
	info.Width = handle.gif->SWidth;
	info.Height = handle.gif->SHeight;
	CheckPageSize(info.Width, info.Height, name);
	info.BitsPerPixel =
		isGreyMap(map) && (handle.gif->SColorMap == nullptr || isGreyMap(handle.gif->SColorMap)) ? 8 : 24;
	return true;
}

void paint(CImageFilePage& page, int x, int y, const GifColorType& colour)
{
	unsigned char* target = page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride);
	if (page.BitsPerPixel == 8) {
		target[x] = colour.Red;
	} else {
		target[3 * x] = colour.Blue;
		target[3 * x + 1] = colour.Green;
		target[3 * x + 2] = colour.Red;
	}
}

bool decode(const CFileBytes& bytes, CImageFilePage& page)
{
	CGifHandle handle(bytes);
	GifFileType* gif = handle.gif;
	if (gif == nullptr || !findImage(gif)) {
		return false;
	}
	const ColorMapObject* map = imageColourMap(gif);
	if (map == nullptr || gif->SWidth != page.Width || gif->SHeight != page.Height) {
		return false;
	}
	// The screen's background colour fills what the image does not cover.
	if (gif->SColorMap != nullptr && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
		const GifColorType background = gif->SColorMap->Colors[gif->SBackGroundColor];
		for (int x = 0; x < page.Width; x++) {
			paint(page, x, 0, background);
		}
		const size_t stride = static_cast<size_t>(page.Stride);
		for (int y = 1; y < page.Height; y++) {
			std::memcpy(page.Pixels.data() + static_cast<size_t>(y) * stride, page.Pixels.data(), stride);
		}
	}
	const GifImageDesc& image = gif->Image;
	if (image.Width < 1 || image.Height < 1 || image.Width > MaxImageSide || image.Height > MaxImageSide ||
		static_cast<long long>(image.Width) * image.Height > MaxImageFilePixels) {
		return false;
	}
	std::vector<GifPixelType> line(static_cast<size_t>(image.Width));
	// Interlaced images store rows in four passes.
	static const int passStart[] = {0, 4, 2, 1};
	static const int passStep[] = {8, 8, 4, 2};
	const int passes = image.Interlace ? 4 : 1;
	for (int pass = 0; pass < passes; pass++) {
		const int start = image.Interlace ? passStart[pass] : 0;
		const int step = image.Interlace ? passStep[pass] : 1;
		for (int row = start; row < image.Height; row += step) {
			if (DGifGetLine(gif, line.data(), image.Width) != GIF_OK) {
				return false;
			}
			const int y = image.Top + row;
			if (y < 0 || y >= page.Height) {
				continue;
			}
			for (int column = 0; column < image.Width; column++) {
				const int x = image.Left + column;
				if (x < 0 || x >= page.Width) {
					continue;
				}
				const int index = line[static_cast<size_t>(column)];
				if (index < map->ColorCount) {
					paint(page, x, y, map->Colors[index]);
				}
			}
		}
	}
	return true;
}

ZObj::CPtr<IImageFile> open(CFileBytesPtr bytes, const ZObj::CUnicodeString& name)
{
	CImageFilePageInfo info;
	if (!checkHead(bytes->data(), bytes->size()) || !describe(*bytes, info, name)) {
		RaiseInvalidFile(name);
	}
	CheckExpansion(info, bytes->size(), name);
	ZObj::CPtr<CImageFileOverBytes> file(new CImageFileOverBytes(name, bytes));
	file->AddPage(info, 5);
	const CImageFileOverBytes* self = file.Ptr();
	file->SetDecoder([self](int, CImageFilePage& page) {
		if (!decode(self->Bytes(), page)) {
			RaiseInvalidFile(self->GetFileName());
		}
	});
	return ZObj::CPtr<IImageFile>(file.Ptr());
}

const wchar_t* const extensions[] = {L"gif", nullptr};

} // namespace

const CFormatDescription GifFormatDescription = {IFFT_Gif, L"GIF", extensions, 0, false, 6, &checkHead, &open, nullptr};

} // namespace Image
