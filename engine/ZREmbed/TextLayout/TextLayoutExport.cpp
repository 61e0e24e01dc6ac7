// The flat layout buffer: export of a layout into one result buffer whose exact size is computed first, and
// import of a caller's buffer, checked record by record against the bytes it was given.

#include "TextLayout.h"

#include <Session/OutputBufferHolder.h>
#include <ZeltObjects/Src/EngineMessages.h>

#include <cstdint>
#include <cstring>

namespace PAVO4 {

namespace {

const int RectBytes = static_cast<int>(sizeof(TPavoRect));

TPavoRect toRecord(const ZObj::CRect& r)
{
	return TPavoRect{r.left, r.top, r.right, r.bottom};
}

ZObj::CRect fromRecord(const TPavoRect& r)
{
	return ZObj::CRect(r.Left, r.Top, r.Right, r.Bottom);
}

TPavoPoint toRecord(const ZObj::CPoint& p)
{
	return TPavoPoint{p.x, p.y};
}

// Record corner order differs from the model's (bottom-left, top-left, top-right, bottom-right).
template <class TRecord> void writeQuadrangle(TRecord& record, const TQuadrangle& q)
{
	record.TopLeft = toRecord(q[1]);
	record.TopRight = toRecord(q[2]);
	record.BottomLeft = toRecord(q[0]);
	record.BottomRight = toRecord(q[3]);
}

template <class T> int arrayBytes(int count)
{
	return AlignFlatOffset(static_cast<int>(sizeof(T)) * count);
}

} // namespace

// ---- writer

CFlatBufferWriter::CFlatBufferWriter(COutputBufferHolder& holder)
	: base(static_cast<char*>(holder.Buffer())), size(holder.Size())
{
	ZOBJ_ASSERT(base != nullptr);
}

void CFlatBufferWriter::checkRange(int offset, long long bytes) const
{
	ZOBJ_ASSERT(offset >= 0 && offset % FlatRecordAlignment == 0 && offset + bytes <= size);
}

int CFlatBufferWriter::Reserve(int& runningOffset, long long bytes) const
{
	const int at = runningOffset;
	checkRange(at, bytes);
	runningOffset = AlignFlatOffset(static_cast<int>(at + bytes));
	ZOBJ_ASSERT(runningOffset <= size);
	return at;
}

// ---- sizes

int CTextChar::GetExportSize() const
{
	ZOBJ_ASSERT(Variants.Size() > 0);
	return static_cast<int>(sizeof(TPavoChar)) + arrayBytes<TPavoCharVariant>(Variants.Size() - 1);
}

int CWordVariant::GetExportSize() const
{
	return static_cast<int>(sizeof(TPavoWordVariant)) + arrayBytes<int>(Languages.Size()) +
		   arrayBytes<wchar_t>(Text.Length() + 1);
}

int CTextWord::GetExportSize() const
{
	int size = static_cast<int>(sizeof(TPavoWord));
	for (const CWordVariant& variant : Variants) {
		size += variant.GetExportSize();
	}
	return size;
}

int CTextLine::GetExportSize() const
{
	int size = static_cast<int>(sizeof(TPavoTextLine));
	for (const CTextWord& word : Words) {
		size += word.GetExportSize();
	}
	for (const CTextChar& character : Chars) {
		size += character.GetExportSize();
	}
	return size;
}

int CTextBlock::GetExportSize() const
{
	int size = static_cast<int>(sizeof(TPavoTextBlock)) + arrayBytes<TPavoRect>(Region.Size());
	for (int i = 0; i < Lines.Size(); i++) {
		size += Lines[i].GetExportSize();
	}
	return size;
}

int CBarcodeTextLine::GetExportSize() const
{
	return static_cast<int>(sizeof(TPavoBarcode)) + arrayBytes<TPavoChar>(Chars.Size());
}

int CTextLayout::GetExportSize() const
{
	int size = AlignFlatOffset(static_cast<int>(sizeof(TPavoLayout)));
	for (int i = 0; i < Blocks.Size(); i++) {
		size += Blocks[i].GetExportSize();
	}
	for (int i = 0; i < Barcodes.Size(); i++) {
		size += Barcodes[i].GetExportSize();
	}
	return size;
}

// ---- writers

void CTextChar::Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const
{
	CFlatBufferWriter writer(holder);
	TPavoChar* target = writer.Record<TPavoChar>(recordOffset);
	TPavoChar record{};
	record.Code = GetUnicode();
	record.Confidence = static_cast<unsigned char>(GetConfidence());
	record.SmallLetterHeight = SmallLetterHeight;
	record.Rect = toRecord(Rect);
	record.Attributes = Attributes;
	record.TextColor = TextColor;
	record.BackgroundColor = BackgroundColor;
	writeQuadrangle(record, Quadrangle);
	const int extra = Variants.Size() - 1;
	if (extra > 0) {
		const int at = writer.Reserve(runningOffset, static_cast<long long>(sizeof(TPavoCharVariant)) * extra);
		TPavoCharVariant* variants = reinterpret_cast<TPavoCharVariant*>(writer.Address(at));
		for (int i = 0; i < extra; i++) {
			const CCharVariant& variant = Variants.GetPtr()[i + 1];
			variants[i] = TPavoCharVariant{variant.Code, variant.Confidence & 0xFF};
		}
		record.ExtraVariants = variants;
		record.ExtraVariantCount = extra;
	}
	*target = record;
}

void CWordVariant::Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const
{
	CFlatBufferWriter writer(holder);
	TPavoWordVariant* target = writer.Record<TPavoWordVariant>(recordOffset);
	TPavoWordVariant record{};
	if (Languages.Size() > 0) {
		const int at = writer.Reserve(runningOffset, static_cast<long long>(sizeof(int)) * Languages.Size());
		std::memcpy(writer.Address(at), Languages.GetPtr(), sizeof(int) * static_cast<size_t>(Languages.Size()));
		record.Languages = reinterpret_cast<const int*>(writer.Address(at));
		record.LanguageCount = Languages.Size();
	}
	const int length = Text.Length();
	const int at = writer.Reserve(runningOffset, static_cast<long long>(sizeof(wchar_t)) * (length + 1));
	wchar_t* text = reinterpret_cast<wchar_t*>(writer.Address(at));
	std::memcpy(text, Text.Ptr(), sizeof(wchar_t) * static_cast<size_t>(length));
	text[length] = 0;
	record.Text = text;
	record.TextLength = length + 1;
	record.Type = Type;
	*target = record;
}

void CTextWord::Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const
{
	CFlatBufferWriter writer(holder);
	TPavoWord* target = writer.Record<TPavoWord>(recordOffset);
	TPavoWord record{};
	const int variants =
		writer.Reserve(runningOffset, static_cast<long long>(sizeof(TPavoWordVariant)) * Variants.Size());
	record.Variants = reinterpret_cast<TPavoWordVariant*>(writer.Address(variants));
	record.VariantCount = Variants.Size();
	record.Attributes = Attributes;
	record.Rect = toRecord(Rect);
	record.SmallLetterHeight = GetSmallLetterHeight();
	for (int i = 0; i < Variants.Size(); i++) {
		Variants.GetPtr()[i].Export(holder, variants + i * static_cast<int>(sizeof(TPavoWordVariant)), runningOffset);
	}
	*target = record;
}

void CTextLine::Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const
{
	CFlatBufferWriter writer(holder);
	TPavoTextLine* target = writer.Record<TPavoTextLine>(recordOffset);
	TPavoTextLine record{};
	const int words = writer.Reserve(runningOffset, static_cast<long long>(sizeof(TPavoWord)) * Words.Size());
	for (int i = 0; i < Words.Size(); i++) {
		Words.GetPtr()[i].Export(holder, words + i * static_cast<int>(sizeof(TPavoWord)), runningOffset);
	}
	const int chars = writer.Reserve(runningOffset, static_cast<long long>(sizeof(TPavoChar)) * Chars.Size());
	for (int i = 0; i < Chars.Size(); i++) {
		Chars.GetPtr()[i].Export(holder, chars + i * static_cast<int>(sizeof(TPavoChar)), runningOffset);
	}
	record.Words = Words.Size() > 0 ? reinterpret_cast<TPavoWord*>(writer.Address(words)) : nullptr;
	record.WordCount = Words.Size();
	record.Chars = Chars.Size() > 0 ? reinterpret_cast<TPavoChar*>(writer.Address(chars)) : nullptr;
	record.CharCount = Chars.Size();
	record.Rect = toRecord(Rect);
	record.Baseline = Baseline;
	record.Flags = RightToLeft != 0 ? PAVO_LINE_RIGHT_TO_LEFT : 0;
	writeQuadrangle(record, Quadrangle);
	*target = record;
}

void CTextBlock::Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const
{
	CFlatBufferWriter writer(holder);
	TPavoTextBlock* target = writer.Record<TPavoTextBlock>(recordOffset);
	TPavoTextBlock record{};
	const int rects = writer.Reserve(runningOffset, static_cast<long long>(RectBytes) * Region.Size());
	for (int i = 0; i < Region.Size(); i++) {
		reinterpret_cast<TPavoRect*>(writer.Address(rects))[i] = toRecord(Region[i]);
	}
	record.RegionRects = reinterpret_cast<TPavoRect*>(writer.Address(rects));
	record.RegionRectCount = Region.Size();
	const int lines = writer.Reserve(runningOffset, static_cast<long long>(sizeof(TPavoTextLine)) * Lines.Size());
	for (int i = 0; i < Lines.Size(); i++) {
		Lines[i].Export(holder, lines + i * static_cast<int>(sizeof(TPavoTextLine)), runningOffset);
	}
	record.Lines = Lines.Size() > 0 ? reinterpret_cast<TPavoTextLine*>(writer.Address(lines)) : nullptr;
	record.LineCount = Lines.Size();
	record.Attributes = static_cast<int>(Attributes);
	*target = record;
}

void CBarcodeTextLine::Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const
{
	CFlatBufferWriter writer(holder);
	TPavoBarcode* target = writer.Record<TPavoBarcode>(recordOffset);
	TPavoBarcode record{};
	const int chars = writer.Reserve(runningOffset, static_cast<long long>(sizeof(TPavoChar)) * Chars.Size());
	if (Chars.Size() > 0) {
		std::memcpy(writer.Address(chars), Chars.GetPtr(), sizeof(TPavoChar) * static_cast<size_t>(Chars.Size()));
	}
	record.Type = Type;
	record.Rect = toRecord(Rect);
	record.Line.Chars = reinterpret_cast<TPavoChar*>(writer.Address(chars));
	record.Line.CharCount = Chars.Size();
	record.Line.Rect = record.Rect;
	*target = record;
}

void CTextLayout::Export(COutputBufferHolder& holder, int recordOffset, int& runningOffset) const
{
	CFlatBufferWriter writer(holder);
	TPavoLayout* target = writer.Record<TPavoLayout>(recordOffset);
	TPavoLayout record{};
	const int blocks = writer.Reserve(runningOffset, static_cast<long long>(sizeof(TPavoTextBlock)) * Blocks.Size());
	for (int i = 0; i < Blocks.Size(); i++) {
		Blocks[i].Export(holder, blocks + i * static_cast<int>(sizeof(TPavoTextBlock)), runningOffset);
	}
	const int barcodes = writer.Reserve(runningOffset, static_cast<long long>(sizeof(TPavoBarcode)) * Barcodes.Size());
	for (int i = 0; i < Barcodes.Size(); i++) {
		Barcodes[i].Export(holder, barcodes + i * static_cast<int>(sizeof(TPavoBarcode)), runningOffset);
	}
	record.Blocks = Blocks.Size() > 0 ? reinterpret_cast<TPavoTextBlock*>(writer.Address(blocks)) : nullptr;
	record.BlockCount = Blocks.Size();
	record.Barcodes = Barcodes.Size() > 0 ? reinterpret_cast<TPavoBarcode*>(writer.Address(barcodes)) : nullptr;
	record.BarcodeCount = Barcodes.Size();
	*target = record;
}

namespace {

// A result buffer with every byte zero: the records leave their padding and unused words unwritten, and
// the caller must get neither stale heap bytes nor a different buffer for the same layout.
void allocateCleared(COutputBufferHolder& holder, int size)
{
	holder.Allocate(size);
	std::memset(holder.Buffer(), 0, static_cast<size_t>(holder.Size()));
}

template <class TElement> void exportSingle(const TElement& element, COutputBufferHolder& holder, int recordSize)
{
	allocateCleared(holder, element.GetExportSize());
	int runningOffset = AlignFlatOffset(recordSize);
	element.Export(holder, 0, runningOffset);
	ZOBJ_ASSERT(runningOffset == holder.Size());
}

} // namespace

void CTextLayout::ExportToBuffer(COutputBufferHolder& holder) const
{
	exportSingle(*this, holder, static_cast<int>(sizeof(TPavoLayout)));
}

void CTextLine::ExportToBuffer(COutputBufferHolder& holder) const
{
	exportSingle(*this, holder, static_cast<int>(sizeof(TPavoTextLine)));
}

void CTextChar::ExportToBuffer(COutputBufferHolder& holder) const
{
	exportSingle(*this, holder, static_cast<int>(sizeof(TPavoChar)));
}

void CBarcodeTextLine::ExportToBuffer(COutputBufferHolder& holder) const
{
	exportSingle(*this, holder, static_cast<int>(sizeof(TPavoBarcode)));
}

void CTextLayout::ExportElementRects(COutputBufferHolder& holder) const
{
	const int count = GetElementCount();
	const int header = AlignFlatOffset(static_cast<int>(sizeof(TPavoRectList)));
	allocateCleared(holder, header + RectBytes * count);
	CFlatBufferWriter writer(holder);
	TPavoRectList* list = writer.Record<TPavoRectList>(0);
	TPavoRect* rects = reinterpret_cast<TPavoRect*>(writer.Address(header));
	int written = 0;
	for (int i = 0; i < Blocks.Size(); i++) {
		for (const CTextLineImage& lineImage : Blocks[i].LineImages) {
			ZOBJ_ASSERT(written < count);
			rects[written++] = toRecord(lineImage.Rect);
		}
	}
	ZOBJ_ASSERT(written == count);
	list->Rects = count > 0 ? rects : nullptr;
	list->Count = count;
}

// ---- import

namespace {

// Reads records of a caller's buffer: every array must lie inside the buffer, and all arrays together may
// not take more bytes than the buffer has, so records shared between several owners cannot multiply the
// work (a well-formed buffer holds each record once).
class CLayoutReader {
public:
	CLayoutReader(const void* buffer, int size) : base(static_cast<const char*>(buffer)), size(size), budget(size) {}

