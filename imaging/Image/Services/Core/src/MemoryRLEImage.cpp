#include "MemoryRLEImage.h"

#include "ImageHeapManager.h"

namespace Image {

using ZObj::CPtr;

int GetRleLineLength(const CRleStroke* strokes, int limit)
{
	for (int i = 0; i < limit; i++) {
		if (IsRleTerminator(strokes[i])) {
			return i + 1;
		}
	}
	return -1;
}

// ---------------------------------------------------------------------------------------------------------
// Strips

CRLEStripAllocator::CRLEStripAllocator() : stripSize(-1) {}

CRLEStripAllocator::~CRLEStripAllocator()
{
	for (int i = strips.Size() - 1; i >= 0; i--) {
		ZObj::doFree(strips[i].Start);
	}
}

void CRLEStripAllocator::SetStripSize(int strokes)
{
	ZOBJ_ASSERT(stripSize == -1);
	ZOBJ_ASSERT(strokes >= 1 && strokes <= MaxStripSize);
	stripSize = strokes;
}

CRleStroke* CRLEStripAllocator::GetBuffer(int count)
{
	ZOBJ_ASSERT(count >= 1 && count <= stripSize);
	if (strips.IsEmpty() || stripSize - strips.Last().Used < count) {
		CStrip strip;
		{
			ZObj::CMemoryManagerSwitcher imageHeap(CImageHeapManager::Instance());
			strip.Start =
				static_cast<CRleStroke*>(ZObj::doAlloc(static_cast<std::size_t>(stripSize) * sizeof(CRleStroke)));
		}
		strip.Used = 0;
		try {
			strips.Add(strip);
		} catch (...) {
			ZObj::doFree(strip.Start);
			throw;
		}
	}
	return strips.Last().Start + strips.Last().Used;
}

void CRLEStripAllocator::ReleaseBuffer(const CRleStroke* end)
{
	ZOBJ_ASSERT(!strips.IsEmpty());
	CStrip& last = strips.Last();
	const std::ptrdiff_t used = end - last.Start;
	ZOBJ_ASSERT(used >= last.Used && used <= stripSize);
	last.Used = static_cast<int>(used);
}

void CRLEStripAllocator::freeStrip(int index)
{
	ZObj::doFree(strips[index].Start);
	strips.DeleteAt(index);
}

void CRLEStripAllocator::FreeUnusedStrips(CRleStroke* const* rows, int rowCount)
{
	// 1, 2. The strips, each listed until a live row is found in it.
	if (strips.IsEmpty()) {
		return;
	}
	ZObj::CArray<int> unused;
	for (int i = 0; i < strips.Size(); i++) {
		unused.Add(i);
	}
	// 3. Rows in order take their strip off the list.
	for (int y = 0; y < rowCount && !unused.IsEmpty(); y++) {
		const CRleStroke* row = rows[y];
		if (row == nullptr) {
			continue;
		}
		for (int k = 0; k < unused.Size(); k++) {
			const CStrip& strip = strips[unused[k]];
			if (strip.Start <= row && row < strip.Start + stripSize) {
				unused.DeleteAt(k);
				break;
			}
		}
	}
	// 4. From the back, so that the listed indexes stay valid.
	for (int k = unused.Size() - 1; k >= 0; k--) {
		freeStrip(unused[k]);
	}
}

// ---------------------------------------------------------------------------------------------------------
// Image

CBaseMemoryRLEImage::CBaseMemoryRLEImage(bool compactable, int width_, int height_, int resolution)
	: CMemoryImage(width_, height_, resolution), lineCapacity(0), width(0), height(0), writer(nullptr)
{
	init(compactable);
}

CBaseMemoryRLEImage::CBaseMemoryRLEImage(bool compactable, const IImageInfo* info)
	: CMemoryImage(info), lineCapacity(0), width(0), height(0), writer(nullptr)
{
	init(compactable);
}

void CBaseMemoryRLEImage::init(bool compactable)
{
	if (compactable) {
		allocator.reset(new CRLECompactableStripAllocator());
	} else {
		allocator.reset(new CRLEStripAllocator());
	}
	width = imageInfo().GetWidth();
	height = imageInfo().GetHeight();
	ZOBJ_ASSERT(width >= 1);
	ZOBJ_ASSERT(height >= 1);
	// Strokes hold 16-bit columns: a wider image would wrap them.
	RleCheckSize(width, height);
	lines.Add(nullptr, height);
	lineCapacity = RleLineCapacity(width);
	const ZObj::int64 strokes = static_cast<ZObj::int64>(height) * lineCapacity;
	allocator->SetStripSize(
		static_cast<int>(strokes < CRLEStripAllocator::MaxStripSize ? strokes : CRLEStripAllocator::MaxStripSize));
}

CBaseMemoryRLEImage::~CBaseMemoryRLEImage() {}

CPtr<IImageReader> CBaseMemoryRLEImage::GetReader() const
{
	ZOBJ_ASSERT(writer == nullptr);
	return CPtr<IImageReader>(new CBaseMemoryRLEImageReader(this));
}

CPtr<IImageWriter> CBaseMemoryRLEImage::GetWriter()
{
	ZOBJ_ASSERT(readers.IsEmpty());
	ZOBJ_ASSERT(writer == nullptr);
	return CPtr<IImageWriter>(new CBaseMemoryRLEImageWriter(this));
}

CRleStroke* CBaseMemoryRLEImage::AllocateRow(int y, int count)
{
	ZOBJ_ASSERT(y >= 0 && y < height);
	ZOBJ_ASSERT(count >= 1 && count <= lineCapacity);
	CRleStroke* row = allocator->GetBuffer(count);
	lines[y] = row;
	return row;
}

void CBaseMemoryRLEImage::CommitRow(int y, const CRleStroke* end)
{
	ZOBJ_ASSERT(y >= 0 && y < height);
	const CRleStroke* row = lines[y];
	ZOBJ_ASSERT(row != nullptr);
	const std::ptrdiff_t length = end - row;
	ZOBJ_ASSERT(length >= 1 && length <= lineCapacity);
	ZOBJ_ASSERT(IsRleTerminator(end[-1]));
	allocator->ReleaseBuffer(end);
}

const CRleStroke* CBaseMemoryRLEImage::GetStoredRow(int y) const
{
	ZOBJ_ASSERT(y >= 0 && y < height);
	ZOBJ_ASSERT(lines[y] != nullptr);
	return lines[y];
}

CBaseMemoryRLEImage::CBaseMemoryRLEImageReader::CBaseMemoryRLEImageReader(const CBaseMemoryRLEImage* image_)
	: image(image_)
{
	ZOBJ_ASSERT(!image->readers.Has(this));
	image->readers.Add(this);
}

CBaseMemoryRLEImage::CBaseMemoryRLEImageReader::~CBaseMemoryRLEImageReader()
{
	const int index = image->readers.Find(this);
	if (index >= 0) {
		image->readers.DeleteAt(index);
	}
}

const CRleStroke* CBaseMemoryRLEImage::CBaseMemoryRLEImageReader::GetLine(int y)
{
	const CRleStroke* row = image->GetStoredRow(y);
	rowsInUse.Set(y);
	return row;
}

void CBaseMemoryRLEImage::CBaseMemoryRLEImageReader::ReleaseLine(int y)
{
	ZOBJ_ASSERT(rowsInUse.Has(y));
	rowsInUse.Reset(y);
}

CBaseMemoryRLEImage::CBaseMemoryRLEImageWriter::CBaseMemoryRLEImageWriter(CBaseMemoryRLEImage* image_)
	: image(image_), lineCapacity(image_->lineCapacity < 2 ? 2 : image_->lineCapacity), lineOpen(false)
{
	image->writer = this;
}

CBaseMemoryRLEImage::CBaseMemoryRLEImageWriter::~CBaseMemoryRLEImageWriter()
{
	image->writer = nullptr;
}

CRleStroke* CBaseMemoryRLEImage::CBaseMemoryRLEImageWriter::GetLineBuffer(int y)
{
	return GetLineBuffer(y, lineCapacity);
}

CRleStroke* CBaseMemoryRLEImage::CBaseMemoryRLEImageWriter::GetLineBuffer(int y, int count)
{
	ZOBJ_ASSERT(count <= lineCapacity);
	ZOBJ_ASSERT(!lineOpen);
	ZOBJ_ASSERT(!rowsInUse.Has(y));
	ZOBJ_ASSERT(y >= 0 && y < image->height);
	rowsInUse.Set(y);
	lineOpen = true;
	return image->AllocateRow(y, count);
}

void CBaseMemoryRLEImage::CBaseMemoryRLEImageWriter::CommitLine(int y, const CRleStroke* end)
{
	ZOBJ_ASSERT(lineOpen);
	ZOBJ_ASSERT(rowsInUse.Has(y));
	lineOpen = false;
	image->CommitRow(y, end);
}

void CBaseMemoryRLEImage::CBaseMemoryRLEImageWriter::ReleaseLine(int y)
{
	ZOBJ_ASSERT(!lineOpen);
	ZOBJ_ASSERT(rowsInUse.Has(y));
	rowsInUse.Reset(y);
}

CRleStroke* CBaseMemoryRLEImage::CBaseMemoryRLEImageWriter::GetLine(int y)
{
	ZOBJ_ASSERT(!rowsInUse.Has(y));
	CRleStroke* row = const_cast<CRleStroke*>(image->GetStoredRow(y));
	rowsInUse.Set(y);
	return row;
}

void CBaseMemoryRLEImage::CBaseMemoryRLEImageWriter::SetTruncated(int)
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"a run-length image cannot be truncated", 0);
}

CMemoryRLEImage::CMemoryRLEImage(int width_, int height_, int resolution)
	: CBaseMemoryRLEImage(false, width_, height_, resolution)
{}

CMemoryRLEImage::CMemoryRLEImage(const IImageInfo* info) : CBaseMemoryRLEImage(false, info) {}

} // namespace Image
