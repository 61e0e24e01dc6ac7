#pragma once
// What the document targets do with a document that opened: read every image, property, converter and
// auxiliary object, and pack it again. Everything a damaged folder may raise is a check or file error.

#include "Image/Services/Core/DocumentStore/ImageDocumentImpl.h"

namespace LectraFuzz {

inline void ReadWholeDocument(Image::CImageDocumentImpl& document)
{
	ZObj::CPtr<Image::IImage> images[] = {document.GetImage(), document.GetGrayImage(), document.GetBlackWhiteImage()};
	for (const ZObj::CPtr<Image::IImage>& image : images) {
		ZObj::CPtr<Image::IImageInfo> info = image->GetImageInfo();
		ZObj::CPtr<Image::IImageReader> reader = image->GetReader();
		for (int y = 0; y < info->GetHeight(); y++) {
			switch (image->GetColorType()) {
			case Image::CT_Gray:
				dynamic_cast<Image::IGrayImageReader&>(*reader).GetLine(y);
				break;
			case Image::CT_RGB:
				dynamic_cast<Image::IRGBImageReader&>(*reader).GetLine(y);
				break;
			case Image::CT_BW:
				dynamic_cast<Image::IRLEImageReader&>(*reader).GetLine(y);
				break;
			}
			reader->ReleaseLine(y);
		}
	}
	ZObj::CArray<ZObj::CUnicodeString> names;
	document.GetPropertyNames(names);
	document.GetAuxiliaryDataKeys(names);
	for (const ZObj::CUnicodeString& key : names) {
		document.GetAuxiliaryData(key);
	}
	document.GetBaseImageRegion();
	ZObj::CMemoryFile packed;
	ZObj::CArchive archive(&packed, ZObj::CArchive::D_Store);
	document.PackToArchive(archive);
	archive.Close();
}

} // namespace LectraFuzz