	template <class T> const T* Array(const T* pointer, int count)
	{
		if (count == 0) {
			return nullptr;
		}
		const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
		const uintptr_t start = reinterpret_cast<uintptr_t>(base);
		if (address < start || address - start > static_cast<uintptr_t>(size) ||
			static_cast<uintptr_t>(count) > (static_cast<uintptr_t>(size) - (address - start)) / sizeof(T)) {
			ZObj::GenerateCheck(ERR_BAD_POINTER, L"Layout record lies outside the layout buffer.");
		}
		const long long bytes = static_cast<long long>(count) * static_cast<long long>(sizeof(T));
		if (bytes > budget) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Layout records overlap.");
		}
		budget -= bytes;
		return pointer;
	}

private:
	const char* base;
	int size;
	long long budget;
};

template <class T> bool isMisaligned(const T* pointer)
{
	return reinterpret_cast<uintptr_t>(pointer) % alignof(T) != 0;
}

// A count read from the caller's records.
void checkCount(int count, const wchar_t* negativeMessage)
{
	if (count < 0) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, negativeMessage);
	}
}

// The `count` records at `pointer`, null when `count` is 0. A null or misaligned pointer is refused with the
// messages given, records outside the buffer or overlapping others by the reader.
template <class T>
const T* readArray(CLayoutReader& reader, const T* pointer, int count, const wchar_t* nullMessage,
				   const wchar_t* misalignedMessage)
{
	if (count > 0 && pointer == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, nullMessage);
	}
	if (count > 0 && isMisaligned(pointer)) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, misalignedMessage);
	}
	return reader.Array(pointer, count);
}

