#pragma once
// The engine's model of recognised text: text blocks (region, line images from document analysis,
// recognised lines with words and characters) and barcode lines, with its flat export (PavoRecords.h).
// Plain owner classes without virtual operations; memory comes from the current memory manager.
//
// Coordinates are pixels of the image the layout currently refers to. A quadrangle holds the images of a
// rectangle's corners in the order bottom-left, top-left, top-right, bottom-right; all zeros means none
// (only Transform fills it, and copies never carry it).

#include <Lectra/PavoRecords.h>
#include <ZREmbed/Rle/RleImage.h>
#include <ZREmbed/UnSup/RectRegion.h>

#include <ZObj/Array.h>
#include <ZObj/UnicodeString.h>

#include <cstdint>

class COutputBufferHolder;

namespace PAVO4 {

class CImageTransformationInfo;
class CPrebuiltTextLayoutInfo;
class CPrebuiltTextBlockInfo;

// An array of pointers whose objects it owns.
template <class T> class COwnedPtrArray {
public:
	COwnedPtrArray() {}
	~COwnedPtrArray() { DeleteAll(); }
	COwnedPtrArray(const COwnedPtrArray&) = delete;
	COwnedPtrArray& operator=(const COwnedPtrArray&) = delete;

	int Size() const { return items.Size(); }
	T& operator[](int index) const { return *items[index]; }
	// Takes ownership.
	T& Add(T* item)
	{
		items.SetBufferSize(items.Size() + 1);
		items.Add(item);
		return *item;
	}
	// Deletes one object; the ones behind it move up.
	void DeleteAt(int index)
	{
		T* item = items[index];
		items.DeleteAt(index);
		delete item;
	}
	void DeleteAll()
	{
		for (int i = 0; i < items.Size(); i++) {
			delete items[i];
		}
		items.DeleteAll();
	}

private:
	ZObj::CArray<T*> items;
};

// The bounding rectangle of both; an empty rectangle contributes nothing.
ZObj::CRect UniteRects(const ZObj::CRect& a, const ZObj::CRect& b);

struct CCharVariant {
	uint32_t Code;
	uint32_t Confidence; // 0 to 255
};
static_assert(sizeof(CCharVariant) == 8, "a character variant is two words");

typedef ZObj::CPoint TQuadrangle[4];

class CTextChar {
public:
	uint16_t SmallLetterHeight = 0;
	ZObj::CRect Rect;
	TQuadrangle Quadrangle;
	int Attributes = 0;
	int TextColor = -1;
	int BackgroundColor = -1;
	ZObj::CArray<CCharVariant> Variants;

	CTextChar() {}
	// Copies everything but the quadrangle, which stays zero.
	CTextChar(const CTextChar& other);
	CTextChar& operator=(const CTextChar& other);
	CTextChar(CTextChar&& other) noexcept;
	// Copies everything but the quadrangle into the target, whose quadrangle stays as it was.
	void Assign(CTextChar& target) const;

	// Code and confidence of the best variant; internal error without variants.
	uint32_t GetUnicode() const;
	uint32_t GetConfidence() const;
	void Transform(const CImageTransformationInfo& transformation);

	int GetExportSize() const;
	void Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const;
	void ExportToBuffer(COutputBufferHolder& holder) const;
};

class CWordVariant {
public:
	ZObj::CUnicodeString Text;
	int Type = 0;
	ZObj::CArray<int> Languages;

	CWordVariant() {}
	CWordVariant(const CWordVariant& other);
	CWordVariant& operator=(const CWordVariant& other);
	CWordVariant(CWordVariant&& other) noexcept;
	void Assign(CWordVariant& target) const;

	int GetExportSize() const;
	void Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const;
};

class CTextWord {
public:
	ZObj::CRect Rect;
	ZObj::CArray<CWordVariant> Variants;
	ZObj::CArray<CTextChar> Chars;
	int Attributes = 0;

	CTextWord() {}
	CTextWord(const CTextWord& other);
	CTextWord& operator=(const CTextWord& other);
	CTextWord(CTextWord&& other) noexcept;
	void Assign(CTextWord& target) const;

	void AddChar(const CTextChar& character);
	void Transform(const CImageTransformationInfo& transformation);
	ZObj::CUnicodeString GetText() const;
	int GetSmallLetterHeight() const;

	int GetExportSize() const;
	void Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const;
};

class CTextLine {
public:
	ZObj::CRect Rect;
	TQuadrangle Quadrangle;
	int Baseline = 0;
	uint8_t RightToLeft = 0;
	ZObj::CArray<CTextChar> Chars;
	ZObj::CArray<CTextWord> Words;

	CTextLine() {}
	CTextLine(const ZObj::CRect& rect, int baseline) : Rect(rect), Baseline(baseline) {}
	// At least one character (internal error otherwise); the rectangle is the union of theirs.
	CTextLine(const ZObj::CArray<CTextChar>& characters, int baseline);
	// Copies rectangle, baseline and characters only: no words, zero quadrangle, flag 0.
	CTextLine(const CTextLine& other);
	CTextLine& operator=(const CTextLine&) = delete;
	// Copies rectangle, baseline, characters and words; the target's quadrangle and flag stay.
	void Assign(CTextLine& target) const;

