// JPEG over libjpeg-turbo: one-component files become 8-bit pages, the others 24-bit pages; the JFIF
// density gives the resolution.

#include "JpegSession.h"

namespace Image {

namespace {

bool checkHead(const unsigned char* head, size_t size)
{
	return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

void decode(const CFileBytes& bytes, const ZObj::CUnicodeString& name, CImageFilePage& page)
{
	CJpegReadSession session;
	if (!session.ReadHeader(bytes.data(), bytes.size()) || !session.Start() ||
		!session.ReadRows(page.Pixels.data(), static_cast<size_t>(page.Stride), page.Height)) {
		RaiseInvalidFile(name);
	}
}

ZObj::CPtr<IImageFile> open(CFileBytesPtr bytes, const ZObj::CUnicodeString& name)
{
	CImageFilePageInfo info;
	{
		CJpegReadSession session;
		if (!checkHead(bytes->data(), bytes->size()) || !session.ReadHeader(bytes->data(), bytes->size())) {
			RaiseInvalidFile(name);
		}
		session.GetInfo(info);
	}
	CheckPageSize(info.Width, info.Height, name);
	CheckExpansion(info, bytes->size(), name);
	ZObj::CPtr<CImageFileOverBytes> file(new CImageFileOverBytes(name, bytes));
	file->AddPage(info, 7);
	const CImageFileOverBytes* self = file.Ptr();
	file->SetDecoder([self](int, CImageFilePage& page) { decode(self->Bytes(), self->GetFileName(), page); });
	return ZObj::CPtr<IImageFile>(file.Ptr());
}

const wchar_t* const extensions[] = {L"jpg", L"jpeg", L"jpe", L"jfif", nullptr};

// Quality of files the format writes.
const int WriteQuality = 90;

void write(const CImageFilePage& page, CFileBytes& out)
{
	WriteJpegBytes(page, WriteQuality, out);
}

} // namespace

void WriteJpegBytes(const CImageFilePage& page, int quality, CFileBytes& out)
{
	CheckPageForWriting(page);
	ZOBJ_ASSERT(quality >= 1 && quality <= 100);
	if (page.BitsPerPixel == 1) {
		// JPEG has no bitonal form: the page goes in as grey.
		CImageFilePage grey;
		CImageFilePageInfo info{page.Width, page.Height, 8, page.HorizontalResolution, page.VerticalResolution};
		AllocatePage(grey, info);
		for (int y = 0; y < page.Height; y++) {
			const unsigned char* source =
				page.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(page.Stride);
			unsigned char* target = grey.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(grey.Stride);
			for (int x = 0; x < page.Width; x++) {
				target[x] = (source[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
			}
		}
		WriteJpegBytes(grey, quality, out);
		return;
	}
	CJpegWriteSession session;
	if (!session.Start(page.Width, page.Height, page.BitsPerPixel / 8, quality, page.HorizontalResolution) ||
		!session.WriteRows(page.Pixels.data(), static_cast<size_t>(page.Stride), page.Height) || !session.Finish(out)) {
		ZObj::ThrowMemoryException();
	}
}

const CFormatDescription JpegFormatDescription = {IFFT_Jpeg, L"JPEG",	 extensions, 0,		true,
												  3,		 &checkHead, &open,		 &write};

} // namespace Image
