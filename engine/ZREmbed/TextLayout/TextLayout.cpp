#include "TextLayout.h"
#include "PrebuiltLayoutInfo.h"

#include <ZREmbed/Image/Manager/ImageTransformationInfo.h>

#include <algorithm>
#include <utility>

namespace PAVO4 {

namespace {

const wchar_t LineFeed = L'\n';

void copyQuadrangle(const TQuadrangle& from, TQuadrangle& to)
{
	std::copy(from, from + 4, to);
}

// The rectangle's corners in quadrangle order, each mapped from the deskewed page back to the page.
void buildQuadrangle(const ZObj::CRect& rect, TQuadrangle& quadrangle, const CImageTransformationInfo& t)
{
	quadrangle[0] = ZObj::CPoint(rect.left, rect.bottom);
	quadrangle[1] = ZObj::CPoint(rect.left, rect.top);
	quadrangle[2] = ZObj::CPoint(rect.right, rect.top);
	quadrangle[3] = ZObj::CPoint(rect.right, rect.bottom);
	for (ZObj::CPoint& point : quadrangle) {
		t.UndeskewPoint(point);
	}
}

} // namespace

ZObj::CRect UniteRects(const ZObj::CRect& a, const ZObj::CRect& b)
{
	ZObj::CRect result;
	result.UnionRect(a, b);
	return result;
}

// ---- CTextChar

CTextChar::CTextChar(const CTextChar& other)
	: SmallLetterHeight(other.SmallLetterHeight), Rect(other.Rect), Attributes(other.Attributes),
	  TextColor(other.TextColor), BackgroundColor(other.BackgroundColor)
{
	other.Variants.CopyTo(Variants);
}

CTextChar& CTextChar::operator=(const CTextChar& other)
{
	if (this != &other) {
		other.Assign(*this);
	}
	return *this;
}

CTextChar::CTextChar(CTextChar&& other) noexcept
	: SmallLetterHeight(other.SmallLetterHeight), Rect(other.Rect), Attributes(other.Attributes),
	  TextColor(other.TextColor), BackgroundColor(other.BackgroundColor), Variants(std::move(other.Variants))
{
	copyQuadrangle(other.Quadrangle, Quadrangle);
}

void CTextChar::Assign(CTextChar& target) const
{
	target.SmallLetterHeight = SmallLetterHeight;
	target.Rect = Rect;
	target.Attributes = Attributes;
	target.TextColor = TextColor;
	target.BackgroundColor = BackgroundColor;
	Variants.CopyTo(target.Variants);
}

uint32_t CTextChar::GetUnicode() const
{
	ZOBJ_ASSERT(Variants.Size() > 0);
	return Variants.GetPtr()[0].Code;
}

uint32_t CTextChar::GetConfidence() const
{
	ZOBJ_ASSERT(Variants.Size() > 0);
	return Variants.GetPtr()[0].Confidence;
}

void CTextChar::Transform(const CImageTransformationInfo& transformation)
{
	buildQuadrangle(Rect, Quadrangle, transformation);
	transformation.UndeskewRect(Rect);
}

// ---- CWordVariant

CWordVariant::CWordVariant(const CWordVariant& other) : Text(other.Text), Type(other.Type)
{
	other.Languages.CopyTo(Languages);
}

CWordVariant& CWordVariant::operator=(const CWordVariant& other)
{
	if (this != &other) {
		other.Assign(*this);
	}
	return *this;
}

CWordVariant::CWordVariant(CWordVariant&& other) noexcept
	: Text(std::move(other.Text)), Type(other.Type), Languages(std::move(other.Languages))
{}

void CWordVariant::Assign(CWordVariant& target) const
{
	target.Text = Text;
	target.Type = Type;
	Languages.CopyTo(target.Languages);
}

// ---- CTextWord

CTextWord::CTextWord(const CTextWord& other) : Rect(other.Rect), Attributes(other.Attributes)
{
	other.Variants.CopyTo(Variants);
	other.Chars.CopyTo(Chars);
}

CTextWord& CTextWord::operator=(const CTextWord& other)
{
	if (this != &other) {
		other.Assign(*this);
	}
	return *this;
}

CTextWord::CTextWord(CTextWord&& other) noexcept
	: Rect(other.Rect), Variants(std::move(other.Variants)), Chars(std::move(other.Chars)), Attributes(other.Attributes)
{}

void CTextWord::Assign(CTextWord& target) const
{
	target.Rect = Rect;
	target.Attributes = Attributes;
	Chars.CopyTo(target.Chars);
	Variants.CopyTo(target.Variants);
}

void CTextWord::AddChar(const CTextChar& character)
{
	Rect = UniteRects(Rect, character.Rect);
	Chars.Add(character);
}

void CTextWord::Transform(const CImageTransformationInfo& transformation)
{
	transformation.UndeskewRect(Rect);
	for (CTextChar& character : Chars) {
		character.Transform(transformation);
	}
}

ZObj::CUnicodeString CTextWord::GetText() const
{
	ZObj::CUnicodeString text;
	for (const CTextChar& character : Chars) {
		text.Append(static_cast<wchar_t>(character.GetUnicode()));
	}
	return text;
}

int CTextWord::GetSmallLetterHeight() const
{
	if (Chars.Size() == 0) {
		return 0;
	}
	int sum = 0;
	for (const CTextChar& character : Chars) {
		sum += character.SmallLetterHeight;
	}
	return sum / Chars.Size();
}

// ---- CTextLine

CTextLine::CTextLine(const ZObj::CArray<CTextChar>& characters, int baseline) : Baseline(baseline)
{
	ZOBJ_ASSERT(characters.Size() > 0);
	characters.CopyTo(Chars);
	for (const CTextChar& character : Chars) {
		Rect = UniteRects(Rect, character.Rect);
	}
}

CTextLine::CTextLine(const CTextLine& other) : Rect(other.Rect), Baseline(other.Baseline)
{
	other.Chars.CopyTo(Chars);
}

void CTextLine::Assign(CTextLine& target) const
{
	target.Rect = Rect;
	target.Baseline = Baseline;
	Chars.CopyTo(target.Chars);
	Words.CopyTo(target.Words);
}

ZObj::CUnicodeString CTextLine::GetText() const
{
	ZObj::CUnicodeString text;
	for (const CTextChar& character : Chars) {
		text.Append(static_cast<wchar_t>(character.GetUnicode()));
	}
	return text;
}

void CTextLine::Transform(const CImageTransformationInfo& transformation)
{
	for (CTextChar& character : Chars) {
		character.Transform(transformation);
	}
	for (CTextWord& word : Words) {
		word.Transform(transformation);
	}
	buildQuadrangle(Rect, Quadrangle, transformation);
	transformation.UndeskewRect(Rect);
}

// ---- CTextBlock

CTextBlock::CTextBlock(const ZObj::CArray<ZObj::CRect>& regionRects)
{
	regionRects.CopyTo(Region.Rects());
}

void CTextBlock::Assign(CTextBlock& target) const
{
	target.Lines.DeleteAll();
	for (int i = 0; i < Lines.Size(); i++) {
		CTextLine& copy = target.Lines.Add(new CTextLine());
		Lines[i].Assign(copy);
	}
	LineImages.CopyTo(target.LineImages);
	// Two blocks never share an image: the copy's images are private clones.
	for (CTextLineImage& lineImage : target.LineImages) {
		ZOBJ_ASSERT(!lineImage.Image.IsNull());
		lineImage.Image = CRleImage(CloneRleImage(lineImage.Image.Body()));
	}
	target.Region = Region;
	target.Attributes = Attributes;
}

void CTextBlock::Transform(const CImageTransformationInfo& transformation)
{
	for (int i = 0; i < Lines.Size(); i++) {
		Lines[i].Transform(transformation);
	}
	for (CTextLineImage& lineImage : LineImages) {
		transformation.UndeskewRect(lineImage.Rect);
	}
	transformation.UndeskewRegion(Region);
}

void CTextBlock::Transpose()
{
	ZOBJ_ASSERT(Lines.Size() == 0);
	for (CTextLineImage& lineImage : LineImages) {
		if (!lineImage.Image.IsNull()) {
			lineImage.Image = lineImage.Image.Transpose();
		}
		const ZObj::CRect r = lineImage.Rect;
		lineImage.Rect = ZObj::CRect(r.top, r.left, r.bottom, r.right);
	}
	Region.Transpose();
	Attributes |= TransposedAttribute;
}

ZObj::CUnicodeString CTextBlock::GetText() const
{
	ZObj::CUnicodeString text;
	for (int i = 0; i < Lines.Size(); i++) {
		text.Append(Lines[i].GetText());
		text.Append(LineFeed);
	}
	return text;
}

// ---- CBarcodeTextLine

CBarcodeTextLine::CBarcodeTextLine(const ZObj::CRect& rect, int type, const TPavoChar* records, int count)
	: Type(type), Rect(rect)
{
	Chars.SetBufferSize(count);
	for (int i = 0; i < count; i++) {
		ZOBJ_ASSERT(records[i].ExtraVariants == nullptr && records[i].ExtraVariantCount == 0);
		const TPavoRect& r = records[i].Rect;
		Rect = UniteRects(Rect, ZObj::CRect(r.Left, r.Top, r.Right, r.Bottom));
		Chars.Add(records[i]);
	}
}

void CBarcodeTextLine::Assign(CBarcodeTextLine& target) const
{
	target.Type = Type;
	target.Rect = Rect;
	Chars.CopyTo(target.Chars);
}

void CBarcodeTextLine::Transform(const CImageTransformationInfo& transformation)
{
	transformation.UndeskewRect(Rect);
}

// ---- CTextLayout

CTextLayout::~CTextLayout()
{
	Barcodes.DeleteAll();
	Blocks.DeleteAll();
}

void CTextLayout::Assign(CTextLayout& target) const
{
	target.Blocks.DeleteAll();
	for (int i = 0; i < Blocks.Size(); i++) {
		Blocks[i].Assign(target.Blocks.Add(new CTextBlock()));
	}
	target.Barcodes.DeleteAll();
	for (int i = 0; i < Barcodes.Size(); i++) {
		Barcodes[i].Assign(target.Barcodes.Add(new CBarcodeTextLine()));
	}
}

void CTextLayout::Transform(const CImageTransformationInfo& transformation)
{
	for (int i = 0; i < Blocks.Size(); i++) {
		Blocks[i].Transform(transformation);
	}
	for (int i = 0; i < Barcodes.Size(); i++) {
		Barcodes[i].Transform(transformation);
	}
}

void CTextLayout::TransposeBlocks()
{
	for (int i = 0; i < Blocks.Size(); i++) {
		Blocks[i].Transpose();
	}
}

ZObj::CUnicodeString CTextLayout::GetText() const
{
	ZObj::CUnicodeString text;
	for (int i = 0; i < Blocks.Size(); i++) {
		text.Append(Blocks[i].GetText());
		text.Append(LineFeed);
	}
	return text;
}

int CTextLayout::GetElementCount() const
{
	int count = 0;
	for (int i = 0; i < Blocks.Size(); i++) {
		count += Blocks[i].LineImages.Size();
	}
	return count;
}

} // namespace PAVO4