CTextChar importChar(CLayoutReader& reader, const TPavoChar& record)
{
	CTextChar character;
	checkCount(record.ExtraVariantCount, L"Number of character variants is negative.");
	const TPavoCharVariant* extra =
		readArray(reader, record.ExtraVariants, record.ExtraVariantCount,
				  L"Pointer to character variants array is zero.", L"Character variants array is misaligned.");
	character.Variants.SetBufferSize(record.ExtraVariantCount + 1);
	character.Variants.Add(CCharVariant{record.Code, record.Confidence});
	for (int i = 0; i < record.ExtraVariantCount; i++) {
		character.Variants.Add(CCharVariant{extra[i].Code, extra[i].Confidence & 0xFF});
	}
	character.SmallLetterHeight = record.SmallLetterHeight;
	character.Rect = fromRecord(record.Rect);
	character.Attributes = record.Attributes;
	character.TextColor = record.TextColor;
	character.BackgroundColor = record.BackgroundColor;
	return character;
}

CTextLine* importLine(CLayoutReader& reader, const TPavoTextLine& record)
{
	checkCount(record.CharCount, L"Number of chars in line is negative");
	const TPavoChar* chars =
		readArray(reader, record.Chars, record.CharCount, L"Pointer to line characters array is zero.",
				  L"Line characters array is misaligned.");
	CTextLine* line = new CTextLine(fromRecord(record.Rect), record.Baseline);
	try {
		line->Chars.SetBufferSize(record.CharCount);
		for (int i = 0; i < record.CharCount; i++) {
			line->Chars.Add(importChar(reader, chars[i]));
		}
	} catch (...) {
		delete line;
		throw;
	}
	return line;
}

