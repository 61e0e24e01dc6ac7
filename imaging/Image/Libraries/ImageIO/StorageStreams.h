#pragma once
// The ends of a pixel-stream chain that touch storage: a buffered read stream over a byte range of a file,
// read and write streams over a foundation archive, a write stream into a file, and the guillotine filter
// that keeps a fixed band of bytes from every fixed-length record.

#include "PixelStreams.h"

#include <ZObj/Archive.h>
#include <ZObj/File.h>

namespace Image {

// Opens one named file on request; the caller owns and deletes the file it gets.
class IBaseFileOpener : public virtual ZObj::IObject {
public:
	virtual ZObj::CBaseFile* OpenFile() = 0;
	virtual ZObj::CUnicodeString GetFileName() const = 0;
};

// Opens its file for reading.
class CBaseFileOpener : public IBaseFileOpener {
public:
	explicit CBaseFileOpener(const ZObj::CUnicodeString& fileName) : fileName(fileName) {}
	ZObj::CBaseFile* OpenFile() override;
	ZObj::CUnicodeString GetFileName() const override { return fileName; }

private:
	ZObj::CUnicodeString fileName;
};

// Bytes start .. start + length - 1 of a file, the length clipped to the file; read in chunks of at most
// 512 KiB. Owns the file it opens.
class CFileReadStream : public CReadImageStream {
public:
	CFileReadStream(IBaseFileOpener* opener, ZObj::int64 start, ZObj::int64 maximumLength);
	~CFileReadStream() override;
	void Reset() override;
	int Read(void* buffer, int count) override;
	int Skip(int count) override;
	ZObj::CUnicodeString GetFileName() const override { return fileName; }

	ZObj::int64 GetLength() const { return length; }

private:
	ZObj::CBaseFile* file;
	ZObj::CUnicodeString fileName;
	ZObj::int64 start;
	ZObj::int64 length;
	ZObj::int64 position;
	ZObj::CFastArray<uint8, 1> chunk;
	int chunkPosition;
	int chunkEnd;

	void refill();
};

// The next `length` bytes of a loading archive; never reads past them. Cannot start over.
class CArchiveReadStream : public CReadImageStream {
public:
	CArchiveReadStream(ZObj::CArchive& archive, ZObj::int64 length);
	void Reset() override;
	int Read(void* buffer, int count) override;
	int Skip(int count) override;
	ZObj::CUnicodeString GetFileName() const override { return archive.GetName(); }

private:
	ZObj::CArchive& archive;
	ZObj::int64 endPosition;

	int available(int count) const;
};

class CFileWriteStream : public CWriteImageStream {
public:
	explicit CFileWriteStream(ZObj::CBaseFile* file);
	void Write(const void* data, int count) override;
	void Begin() override {}
	void End() override {}

private:
	ZObj::CBaseFile* file;
};

class CArchiveWriteStream : public CWriteImageStream {
public:
	explicit CArchiveWriteStream(ZObj::CArchive& archive);
	void Write(const void* data, int count) override;
	void Begin() override {}
	void End() override {}

private:
	ZObj::CArchive& archive;
};

// Keeps bytes before .. before + keep - 1 of every record of before + keep + after bytes. Counts are
// multiples of keep.
class CGuillotineStream : public CReadImageFilter {
public:
	CGuillotineStream(CReadImageStream* source, int before, int keep, int after);
	void Reset() override;
	int Read(void* buffer, int count) override;
	int Skip(int count) override;

private:
	int before;
	int keep;
	int recordLength;
	ZObj::CFastArray<uint8, 1000> work;
	// Positive: bytes of an incomplete record at the start of the data area. Negative: bytes of a record
	// already counted as skipped that the source has not passed over yet.
	int carry;

	int sourceBytes(int count) const;
};

} // namespace Image