	ZObj::CUnicodeString GetText() const;
	void Transform(const CImageTransformationInfo& transformation);

	int GetExportSize() const;
	void Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const;
	void ExportToBuffer(COutputBufferHolder& holder) const;
};

// One text line as document analysis cut it.
struct CTextLineImage {
	CRleImage Image; // shared between copies by reference count
	int Baseline = 0;
	int LetterHeight = 0;
	ZObj::CRect Rect;
};

class CTextBlock {
public:
	// Set by transposition: the block holds vertical text turned into horizontal lines.
	static constexpr uint32_t TransposedAttribute = 0x1;
	// Light text on a dark background.
	static constexpr uint32_t InvertedAttribute = 0x2;

	COwnedPtrArray<CTextLine> Lines;
	ZObj::CArray<CTextLineImage> LineImages;
	CRectRegion Region;
	uint32_t Attributes = 0;

	CTextBlock() {}
	// The region holds a copy of the rectangles as they are.
	explicit CTextBlock(const ZObj::CArray<ZObj::CRect>& regionRects);
	CTextBlock(const CTextBlock&) = delete;
	CTextBlock& operator=(const CTextBlock&) = delete;

	// The target gets copies of the lines and private clones of the line images.
	void Assign(CTextBlock& target) const;
	void Transform(const CImageTransformationInfo& transformation);
	// Turns line images and region of vertical text; the block must have no recognised lines yet.
	void Transpose();
	ZObj::CUnicodeString GetText() const;
	void BuildPrebuiltInfo(CPrebuiltTextBlockInfo& target) const;

	int GetExportSize() const;
	void Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const;
};

class CBarcodeTextLine {
public:
	int Type = 0; // one bit of the barcode type mask, 0 for none
	ZObj::CRect Rect;
	// Characters in the exported record form, as the barcode engine delivers them.
	ZObj::CArray<TPavoChar> Chars;

	CBarcodeTextLine() {}
	// Records with extra variants are refused (internal error); the rectangle grows to the characters'.
	CBarcodeTextLine(const ZObj::CRect& rect, int type, const TPavoChar* records, int count);
	CBarcodeTextLine(const CBarcodeTextLine&) = delete;
	CBarcodeTextLine& operator=(const CBarcodeTextLine&) = delete;
	void Assign(CBarcodeTextLine& target) const;
	void Transform(const CImageTransformationInfo& transformation);

	int GetExportSize() const;
	void Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const;
	void ExportToBuffer(COutputBufferHolder& holder) const;
};

class CTextLayout {
public:
	COwnedPtrArray<CTextBlock> Blocks;
	COwnedPtrArray<CBarcodeTextLine> Barcodes;

	CTextLayout() {}
	~CTextLayout();
	CTextLayout(const CTextLayout&) = delete;
	CTextLayout& operator=(const CTextLayout&) = delete;

	void Assign(CTextLayout& target) const;
	void Transform(const CImageTransformationInfo& transformation);
	void TransposeBlocks();
	ZObj::CUnicodeString GetText() const;
	int GetElementCount() const;
	void BuildPrebuiltInfo(CPrebuiltTextLayoutInfo& target) const;

	int GetExportSize() const;
	void ExportToBuffer(COutputBufferHolder& holder) const;
	void Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const;
	// The rectangles of all line images, block by block, as a rectangle list record.
	void ExportElementRects(COutputBufferHolder& holder) const;
	// Fills the layout from a caller's flat buffer of `size` bytes. Every count, pointer and record is
	// checked against that buffer; nothing keeps pointers into it. Failures are check errors.
	void ImportFromBuffer(const void* buffer, int size);
};

// Records in a flat buffer lie at multiples of this: the alignment of their pointer members.
const int FlatRecordAlignment = static_cast<int>(alignof(void*));
inline int AlignFlatOffset(int offset)
{
	return (offset + FlatRecordAlignment - 1) & ~(FlatRecordAlignment - 1);
}

// Checked access to the records of a result buffer under construction.
class CFlatBufferWriter {
public:
	explicit CFlatBufferWriter(COutputBufferHolder& holder);
	// The record of type T at `offset`: aligned and inside the buffer (internal error otherwise).
	template <class T> T* Record(int offset) const
	{
		checkRange(offset, static_cast<long long>(sizeof(T)));
		return reinterpret_cast<T*>(base + offset);
	}
	// Reserves `bytes` at the running offset, which moves behind them (aligned); gives the reserved start.
	int Reserve(int& runningOffset, long long bytes) const;
	char* Address(int offset) const { return base + offset; }

private:
	char* base;
	int size;

	void checkRange(int offset, long long bytes) const;
};

} // namespace PAVO4