void importBlock(CLayoutReader& reader, const TPavoTextBlock& record, CTextBlock& block)
{
	checkCount(record.RegionRectCount, L"Number of block region rectangles is negative.");
	const TPavoRect* rects = readArray(reader, record.RegionRects, record.RegionRectCount,
									   L"Pointer to block region array is zero.", L"Block region array is misaligned.");
	block.Region.Empty();
	for (int i = 0; i < record.RegionRectCount; i++) {
		const TPavoRect& r = rects[i];
		if (r.Right < r.Left || r.Bottom < r.Top) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Block region rectangle is not valid.");
		}
		block.Region.AddRect(fromRecord(r));
	}
	// Rectangles of no area add nothing: a block is refused when its region, not its record, is empty, so
	// that the import takes exactly the blocks the export can write back.
	if (block.Region.IsEmpty()) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Block region is empty.");
	}
	checkCount(record.LineCount, L"Number of block lines is negative.");
	block.Lines.DeleteAll();
	const TPavoTextLine* lines = readArray(reader, record.Lines, record.LineCount,
										   L"Pointer to block lines array is zero.", L"Lines array is misaligned.");
	for (int i = 0; i < record.LineCount; i++) {
		block.Lines.Add(importLine(reader, lines[i]));
	}
}

void importBarcode(CLayoutReader& reader, const TPavoBarcode& record, CTextLayout& layout)
{
	if (record.Rect.Right < record.Rect.Left || record.Rect.Bottom < record.Rect.Top) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Barcode rectangle is not valid.");
	}
	const int count = record.Line.CharCount;
	checkCount(count, L"Number of barcode characters is negative.");
	const TPavoChar* chars = readArray(reader, record.Line.Chars, count, L"Pointer to barcode characters array is zero",
									   L"Charaacters array is misaligned.");
	CBarcodeTextLine& barcode = layout.Barcodes.Add(new CBarcodeTextLine());
	barcode.Type = record.Type;
	barcode.Rect = fromRecord(record.Rect);
	barcode.Chars.SetBufferSize(count);
	for (int i = 0; i < count; i++) {
		// Extra variants would be pointers into the caller's memory, kept past the call.
		if (chars[i].ExtraVariants != nullptr || chars[i].ExtraVariantCount != 0) {
			ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Barcode characters must not have extra variants.");
		}
		barcode.Chars.Add(chars[i]);
	}
}

} // namespace

