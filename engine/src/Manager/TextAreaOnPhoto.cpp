#include "TextAreaOnPhoto.h"

#include <ZREmbed/Image/Manager/OutputImages.h>

#include <cstring>

namespace {

// Corner points exported per character of the line.
const int PointsPerChar = 4;

int Align(long long bytes)
{
	ZOBJ_ASSERT(bytes >= 0 && bytes <= 0x7FFFFFFF - PAVO4::FlatRecordAlignment);
	return PAVO4::AlignFlatOffset(static_cast<int>(bytes));
}

TPavoPoint ToPoint(const ZObj::CPoint& point)
{
	return TPavoPoint{point.x, point.y};
}

template <class T> T* Address(COutputBufferHolder& holder, int offset)
{
	return reinterpret_cast<T*>(static_cast<char*>(holder.Buffer()) + offset);
}

} // namespace

int32_t Q15ToInt(int32_t value)
{
	const int64_t v = value;
	return static_cast<int32_t>(v >= 0 ? (v + 0x4000) >> 15 : -((0x4000 - v) >> 15));
}

int CTranslationSegment::GetExportSize() const
{
	return Align(sizeof(TPavoTranslationSegment)) + Align(4LL * (Text.Length() + 1));
}

void CTranslationSegment::Export(COutputBufferHolder& holder, int recordOffset, int& dataOffset) const
{
	PAVO4::CFlatBufferWriter writer(holder);
	TPavoTranslationSegment* record = writer.Record<TPavoTranslationSegment>(recordOffset);
	for (int i = 0; i < 4; i++) {
		record->Quadrangle[i] = ToPoint(Quadrangle[i]);
	}
	record->BaselineStart = ToPoint(BaselineStart);
	record->BaselineEnd = ToPoint(BaselineEnd);
	record->SmallLetterHeight = SmallLetterHeight;
	record->TextColor = TextColor;
	record->BackgroundColor = BackgroundColor;
	const int length = Text.Length();
	const int textOffset = writer.Reserve(dataOffset, 4LL * (length + 1));
	wchar_t* text = Address<wchar_t>(holder, textOffset);
	if (length > 0) {
		std::memcpy(text, Text.Ptr(), sizeof(wchar_t) * static_cast<size_t>(length));
	}
	text[length] = 0;
	record->Text = text;
	record->TextLength = length + 1;
}

CTextAreaOnPhoto::CTextAreaOnPhoto() : Lines{}, Inverted(false), Vertical(false), Value{}, GreyImage{}, line(nullptr) {}

CTextAreaOnPhoto::~CTextAreaOnPhoto()
{
	delete line;
}

void CTextAreaOnPhoto::SetLine(PAVO4::CTextLine* newLine)
{
	delete line;
	line = newLine;
}

int CTextAreaOnPhoto::greyImageBytes() const
{
	if (GreyImage.Image == nullptr || GreyImage.ImageWidth <= 0 || GreyImage.ImageHeight <= 0) {
		return 0;
	}
	return GreyPixels.Size();
}

int CTextAreaOnPhoto::GetExportSize() const
{
	long long size = Align(sizeof(TPavoTextAreaOnPhoto));
	if (greyImageBytes() > 0) {
		size += Align(PAVO4::COutputZeltImage(GreyImage).GetExportSize());
	}
	if (line != nullptr) {
		size += Align(line->GetExportSize());
		if (!CharQuadrangles.IsEmpty()) {
			size += Align(static_cast<long long>(sizeof(TPavoPoint)) * PointsPerChar * line->Chars.Size());
		}
	}
	for (const CTranslationSegment& segment : Segments) {
		size += segment.GetExportSize();
	}
	return Align(size);
}

void CTextAreaOnPhoto::Export(COutputBufferHolder& holder, int recordOffset, int& dataOffset) const
{
	// 1. Where the record and the data go.
	ZOBJ_ASSERT(recordOffset % 4 == 0);
	ZOBJ_ASSERT(dataOffset >= 0 && dataOffset <= holder.Size());
	PAVO4::CFlatBufferWriter writer(holder);
	TPavoTextAreaOnPhoto* record = writer.Record<TPavoTextAreaOnPhoto>(recordOffset);
	std::memset(record, 0, sizeof(TPavoTextAreaOnPhoto));

	// 2. Geometry on the photo, the flags and the finder's value.
	for (int i = 0; i < AreaQuadrangle.Size() && i < 8; i++) {
		(i % 2 == 0 ? record->Quadrangle[i / 2].X : record->Quadrangle[i / 2].Y) = Q15ToInt(AreaQuadrangle[i]);
	}
	for (int i = 0; i < 8; i++) {
		(i % 2 == 0 ? record->Lines[i / 2].X : record->Lines[i / 2].Y) = Q15ToInt(Lines[i]);
	}
	record->Inverted = Inverted ? 1 : 0;
	record->Vertical = Vertical ? 1 : 0;
	record->Value[0] = Value[0];
	record->Value[1] = Value[1];

	// 3. The grey image: its record, then its rows.
	if (greyImageBytes() > 0) {
		const PAVO4::COutputZeltImage image(GreyImage);
		const int imageOffset = writer.Reserve(dataOffset, static_cast<long long>(sizeof(CZeltImage)));
		image.ExportAt(holder, imageOffset, dataOffset);
		dataOffset = Align(dataOffset);
		ZOBJ_ASSERT(dataOffset <= holder.Size());
		record->Image = Address<CZeltImage>(holder, imageOffset);
	}

	// 4. The line with its characters' corners.
	if (line != nullptr) {
		const int lineOffset = writer.Reserve(dataOffset, static_cast<long long>(sizeof(TPavoTextLine)));
		line->Export(holder, lineOffset, dataOffset);
		record->Line = Address<TPavoTextLine>(holder, lineOffset);
		record->LineCount = 1;
		if (!CharQuadrangles.IsEmpty()) {
			const int points = PointsPerChar * line->Chars.Size();
			const int pointsOffset = writer.Reserve(dataOffset, static_cast<long long>(sizeof(TPavoPoint)) * points);
			TPavoPoint* target = Address<TPavoPoint>(holder, pointsOffset);
			for (int i = 0; i < points; i++) {
				target[i] = i < CharQuadrangles.Size() ? ToPoint(CharQuadrangles[i]) : TPavoPoint{0, 0};
			}
			record->CharQuadrangles = target;
		}
	}

	// 5. The segments: their records side by side, each text behind them.
	record->SegmentCount = Segments.Size();
	if (!Segments.IsEmpty()) {
		const int segmentsOffset = writer.Reserve(
			dataOffset, static_cast<long long>(Align(sizeof(TPavoTranslationSegment))) * Segments.Size());
		record->Segments = Address<TPavoTranslationSegment>(holder, segmentsOffset);
		for (int i = 0; i < Segments.Size(); i++) {
			Segments[i].Export(holder, segmentsOffset + i * Align(sizeof(TPavoTranslationSegment)), dataOffset);
		}
	}
	// 6. Nothing went past the buffer.
	ZOBJ_ASSERT(dataOffset <= holder.Size());
}
