#pragma once
// Bitonal images in memory: one pointer per row into large strips of strokes. A row is written by taking
// room at the free end of the last strip and giving back what the row did not use, so rows lie back to
// back and a strip costs one allocation. Rewritten rows leave their old strokes behind; the compactable
// image frees strips that no row points into any more.
//
// Access rule as for every in-memory image: any number of readers or one writer, checked, not locked.

#include "MemoryImage.h"

#include <Image/Libraries/ImageStructs/RleLine.h>
#include <Image/MemoryConsumer.h>

#include <ZObj/BitSet.h>

#include <memory>

namespace ZObj {
class CArchive;
class CBaseFile;
} // namespace ZObj

namespace Image {

// The number of strokes of the line beginning at `strokes`, terminator included, looking at no more than
// `limit` strokes; -1 when no terminator lies among them.
int GetRleLineLength(const CRleStroke* strokes, int limit);

class CRLEStrokesAllocator {
public:
	virtual ~CRLEStrokesAllocator() {}
	// Room for at least `count` strokes at the free end of the last strip; nothing counts as used yet.
	virtual CRleStroke* GetBuffer(int count) = 0;
	// The strokes of the last strip before `end` count as used.
	virtual void ReleaseBuffer(const CRleStroke* end) = 0;
};

class CRLEStripAllocator : public CRLEStrokesAllocator {
public:
	// A strip holds at most 65536 strokes (256 KiB).
	static const int MaxStripSize = 65536;

	CRLEStripAllocator();
	~CRLEStripAllocator() override;

	// Once, before the first buffer.
	void SetStripSize(int strokes);
	CRleStroke* GetBuffer(int count) override;
	void ReleaseBuffer(const CRleStroke* end) override;

	int GetStripCount() const { return strips.Size(); }
	int GetStripSize() const { return stripSize; }
	int GetUsedCount(int strip) const { return strips[strip].Used; }
	// Frees the strips that no row points into (rows never move).
	void FreeUnusedStrips(CRleStroke* const* rows, int rowCount);

private:
	struct CStrip {
		CRleStroke* Start;
		int Used;
	};
	ZObj::CArray<CStrip> strips;
	int stripSize;

	void freeStrip(int index);
};

class CRLECompactableStripAllocator : public CRLEStripAllocator {};

class CBaseMemoryRLEImage : public CMemoryImage {
public:
	~CBaseMemoryRLEImage() override;

	TColorType GetColorType() const override { return CT_BW; }
	ZObj::CPtr<IImageReader> GetReader() const override;
	ZObj::CPtr<IImageWriter> GetWriter() override;

	int GetLineCapacity() const { return lineCapacity; }
	// Room for `count` strokes for row y, which points there from now on.
	CRleStroke* AllocateRow(int y, int count);
	// The row ends just before `end`, whose preceding stroke must be the terminator.
	void CommitRow(int y, const CRleStroke* end);
	const CRleStroke* GetStoredRow(int y) const;

	class CBaseMemoryRLEImageReader : public IRLEImageReader {
	public:
		explicit CBaseMemoryRLEImageReader(const CBaseMemoryRLEImage* image);
		~CBaseMemoryRLEImageReader() override;
		void ReleaseLine(int y) override;
		const CRleStroke* GetLine(int y) override;

	private:
		ZObj::CPtr<const CBaseMemoryRLEImage> image;
		ZObj::CDynamicBitSet<> rowsInUse;
	};

	class CBaseMemoryRLEImageWriter : public IRLEImageWriter {
	public:
		explicit CBaseMemoryRLEImageWriter(CBaseMemoryRLEImage* image);
		~CBaseMemoryRLEImageWriter() override;
		void ReleaseLine(int y) override;
		void SetTruncated(int y) override;
		CRleStroke* GetLineBuffer(int y) override;
		CRleStroke* GetLineBuffer(int y, int count) override;
		void CommitLine(int y, const CRleStroke* end) override;
		CRleStroke* GetLine(int y) override;

	private:
		ZObj::CPtr<CBaseMemoryRLEImage> image;
		int lineCapacity;
		ZObj::CDynamicBitSet<> rowsInUse;
		bool lineOpen;
	};

protected:
	// The compactable image gets the allocator that can free strips.
	CBaseMemoryRLEImage(bool compactable, int width, int height, int resolution);
	CBaseMemoryRLEImage(bool compactable, const IImageInfo* info);

	int lineCapacity;
	int width;
	int height;
	ZObj::CArray<CRleStroke*> lines;
	mutable ZObj::CArray<const CBaseMemoryRLEImageReader*> readers;
	CBaseMemoryRLEImageWriter* writer;
	std::unique_ptr<CRLEStripAllocator> allocator;

private:
	void init(bool compactable);
};

class CMemoryRLEImage : public CBaseMemoryRLEImage {
public:
	CMemoryRLEImage(int width, int height, int resolution);
	explicit CMemoryRLEImage(const IImageInfo* info);

	const CRLEStripAllocator& GetAllocator() const { return *allocator; }
};

class CCompactableMemoryRLEImage : public CBaseMemoryRLEImage, public GarbageCollector::IMemoryConsumer {
public:
	CCompactableMemoryRLEImage(int width, int height, int resolution);
	explicit CCompactableMemoryRLEImage(const IImageInfo* info);

	// Frees every strip that no row points into.
	void FreeUnusedMemory() override;

	// Rows from a row stream at the position; false when the stream ends early or holds an invalid row.
	bool ReadLinesFromFile(ZObj::CBaseFile& file, ZObj::int64 start);
	void WriteLinesToFile(ZObj::CBaseFile& file, ZObj::int64 start) const;
	void StoreLinesToArchive(ZObj::CArchive& archive) const;
	void LoadLinesFromArchive(ZObj::CArchive& archive);

	const CRLEStripAllocator& GetAllocator() const { return *allocator; }
};

} // namespace Image