void CTextLayout::ImportFromBuffer(const void* buffer, int size)
{
	if (buffer == nullptr) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, L"Pointer to layout is zero.");
	}
	if (isMisaligned(static_cast<const TPavoLayout*>(buffer))) {
		ZObj::GenerateCheck(ERR_BAD_POINTER, L"Layout buffer is misaligned.");
	}
	if (size < static_cast<int>(sizeof(TPavoLayout))) {
		ZObj::GenerateCheck(ERR_BAD_ARGUMENT, L"Layout buffer is too small.");
	}
	CLayoutReader reader(buffer, size);
	const TPavoLayout& header = *reader.Array(static_cast<const TPavoLayout*>(buffer), 1);
	checkCount(header.BlockCount, L"Number of layout blocks is negative.");
	Blocks.DeleteAll();
	const TPavoTextBlock* blocks =
		readArray(reader, header.Blocks, header.BlockCount, L"Pointer to text blocks array is zero.",
				  L"Text blocks array is misaligned.");
	for (int i = 0; i < header.BlockCount; i++) {
		importBlock(reader, blocks[i], Blocks.Add(new CTextBlock()));
	}
	checkCount(header.BarcodeCount, L"Number of barcode blocks is negative.");
	const TPavoBarcode* barcodes =
		readArray(reader, header.Barcodes, header.BarcodeCount, L"Pointer to barcode blocks array is zero.",
				  L"Barcode blocks array is misaligned.");
	for (int i = 0; i < header.BarcodeCount; i++) {
		importBarcode(reader, barcodes[i], *this);
	}
}

} // namespace PAVO4
