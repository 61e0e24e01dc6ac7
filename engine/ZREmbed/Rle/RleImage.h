#pragma once
// Bilevel images as run-length rows. A body is one heap block: reference count, byte size of the run area,
// height, width, one stored terminator, then the rows (see RleLines.h). CRleImage is the copy-on-write
// handle to a body; a null handle means "no image" (several operations give it for an image without black
// pixels). Bodies are shared between threads (worker threads hold line images of one layout), so their
// counts change atomically; the count 0x7FFFFFFF marks a body that is never counted or freed.

#include "RleLines.h"

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

#include <atomic>

namespace PAVO4 {

struct CRleImageBody {
	std::atomic<int32_t> RefCount;
	int32_t ByteSize;
	int32_t Height;
	int32_t Width;
	TRleRun StoredTerminator;

	TRleRun* Rows() { return reinterpret_cast<TRleRun*>(reinterpret_cast<char*>(this) + HeaderSize); }
	const TRleRun* Rows() const
	{
		return reinterpret_cast<const TRleRun*>(reinterpret_cast<const char*>(this) + HeaderSize);
	}
	int Capacity() const { return ByteSize / 4; }

	// A body with room for `words` runs: count 0, the stored terminator written; the caller fills the
	// height, width and rows.
	static CRleImageBody* Create(int words);
	static void Destroy(CRleImageBody* body);

	static constexpr int HeaderSize = 20;
	// Count of bodies that live for the whole process.
	static constexpr int32_t Permanent = 0x7FFFFFFF;
};

// A body of the same byte size, height, width and rows; its count is 0.
CRleImageBody* CloneRleImage(const CRleImageBody* body);

class CRleImage {
public:
	CRleImage() : body(nullptr) {}
	explicit CRleImage(CRleImageBody* body) : body(body) { addRef(); }
	CRleImage(const CRleImage& other) : body(other.body) { addRef(); }
	CRleImage(CRleImage&& other) noexcept : body(other.body) { other.body = nullptr; }
	~CRleImage() { release(); }
	CRleImage& operator=(const CRleImage& other);
	CRleImage& operator=(CRleImage&& other) noexcept;

	bool IsNull() const { return body == nullptr; }
	const CRleImageBody* Body() const { return body; }
	int Width() const { return body->Width; }
	int Height() const { return body->Height; }
	const TRleRun* Rows() const { return body->Rows(); }
	void Release();
	// Makes the body private (clones a shared one) and gives its rows for writing.
	CRleImageBody* MakePrivate();

	// Builds an image from rows laid out one after the other.
	static CRleImage FromRows(const TRleRun* rows, int height, int width);

	// Queries.
	int GetDataLength() const;
	void CountNarrowRuns(int maxLength, int& count, int& length, int& dataLength) const;
	int CountBlackInRect(const ZObj::CRect& rect) const;
	int CountBlack() const;
	uint32_t GetHash() const;

	// New images; the source is unchanged.
	CRleImage DownscaleByTwo() const;
	CRleImage EnlargeByTwo() const;
	static CRleImage ScaleByPowerOfTwo(const CRleImage& image, int power);
	CRleImage Invert() const;
	CRleImage CropToRect(const ZObj::CRect& rect) const;
	CRleImage Transpose() const;
	// Gives the offsets removed by the column trim (vertical, horizontal).
	CRleImage VerticalErode(int count, int& topOffset, int& leftOffset) const;

	// In place (copy on write first).
	void MirrorHorizontally();
	void MirrorVertically();
	void RotateRight();
	void RotateLeft();
	void Rotate180();
	void ScaleToWidth(int newWidth);
	int Shear(int numerator, int denominator);
	void DilateRight(int count);
	void ErodeRightKeepingPixels(int count);
	void ErodeRight(int count, int& topOffset, int& leftOffset);
	void TrimToContent(int& topRemoved, int& leftRemoved);
	void RemoveNarrowRuns(int maxLength);
	void GrowRunsRight(int count);
	void ClearOutsideRect(const ZObj::CRect& rect);
	static void PasteRect(const CRleImage& source, CRleImage& target, const ZObj::CRect& rect);
	void Compact();

private:
	CRleImageBody* body;

	void addRef() const;
	void release();
	void replaceBody(CRleImageBody* newBody);
	void trimColumns(int& topOffset, int& leftOffset);
};

// Appends the address of every row and, last, the address just behind the last row (height + 1 entries).
void CollectRleLineStarts(const CRleImage& image, ZObj::CArray<const TRleRun*>& starts);

} // namespace PAVO4
