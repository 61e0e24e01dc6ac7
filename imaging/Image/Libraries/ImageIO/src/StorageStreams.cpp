#include "../StorageStreams.h"
#include "../FileAccess.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Image {

namespace {

// Large enough that a file is read in few calls, small enough to stay a modest block.
const ZObj::int64 FileChunkBytes = 524288;

} // namespace

ZObj::CBaseFile* CBaseFileOpener::OpenFile()
{
	return new ZObj::CFile(fileName, ZObj::CFile::OpenForReading);
}

CFileReadStream::CFileReadStream(IBaseFileOpener* opener, ZObj::int64 _start, ZObj::int64 maximumLength)
	: file(nullptr), start(_start), length(0), position(0), chunkPosition(0), chunkEnd(0)
{
	ZOBJ_ASSERT(opener != nullptr);
	ZOBJ_ASSERT(start >= 0);
	fileName = opener->GetFileName();
	file = opener->OpenFile();
	ZOBJ_ASSERT(file != nullptr);
	try {
		length = std::min(maximumLength, file->GetLength() - start);
		CheckedSeek(*file, start, ZObj::CBaseFile::SP_Begin);
		ZOBJ_ASSERT(length >= 0);
	} catch (...) {
		delete file;
		throw;
	}
}

CFileReadStream::~CFileReadStream()
{
	delete file;
}

void CFileReadStream::Reset()
{
	CheckedSeek(*file, start, ZObj::CBaseFile::SP_Begin);
	position = 0;
	chunkPosition = 0;
	chunkEnd = 0;
	chunk.FreeBuffer();
}

void CFileReadStream::refill()
{
	const int size = static_cast<int>(std::min(length - position, FileChunkBytes));
	chunk.SetSize(size);
	chunkPosition = 0;
	chunkEnd = size > 0 ? file->Read(chunk.GetPtr(), size) : 0;
}

int CFileReadStream::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	uint8* out = static_cast<uint8*>(buffer);
	int copied = 0;
	while (copied < count) {
		const int want = static_cast<int>(std::min<ZObj::int64>(count - copied, length - position));
		if (want == 0) {
			break;
		}
		const int held = chunkEnd - chunkPosition;
		if (want <= held) {
			std::memcpy(out + copied, chunk.GetPtr() + chunkPosition, want);
			chunkPosition += want;
			position += want;
			copied += want;
			continue;
		}
		if (held > 0) {
			std::memcpy(out + copied, chunk.GetPtr() + chunkPosition, held);
			chunkPosition += held;
			position += held;
			copied += held;
		}
		refill();
		if (chunkEnd == 0) {
			break;
		}
	}
	return copied;
}

int CFileReadStream::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0);
	const int skipped = static_cast<int>(std::min<ZObj::int64>(count, length - position));
	position += skipped;
	const int held = chunkEnd - chunkPosition;
	if (skipped <= held) {
		chunkPosition += skipped;
		return skipped;
	}
	if (position == length) {
		// The range is used up; its end may be the end of the file, where no seek target is valid.
		chunkPosition = chunkEnd = 0;
		return skipped;
	}
	CheckedSeek(*file, skipped - held, ZObj::CBaseFile::SP_Current);
	refill();
	return skipped;
}

CArchiveReadStream::CArchiveReadStream(ZObj::CArchive& _archive, ZObj::int64 length) : archive(_archive)
{
	ZOBJ_ASSERT(archive.IsLoading());
	ZOBJ_ASSERT(length >= 1);
	endPosition = archive.GetPosition() + length;
}

void CArchiveReadStream::Reset()
{
	ZOBJ_INTERNAL_ERROR_TEXT(L"an archive stream cannot be reset", 0);
}

int CArchiveReadStream::available(int count) const
{
	return static_cast<int>(
		std::max<ZObj::int64>(0, std::min<ZObj::int64>(count, endPosition - archive.GetPosition())));
}

int CArchiveReadStream::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	const int size = available(count);
	if (size > 0) {
		archive.Read(buffer, size);
	}
	return size;
}

int CArchiveReadStream::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0);
	const int size = available(count);
	if (size > 0) {
		std::vector<uint8> scratch(size);
		archive.Read(scratch.data(), size);
	}
	return size;
}

CFileWriteStream::CFileWriteStream(ZObj::CBaseFile* _file) : file(_file)
{
	ZOBJ_ASSERT(file != nullptr);
}

void CFileWriteStream::Write(const void* data, int count)
{
	CheckBufferAndCount(data, count);
	file->Write(data, count);
}

CArchiveWriteStream::CArchiveWriteStream(ZObj::CArchive& _archive) : archive(_archive)
{
	ZOBJ_ASSERT(archive.IsStoring());
}

void CArchiveWriteStream::Write(const void* data, int count)
{
	CheckBufferAndCount(data, count);
	archive.Write(data, count);
}

CGuillotineStream::CGuillotineStream(CReadImageStream* _source, int _before, int _keep, int after)
	: CReadImageFilter(_source), before(_before), keep(_keep), recordLength(0), carry(0)
{
	ZOBJ_ASSERT(before >= 0 && after >= 0 && keep >= 1);
	recordLength = before + keep + after;
}

void CGuillotineStream::Reset()
{
	source->Reset();
	carry = 0;
}

int CGuillotineStream::sourceBytes(int count) const
{
	const ZObj::int64 bytes = static_cast<ZObj::int64>(count) / keep * recordLength;
	ZOBJ_ASSERT(bytes <= 0x7FFFFFFF - recordLength);
	return static_cast<int>(bytes);
}

int CGuillotineStream::Read(void* buffer, int count)
{
	CheckBufferAndCount(buffer, count);
	ZOBJ_ASSERT(count % keep == 0);
	if (count == 0) {
		return 0;
	}
	const int need = sourceBytes(count);
	work.SetSize(recordLength + need);
	uint8* data = work.GetPtr() + recordLength;
	const int total = source->Read(data + carry, need - carry) + carry;
	if (total <= 0) {
		carry = total;
		return 0;
	}
	const int full = total / recordLength;
	carry = total % recordLength;
	uint8* out = static_cast<uint8*>(buffer);
	for (int i = 0; i < full; i++) {
		std::memcpy(out + i * keep, data + i * recordLength + before, keep);
	}
	if (carry > 0) {
		std::memmove(data, data + full * recordLength, carry);
	}
	return full * keep;
}

int CGuillotineStream::Skip(int count)
{
	ZOBJ_ASSERT(count >= 0 && count % keep == 0);
	const int total = source->Skip(sourceBytes(count) - carry) + carry;
	if (total <= 0) {
		carry = total;
		return 0;
	}
	const int records = (total + recordLength - 1) / recordLength;
	carry = total - records * recordLength;
	return records * keep;
}

} // namespace Image
