#include "MemoryRLEImage.h"

#include <Image/ImageFiles.h>

#include <ZObj/Archive.h>

#include <cstring>

namespace Image {

namespace {

// Strokes the stream writer collects before each write (64 KiB).
const int WriteBufferStrokes = 16384;
const int StrokeBytes = static_cast<int>(sizeof(CRleStroke));

bool isValidRow(const CRleStroke* row, int width)
{
	return IsValidRleImage(row, width, 1);
}

// Writing may start at the file's end (a file the rows are appended to), which the reading seek refuses.
void seekForWriting(ZObj::CBaseFile& file, ZObj::int64 start)
{
	if (start == file.GetLength() && start >= 0) {
		file.Seek(start, ZObj::CBaseFile::SP_Begin);
		return;
	}
	CheckedSeek(file, start, ZObj::CBaseFile::SP_Begin);
}

} // namespace

CCompactableMemoryRLEImage::CCompactableMemoryRLEImage(int width_, int height_, int resolution)
	: CBaseMemoryRLEImage(true, width_, height_, resolution)
{}

CCompactableMemoryRLEImage::CCompactableMemoryRLEImage(const IImageInfo* info) : CBaseMemoryRLEImage(true, info) {}

void CCompactableMemoryRLEImage::FreeUnusedMemory()
{
	allocator->FreeUnusedStrips(lines.GetPtr(), height);
}

bool CCompactableMemoryRLEImage::ReadLinesFromFile(ZObj::CBaseFile& file, ZObj::int64 start)
{
	CheckedSeek(file, start, ZObj::CBaseFile::SP_Begin);
	// Strokes read ahead of the current row stay in the buffer for the next one.
	ZObj::CArray<CRleStroke> buffer;
	buffer.SetSize(lineCapacity);
	int held = 0;
	for (int y = 0; y < height; y++) {
		// Fill the buffer; a partial stroke at the end is left in the file.
		const int wanted = (lineCapacity - held) * StrokeBytes;
		const int got = wanted > 0 ? file.Read(buffer.GetPtr() + held, wanted) : 0;
		const int partial = got % StrokeBytes;
		if (partial != 0) {
			file.Seek(-partial, ZObj::CBaseFile::SP_Current);
		}
		held += got / StrokeBytes;
		// The row must end inside what was read.
		if (held == 0) {
			return false;
		}
		const int length = GetRleLineLength(buffer.GetPtr(), held);
		if (length < 0) {
			return false;
		}
		// Copy the row, check it, and keep what follows it for the next row.
		CRleStroke* row = AllocateRow(y, length);
		std::memcpy(row, buffer.GetPtr(), static_cast<std::size_t>(length) * sizeof(CRleStroke));
		if (!isValidRow(row, width)) {
			return false;
		}
		allocator->ReleaseBuffer(row + length);
		held -= length;
		std::memmove(buffer.GetPtr(), buffer.GetPtr() + length, static_cast<std::size_t>(held) * sizeof(CRleStroke));
	}
	return true;
}

void CCompactableMemoryRLEImage::WriteLinesToFile(ZObj::CBaseFile& file, ZObj::int64 start) const
{
	seekForWriting(file, start);
	const ZObj::int64 all = static_cast<ZObj::int64>(lineCapacity) * height;
	const int bufferSize = static_cast<int>(
		all < WriteBufferStrokes ? (all > lineCapacity ? all : lineCapacity)
								 : (WriteBufferStrokes > lineCapacity ? WriteBufferStrokes : lineCapacity));
	ZObj::CArray<CRleStroke> buffer;
	buffer.SetSize(bufferSize);
	int used = 0;
	for (int y = 0; y < height; y++) {
		const CRleStroke* row = GetStoredRow(y);
		ZOBJ_ASSERT(isValidRow(row, width));
		const int length = GetRleLineLength(row, lineCapacity);
		if (used + length > bufferSize) {
			file.Write(buffer.GetPtr(), used * StrokeBytes);
			used = 0;
		}
		std::memcpy(buffer.GetPtr() + used, row, static_cast<std::size_t>(length) * sizeof(CRleStroke));
		used += length;
	}
	if (used > 0) {
		file.Write(buffer.GetPtr(), used * StrokeBytes);
	}
}

void CCompactableMemoryRLEImage::StoreLinesToArchive(ZObj::CArchive& archive) const
{
	ZOBJ_ASSERT(archive.IsStoring());
	for (int y = 0; y < height; y++) {
		const CRleStroke* row = GetStoredRow(y);
		ZOBJ_ASSERT(isValidRow(row, width));
		const ZObj::int32 length = GetRleLineLength(row, lineCapacity);
		archive << length;
		archive.Write(row, length * StrokeBytes);
	}
}

void CCompactableMemoryRLEImage::LoadLinesFromArchive(ZObj::CArchive& archive)
{
	ZOBJ_ASSERT(archive.IsLoading());
	for (int y = 0; y < height; y++) {
		// The stored length: at least the row's end marker, at most what a row of the width can hold.
		const ZObj::int32 length = archive.readSimpleType<ZObj::int32>();
		if (length < 1 || length > lineCapacity) {
			archive.ThrowBadArchive();
		}
		// The strokes, read straight into the row and checked before the row is kept: the row's end marker
		// must be its last stroke, not one before it.
		CRleStroke* row = AllocateRow(y, length);
		archive.Read(row, length * StrokeBytes);
		if (GetRleLineLength(row, length) != length || !isValidRow(row, width)) {
			archive.ThrowBadArchive();
		}
		CommitRow(y, row + length);
	}
}

} // namespace Image
