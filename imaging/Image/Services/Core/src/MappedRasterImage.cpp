#include "MappedRasterImage.h"

#include "ImageHeapManager.h"

#include <Image/ImageFiles.h>

#include <ZObj/FileSystem.h>

namespace Image {

using ZObj::CPtr;
using ZObj::int64;

namespace {

// Asked once: touching a band reads one byte per page.
const int PageSize = ZObj::MemoryPageSize();

} // namespace

CMappedRasterImageBase::CMappedRasterImageBase(const ZObj::CUnicodeString& fileName, int headerSize_,
											   ZObj::CMapping::TMappingMode mode_, int width, int height_,
											   int resolution, int lineAlignment_, int bytesPerPixel)
	: mode(mode_), lineSize(0), height(0), linesPerView(0), lineAlignment(lineAlignment_), bitmap(nullptr),
	  headerSize(headerSize_), deleteFile(false)
{
	ZOBJ_ASSERT(width >= 1 && height_ >= 1);
	info = new CImageInfo(width, height_, resolution, resolution);
	openMapping(fileName, bytesPerPixel);
}

CMappedRasterImageBase::CMappedRasterImageBase(const ZObj::CUnicodeString& fileName, int headerSize_,
											   ZObj::CMapping::TMappingMode mode_, const IImageInfo* source,
											   int lineAlignment_, int bytesPerPixel)
	: mode(mode_), lineSize(0), height(0), linesPerView(0), lineAlignment(lineAlignment_), bitmap(nullptr),
	  headerSize(headerSize_), deleteFile(false)
{
	ZOBJ_ASSERT(source != nullptr);
	info = new CImageInfo(source, true);
	openMapping(fileName, bytesPerPixel);
}

void CMappedRasterImageBase::openMapping(ZObj::CUnicodeString fileName, int bytesPerPixel)
{
	// The image's sides and the file's layout.
	const int width = info->GetWidth();
	height = info->GetHeight();
	ZOBJ_ASSERT(width >= 1 && height >= 1);
	ZOBJ_ASSERT(headerSize >= 0);
	ZOBJ_ASSERT(lineAlignment >= 1);
	// Offsets of large images pass 32 bits.
	const int64 lineBytes = static_cast<int64>(width) * bytesPerPixel;
	const int64 alignedLine = (lineBytes + lineAlignment - 1) / lineAlignment * lineAlignment;
	ZOBJ_ASSERT(alignedLine <= INT32_MAX);
	lineSize = static_cast<int>(alignedLine);
	const int64 fileSize = alignedLine * height + headerSize;
	// No file name: a temporary file deleted with the image.
	if (fileName.IsEmpty()) {
		MakeTempFileName(fileName, ZObj::FileSystem::GetVirtualRootDir(), L"tmp");
		deleteFile = true;
	}
	// The file, mapped.
	mapping.reset(new ZObj::CFileMapping(fileName, mode, fileSize));
	// Views of about BandBytes each, made when first needed.
	linesPerView = BandBytes / lineSize > 1 ? BandBytes / lineSize : 1;
	views.Add(nullptr, (height + linesPerView - 1) / linesPerView);
}

CMappedRasterImageBase::~CMappedRasterImageBase()
{
	for (int band = 0; band < views.Size(); band++) {
		if (views[band] != nullptr) {
			closeBand(band);
		}
	}
	const ZObj::CUnicodeString fileName = mapping->GetFile().UnicodeName();
	mapping.reset();
	if (deleteFile) {
		try {
			ZObj::FileSystem::Remove(fileName);
		} catch (ZObj::CException* exception) {
			ZObj::Warning(exception);
			exception->Delete();
		}
	}
}

void CMappedRasterImageBase::mapBand(int band)
{
	// Views are image buffers.
	ZObj::CMemoryManagerSwitcher imageHeap(CImageHeapManager::Instance());
	// A band is mapped once; its lines' place in the file.
	ZOBJ_ASSERT(views[band] == nullptr);
	const int64 firstLine = static_cast<int64>(band) * linesPerView;
	const int64 offset = headerSize + firstLine * lineSize;
	const int64 lines = height - firstLine < linesPerView ? height - firstLine : linesPerView;
	const int64 size = lines * lineSize;
	// Map this band's lines.
	ZObj::uint8* view = mode == ZObj::CMapping::MM_ReadOnly
							? const_cast<ZObj::uint8*>(mapping->GetReadView(offset, size))
							: mapping->GetWriteView(offset, size);
	ZOBJ_ASSERT(view != nullptr);
	views[band] = view;
	// Page faults of the band at once rather than during pixel work.
	volatile ZObj::uint8 sink = 0;
	for (int64 at = 0; at < size; at += PageSize) {
		sink = sink + view[at];
	}
	(void)sink;
}

void CMappedRasterImageBase::closeBand(int band)
{
	ZOBJ_ASSERT(band >= 0 && band < views.Size());
	ZOBJ_ASSERT(views[band] != nullptr);
	ZObj::uint8* view = views[band];
	views[band] = nullptr;
	if (mode != ZObj::CMapping::MM_ReadOnly) {
		mapping->Flush();
	}
	mapping->CloseView(view);
}

ZObj::uint8* CMappedRasterImageBase::lineAddress(int y)
{
	ZOBJ_ASSERT(y >= 0 && y < height);
	const int band = y / linesPerView;
	if (views[band] == nullptr) {
		mapBand(band);
	}
	return views[band] + static_cast<std::ptrdiff_t>(y % linesPerView) * lineSize;
}

void CMappedRasterImageBase::FreeUnusedMemory()
{
	// Lines held by any reader or writer.
	ZObj::CDynamicBitSet<> held;
	for (const CLinesAccessor* accessor : accessors) {
		held |= accessor->held;
	}
	// Bands from the last to the first, each against the highest held line not above it.
	int last = -1;
	for (int line = held.FirstElement(); line >= 0; line = held.NextElement(line)) {
		last = line;
	}
	for (int band = views.Size() - 1; band >= 0; band--) {
		if (views[band] == nullptr) {
			continue;
		}
		const int first = band * linesPerView;
		if (last < first) {
			closeBand(band);
			continue;
		}
		ZOBJ_ASSERT(last < first + linesPerView);
		int below = -1;
		for (int line = held.FirstElement(); line >= 0 && line < first; line = held.NextElement(line)) {
			below = line;
		}
		last = below;
	}
}

CMappedRasterImageBase::CLinesAccessor::CLinesAccessor(const CMappedRasterImageBase* image_)
	: image(const_cast<CMappedRasterImageBase*>(image_))
{
	ZOBJ_ASSERT(!image->accessors.Has(this));
	image->accessors.Add(this);
}

CMappedRasterImageBase::CLinesAccessor::~CLinesAccessor()
{
	const int index = image->accessors.Find(this);
	if (index >= 0) {
		image->accessors.DeleteAt(index);
	}
}

ZObj::uint8* CMappedRasterImageBase::CLinesAccessor::takeLine(int y)
{
	ZObj::uint8* line = image->lineAddress(y);
	held.Set(y);
	return line;
}

void CMappedRasterImageBase::CLinesAccessor::releaseLine(int y)
{
	ZOBJ_ASSERT(held.Has(y));
	held.Reset(y);
}

template <class P, class R, class W, TColorType C> CPtr<IImageWriter> CMappedRasterImage<P, R, W, C>::GetWriter()
{
	ZOBJ_ASSERT(mode == ZObj::CMapping::MM_ReadWrite);
	return CPtr<IImageWriter>(new CWriter(this));
}

template <class P, class R, class W, TColorType C> void CMappedRasterImage<P, R, W, C>::CWriter::SetTruncated(int)
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"a mapped image cannot be truncated", 0);
}

template class CMappedRasterImage<CGrayColor, IGrayImageReader, IGrayImageWriter, CT_Gray>;
template class CMappedRasterImage<CRGBColor, IRGBImageReader, IRGBImageWriter, CT_RGB>;

} // namespace Image
