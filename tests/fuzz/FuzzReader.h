#pragma once
// The body every reader's fuzz target shares: open the bytes as a file of the format and decode every
// page. Damaged input must end in the library's check errors; an internal error or anything else thrown
// is a fault and stops the run.

#include "FuzzSupport.h"

#include "Image/Libraries/ImageFormats/ImageFormats.h"

namespace LectraFuzz {

// Pages decoded per input: a forged page list would otherwise make one input run long.
const int MaxPagesPerInput = 4;

inline int FuzzImageReader(int format, const std::uint8_t* data, std::size_t size)
{
	RunRefusingCleanly([&] {
		auto bytes = std::make_shared<const Image::CFileBytes>(data, data + size);
		ZObj::CPtr<Image::IImageFile> file = Image::OpenImageFileBytes(format, bytes, ZObj::CUnicodeString(L"fuzz"));
		for (int i = 0; i < file->GetPageCount() && i < MaxPagesPerInput; i++) {
			Image::CImageFilePage page;
			Image::LoadPage(*file, i, page);
		}
	});
	return 0;
}

} // namespace LectraFuzz
