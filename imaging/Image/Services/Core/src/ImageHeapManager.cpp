#include "ImageHeapManager.h"

#include <Image/Color.h>

#include <ZObj/Archive.h>
#include <ZObj/Exceptions.h>

#include <cstdlib>

namespace Image {

void* CImageHeapManager::Alloc(int size)
{
	if (size < 0) {
		ZObj::ThrowMemoryException();
	}
	void* block = std::malloc(size == 0 ? 1 : static_cast<std::size_t>(size));
	if (block == nullptr) {
		ZObj::ThrowMemoryException();
	}
	return block;
}

void CImageHeapManager::Free(void* block)
{
	std::free(block);
}

CImageHeapManager* CImageHeapManager::Instance()
{
	static CImageHeapManager instance;
	return &instance;
}

// ---------------------------------------------------------------------------------------------------------
// Colour records

CColor CColor::FromPacked(ZObj::uint32 packed)
{
	CColor color;
	color.Red = static_cast<unsigned char>(packed & 0xFF);
	color.Green = static_cast<unsigned char>((packed >> 8) & 0xFF);
	color.Blue = static_cast<unsigned char>((packed >> 16) & 0xFF);
	const int luminance = Luminance(color.Red, color.Green, color.Blue);
	color.Gray = static_cast<unsigned char>(255 - luminance);
	color.BW = luminance > 128 ? 1 : 0;
	color.Packed = packed;
	return color;
}

ZObj::CArchive& ReadColorFromArchive(ZObj::CArchive& archive, CColor& color)
{
	ZOBJ_ASSERT(archive.IsLoading());
	ZObj::uint32 packed = 0;
	archive >> packed;
	color = CColor::FromPacked(packed);
	return archive;
}

ZObj::CArchive& WriteColorToArchive(ZObj::CArchive& archive, const CColor& color)
{
	ZOBJ_ASSERT(archive.IsStoring());
	return archive << color.Packed;
}

void SerializeColor(ZObj::CArchive& archive, CColor& color)
{
	if (archive.IsLoading()) {
		ReadColorFromArchive(archive, color);
	} else {
		WriteColorToArchive(archive, color);
	}
}

} // namespace Image
