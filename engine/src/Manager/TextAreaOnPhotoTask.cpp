#include "TextAreaOnPhotoTask.h"

#include "ColorDetectionManager.h"
#include "SimpleLineExtractor.h"

#include <Grinfo/LetterCodes.h>
#include <ZREmbed/Image/Binarizer/Binarizer.h>
#include <ZREmbed/Recognizer/Manager/MultiLanguagesRecognizer.h>
#include <ZREmbed/Recognizer/Manager/RecognitionParams.h>
#include <ZREmbed/Recognizer/Manager/RecognizerFront.h>
#include <ZREmbed/Recognizer/Unsup/ConsensusString.h>

#include <ZObj/Exceptions.h>

#include <climits>

namespace {

const int MaxReadings = 3;
// Binarization value of each reading: the first reads with the fast binarizer at a resolution guessed from
// the area's height, the others with the adaptive binarizer at these two values.
const int AdaptiveValues[MaxReadings] = {0, 200, 10};
// An area is taken as one third of an inch high.
const int AreaHeightsPerInch = 3;
// Readings of characters the recognizer marks with this attribute are preferred in the vote.
const int PreferredCharAttribute = 0x10;
const uint32_t SpaceCode = 0x20;

int Clamp32(long long value)
{
	return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

ZObj::CPoint AddOffset(const ZObj::CPoint& point, const ZObj::CPoint& offset)
{
	return ZObj::CPoint(Clamp32(static_cast<long long>(point.x) + offset.x),
						Clamp32(static_cast<long long>(point.y) + offset.y));
}

ZObj::CRect BoundingBox(const ZObj::CPoint* points, int count)
{
	ZObj::CRect box(points[0].x, points[0].y, points[0].x, points[0].y);
	for (int i = 1; i < count; i++) {
		box.left = points[i].x < box.left ? points[i].x : box.left;
		box.top = points[i].y < box.top ? points[i].y : box.top;
		box.right = points[i].x > box.right ? points[i].x : box.right;
		box.bottom = points[i].y > box.bottom ? points[i].y : box.bottom;
	}
	return box;
}

// The codes of the characters' best variants, up to the first zero.
ZObj::CUnicodeString BestText(const PAVO4::CTextLine& line)
{
	ZObj::CUnicodeString text;
	for (const PAVO4::CTextChar& character : line.Chars) {
		const uint32_t code = character.Variants.IsEmpty() ? 0 : character.GetUnicode();
		if (code == 0) {
			break;
		}
		text.Append(static_cast<wchar_t>(code));
	}
	return text;
}

// Every character is a space or carries the preferred attribute.
bool IsPreferredReading(const PAVO4::CTextLine& line)
{
	for (const PAVO4::CTextChar& character : line.Chars) {
		const bool space = !character.Variants.IsEmpty() && character.GetUnicode() == SpaceCode;
		if (!space && (character.Attributes & PreferredCharAttribute) == 0) {
			return false;
		}
	}
	return true;
}

void TurnToUpperCase(PAVO4::CTextLine& line)
{
	for (PAVO4::CTextChar& character : line.Chars) {
		if (character.Variants.IsEmpty()) {
			continue;
		}
		PAVO4::CCharVariant& best = character.Variants[0];
		const TLetter letter = UnicodeToLetterCode(best.Code);
		if (letter != 0) {
			best.Code = LetterCodeToUnicode(LetterToUpperCase(letter, 1, 0));
		}
	}
}

// The column of a vertical line's baseline: the baseline row of the turned reading, moved back by the
// letter height when the letters would reach past the image.
int VerticalBaselineX(int baseline, int letterHeight, int imageWidth)
{
	const int x = static_cast<long long>(baseline) + letterHeight <= imageWidth ? baseline : baseline - letterHeight;
	ZOBJ_ASSERT(x >= 0);
	return x;
}

} // namespace

void MapAreaRectToPhoto(const Image_PAVO4::CProjectiveTransformation& area, const ZObj::CRect& rect,
						CPhotoMapping& mapping, ZObj::CPoint quadrangle[4])
{
	if (!rect.IsEmpty()) {
		ZOBJ_ASSERT(rect.left >= 0 && rect.top >= 0 && rect.right <= area.ResultWidth &&
					rect.bottom <= area.ResultHeight);
	}
	// Corners of the rectangle's pixels, clockwise from the left-top one.
	const int right = Clamp32(static_cast<long long>(rect.right) - 1);
	const int bottom = Clamp32(static_cast<long long>(rect.bottom) - 1);
	const ZObj::CPoint corners[4] = {
		area.TransformPoint(ZObj::CPoint(rect.left, rect.top)), area.TransformPoint(ZObj::CPoint(right, rect.top)),
		area.TransformPoint(ZObj::CPoint(right, bottom)), area.TransformPoint(ZObj::CPoint(rect.left, bottom))};
	const ZObj::CRect box = BoundingBox(corners, 4);
	const long long width = static_cast<long long>(box.right) + 1 - box.left;
	const long long height = static_cast<long long>(box.bottom) + 1 - box.top;
	ZOBJ_ASSERT(width <= INT_MAX && height <= INT_MAX);
	mapping.Offset = ZObj::CPoint(box.left, box.top);
	// The area's transformation followed by a shift by minus the offset.
	mapping.Transformation = area;
	double(*m)[3] = mapping.Transformation.Matrix.M;
	const double x0 = box.left;
	const double y0 = box.top;
	for (int column = 0; column < 3; column++) {
		m[0][column] -= x0 * m[2][column];
		m[1][column] -= y0 * m[2][column];
	}
	mapping.Transformation.ResultWidth = static_cast<int>(width);
	mapping.Transformation.ResultHeight = static_cast<int>(height);
	quadrangle[0] = corners[0];
	quadrangle[1] = corners[1];
	quadrangle[2] = corners[3];
	quadrangle[3] = corners[2];
}

ZObj::CPoint MapPointToPhoto(const CPhotoMapping& mapping, int angle, const ZObj::CPoint& point)
{
	const ZObj::CPoint working = angle != 0 ? ZObj::CPoint(point.y, point.x) : point;
	return AddOffset(mapping.Transformation.TransformPoint(working), mapping.Offset);
}

void MapRectCornersToPhoto(const CPhotoMapping& mapping, int angle, const ZObj::CRect& rect, ZObj::CPoint corners[4])
{
	// Both quarter turns read the turned image the same way; only their sign tells them apart.
	ZOBJ_ASSERT(angle == 0 || angle == 90 || angle == -90);
	corners[0] = MapPointToPhoto(mapping, angle, ZObj::CPoint(rect.left, rect.top));
	corners[1] = MapPointToPhoto(mapping, angle, ZObj::CPoint(rect.right, rect.top));
	corners[2] = MapPointToPhoto(mapping, angle, ZObj::CPoint(rect.left, rect.bottom));
	corners[3] = MapPointToPhoto(mapping, angle, ZObj::CPoint(rect.right, rect.bottom));
}

CTextAreaOnPhotoTask::CTextAreaOnPhotoTask(const CTextAreaOnPhoto* area, const ITextTranslator* translator,
										   int rotation, uint32_t flags)
	: area(area), translator(translator), rotation(rotation), flags(flags)
{
	ZOBJ_ASSERT(area != nullptr);
}

int CTextAreaOnPhotoTask::GetWeight() const
{
	return area->GreyImage.ImageWidth;
}

void CTextAreaOnPhotoTask::Run(CMultiLanguagesRecognizersManager& manager, ZObj::IMemoryManager* resultMemory)
{
	// 1-3. Read the area once or three ways and take the reading the vote chooses.
	CReading readings[MaxReadings];
	PAVO4::CTextLine otherLines[MaxReadings - 1];
	const int chosen = readAll(manager, resultMemory, readings, otherLines);
	const CReading& reading = readings[chosen];
	if (chosen > 0) {
		ZObj::CMemoryManagerSwitcher results(resultMemory);
		otherLines[chosen - 1].Assign(line);
	}
	// 4. The mapping of the working image to the photo.
	CPhotoMapping mapping;
	ZObj::CPoint unused[4];
	MapAreaRectToPhoto(area->Transformation, line.Rect, mapping, unused);
	// 5. The line is as wide as its characters.
	ZObj::CRect lineRect;
	for (const PAVO4::CTextChar& character : line.Chars) {
		lineRect |= character.Rect;
	}
	line.Rect = lineRect;
	// 6-7. Translation into segments.
	ZObj::CMemoryManagerSwitcher results(resultMemory);
	if (translator != nullptr) {
		ZObj::CArray<TTranslatedSpan> spans;
		const ZObj::CUnicodeString translated = translator->Translate(line.GetText(), spans);
		if (!spans.IsEmpty()) {
			BuildTranslationSegments(reading, translated, spans);
		}
	}
	// 8. The line's geometry on the photo.
	MapLineGeometry(reading, mapping);
}

int CTextAreaOnPhotoTask::readAll(CMultiLanguagesRecognizersManager& manager, ZObj::IMemoryManager* resultMemory,
								  CReading* readings, PAVO4::CTextLine* otherLines)
{
	const bool vote = (flags & VoteFlag) != 0;
	const int count = vote ? MaxReadings : 1;
	ZObj::CArray<ZObj::CUnicodeString> texts;
	ZObj::CArray<bool> marks;
	for (int v = 0; v < count; v++) {
		PAVO4::CTextLine& readingLine = v == 0 ? line : otherLines[v - 1];
		if (!read(manager, resultMemory, v, readings[v], readingLine)) {
			break;
		}
		if (vote) {
			const ZObj::CUnicodeString text = BestText(readingLine);
			if (texts.Size() == 1 && text == texts[0]) {
				// The second reading agrees with the first: the first stands.
				break;
			}
			texts.Add(text);
			marks.Add(IsPreferredReading(readingLine));
		}
	}
	int chosen = 0;
	if (texts.Size() >= MaxReadings) {
		SelectConsensusString(texts, marks, chosen);
	}
	return chosen;
}

bool CTextAreaOnPhotoTask::read(CMultiLanguagesRecognizersManager& manager, ZObj::IMemoryManager* resultMemory,
								int index, CReading& reading, PAVO4::CTextLine& readingLine)
{
	const CZeltImage& grey = area->GreyImage;
	const ZObj::CRect working(0, 0, grey.ImageWidth, grey.ImageHeight);
	// 1. Binarize.
	PAVO4::CBinarizationParams params;
	int resolution = AreaHeightsPerInch * grey.ImageHeight;
	if (index == 0) {
		params.SetFastMode(true);
	} else {
		params.SetFastMode(false);
		resolution = AdaptiveValues[index];
	}
	PAVO4::BinarizeWithProgress(params, reading.Image, grey, resolution, working);
	// 2. Orientation of the working image.
	PAVO4::CRleImage workImage = reading.Image;
	int lineFlags = 0;
	if (area->Vertical) {
		const CRecognitionParams* recognitionParams = manager.Params();
		ZOBJ_ASSERT(recognitionParams != nullptr);
		if (recognitionParams->HasCjkLanguages()) {
			// The CJK recognizer reads vertical lines itself: only the line search needs them turned.
			workImage = reading.Image.Transpose();
			lineFlags = VerticalLineFlag;
		} else if (rotation == 0) {
			return false;
		} else {
			ZOBJ_ASSERT(rotation == 1 || rotation == 2);
			reading.Image.RotateLeft();
			reading.Angle = rotation == 1 ? 90 : -90;
			workImage = reading.Image;
		}
	}
	// 3-4. The area's line.
	CSimpleLineExtractor extractor(workImage);
	if (!extractor.Extract()) {
		return false;
	}
	reading.Baseline = extractor.GetLineBottom();
	reading.LetterHeight = extractor.GetLineHeight();
	PAVO4::CTextLineImage record;
	record.Image = reading.Image;
	record.Baseline = reading.Baseline;
	record.LetterHeight = reading.LetterHeight;
	record.Rect = working;
	// 5. Recognise.
	manager.SetResolution(resolution);
	{
		ZObj::CMemoryManagerSwitcher results(resultMemory);
		manager.RecognizeLine(record, 0, lineFlags, readingLine);
		// 6. Upper case.
		if ((flags & UpperCaseFlag) != 0) {
			TurnToUpperCase(readingLine);
		}
	}
	return true;
}

// Runs with the result memory current: the segments and their texts are the task's results.
void CTextAreaOnPhotoTask::BuildTranslationSegments(const CReading& reading, const ZObj::CUnicodeString& translated,
													const ZObj::CArray<TTranslatedSpan>& spans)
{
	const ZObj::CRect target(0, 0, area->Transformation.ResultWidth, area->Transformation.ResultHeight);
	segments.SetSize(spans.Size());
	ZObj::CArray<PAVO4::CTextLineColors> colors;
	for (int i = 0; i < spans.Size(); i++) {
		const TTranslatedSpan& span = spans[i];
		CTranslationSegment& segment = segments[i];
		// A copy of the part, made in the result memory.
		const ZObj::CUnicodeString part = translated.Mid(span.ResultStart, span.ResultLength);
		segment.Text = ZObj::CUnicodeString();
		segment.Text.Append(part.Ptr(), part.Length());
		// The translator's indices are taken as far as they name characters of the line.
		ZObj::CRect rect;
		const long long end = static_cast<long long>(span.SourceStart) + span.SourceLength;
		for (long long c = span.SourceStart < 0 ? 0 : span.SourceStart; c < end && c < line.Chars.Size(); c++) {
			rect |= line.Chars[static_cast<int>(c)].Rect;
		}
		rect &= target;
		segment.WorkRect = rect;
		PAVO4::CTextLineColors& entry = colors.Append();
		entry.Rect = rect;
	}
	// Colours of the segments on the area's image; light text on a dark area comes out complemented.
	PAVO4::CColorDetectionManager detector(&area->GreyImage, &reading.Image);
	detector.DetectTextLineColors(area->Inverted, colors);
	const int b = reading.Baseline;
	const int h = reading.LetterHeight;
	for (int i = 0; i < segments.Size(); i++) {
		CTranslationSegment& segment = segments[i];
		segment.TextColor = colors[i].TextColor;
		segment.BackgroundColor = colors[i].BackgroundColor;
		const ZObj::CRect& rect = segment.WorkRect;
		CPhotoMapping mapping;
		MapAreaRectToPhoto(area->Transformation, rect, mapping, segment.Quadrangle);
		ZObj::CPoint start(rect.left, b);
		ZObj::CPoint end(rect.right - 1, b);
		if (area->Vertical) {
			const int x = VerticalBaselineX(b, h, area->GreyImage.ImageWidth);
			start = ZObj::CPoint(x, rect.top);
			end = ZObj::CPoint(x, rect.bottom - 1);
		}
		segment.BaselineStart = MapPointToPhoto(mapping, reading.Angle, start);
		segment.BaselineEnd = MapPointToPhoto(mapping, reading.Angle, end);
		segment.SmallLetterHeight = h;
	}
}

// Runs with the result memory current: the character quadrangles are the task's results.
void CTextAreaOnPhotoTask::MapLineGeometry(const CReading& reading, const CPhotoMapping& mapping)
{
	const int angle = reading.Angle;
	// 1-2. Four points per character, and the character's box on the photo.
	charQuadrangles.SetSize(4 * line.Chars.Size());
	for (int i = 0; i < line.Chars.Size(); i++) {
		PAVO4::CTextChar& character = line.Chars[i];
		ZObj::CPoint q[4];
		MapRectCornersToPhoto(mapping, angle, character.Rect, q);
		charQuadrangles[4 * i] = q[2];
		charQuadrangles[4 * i + 1] = q[0];
		charQuadrangles[4 * i + 2] = q[1];
		charQuadrangles[4 * i + 3] = q[3];
		character.Rect = BoundingBox(q, 4);
	}
	// 3. Words.
	for (PAVO4::CTextWord& word : line.Words) {
		ZObj::CPoint q[4];
		MapRectCornersToPhoto(mapping, angle, word.Rect, q);
		word.Rect = BoundingBox(q, 4);
	}
	// 4. Baseline and small-letter top line.
	const ZObj::CRect& r = line.Rect;
	const int b = reading.Baseline;
	const int h = reading.LetterHeight;
	const bool verticalUnturned = area->Vertical && angle == 0;
	ZObj::CPoint points[4] = {ZObj::CPoint(r.left, b), ZObj::CPoint(r.right - 1, b), ZObj::CPoint(r.left, b - h),
							  ZObj::CPoint(r.right - 1, b - h)};
	if (verticalUnturned) {
		const int x = VerticalBaselineX(b, h, area->GreyImage.ImageWidth);
		points[0] = ZObj::CPoint(x, r.top);
		points[1] = ZObj::CPoint(x, r.bottom - 1);
		points[2] = ZObj::CPoint(x + h, r.top);
		points[3] = ZObj::CPoint(x + h, r.bottom - 1);
	}
	baseline[0] = MapPointToPhoto(mapping, angle, points[0]);
	baseline[1] = MapPointToPhoto(mapping, angle, points[1]);
	topLine[0] = MapPointToPhoto(mapping, angle, points[2]);
	topLine[1] = MapPointToPhoto(mapping, angle, points[3]);
	// 5. The line's quadrangle, from its bottom-left corner (its top-left one for vertical CJK text).
	ZObj::CPoint q[4];
	MapRectCornersToPhoto(mapping, angle, r, q);
	const int order[2][4] = {{2, 0, 1, 3}, {0, 1, 3, 2}};
	for (int i = 0; i < 4; i++) {
		quadrangle[i] = q[order[verticalUnturned ? 1 : 0][i]];
	}
	line.Rect = BoundingBox(q, 4);
}
