#pragma once
// One text area found on a camera photo, recognised on a worker thread. The area's grey image is
// binarized once (or three ways, then the readings vote), its single line is found and recognised, the
// text is optionally turned to upper case and translated into segments with their colours, and every
// rectangle, baseline and quadrangle goes from the area's working image back to the photo. The task reads
// the area and never writes it; whoever queued it takes the results over on the calling thread.

#include "RecognitionTasks.h"
#include "TextAreaOnPhoto.h"

#include <ZREmbed/Image/Toolset/ProjectiveTransformation.h>

#include <cstdint>

class CMultiLanguagesRecognizersManager;

// A translated phrase: where it lies in the translated text and which characters of the source it
// replaces (inner separators included).
struct TTranslatedSpan {
	int ResultStart;
	int ResultLength;
	int SourceStart;
	int SourceLength;
};

// Translation of a recognised text: the translated text, and one span per translated phrase in `spans`
// (none when nothing was translated). Shared by the tasks of one call: it must not change while they run.
class ITextTranslator {
public:
	virtual ~ITextTranslator() {}
	virtual ZObj::CUnicodeString Translate(const ZObj::CUnicodeString& text,
										   ZObj::CArray<TTranslatedSpan>& spans) const = 0;
};

// From a part of the area's working image to the photo: points go through the transformation, whose
// results are shifted by minus the offset, and then get the offset back.
struct CPhotoMapping {
	Image_PAVO4::CProjectiveTransformation Transformation;
	ZObj::CPoint Offset;
};

// The mapping of the working rectangle `rect` through the area's transformation, and the photo quadrangle
// of its pixels (left-top, right-top, left-bottom, right-bottom). A non-empty rectangle must lie inside the
// transformation's result size (internal error otherwise).
void MapAreaRectToPhoto(const Image_PAVO4::CProjectiveTransformation& area, const ZObj::CRect& rect,
						CPhotoMapping& mapping, ZObj::CPoint quadrangle[4]);
// A working point on the photo; a reading turned by a quarter (angle 90 or -90) exchanges x and y first.
ZObj::CPoint MapPointToPhoto(const CPhotoMapping& mapping, int angle, const ZObj::CPoint& point);
// The corners (left, top), (right, top), (left, bottom), (right, bottom) on the photo; the angle is 0, 90
// or -90 (internal error otherwise).
void MapRectCornersToPhoto(const CPhotoMapping& mapping, int angle, const ZObj::CRect& rect, ZObj::CPoint corners[4]);

class CTextAreaOnPhotoTask : public CTaskBase {
public:
	// Read the area three ways and let the readings vote.
	static constexpr uint32_t VoteFlag = 0x2;
	// Turn the recognised letters to upper case.
	static constexpr uint32_t UpperCaseFlag = 0x4;

	// The area and the translator (null: no translation) stay the caller's and must outlive the task.
	// `rotation` tells how a vertical area without CJK languages is read: 0 not at all, 1 or 2 after a
	// quarter turn.
	CTextAreaOnPhotoTask(const CTextAreaOnPhoto* area, const ITextTranslator* translator, int rotation, uint32_t flags);
	TTaskKind GetKind() const override { return TK_TextAreaOnPhoto; }
	// The width of the area's grey image.
	int GetWeight() const override;

	// Recognises the area with the worker's manager; everything the task keeps is allocated from
	// `resultMemory` (the worker's own heap dies with the worker).
	void Run(CMultiLanguagesRecognizersManager& manager, ZObj::IMemoryManager* resultMemory);

	// Results, in photo pixels.
	const PAVO4::CTextLine& Line() const { return line; }
	const ZObj::CArray<CTranslationSegment>& Segments() const { return segments; }
	// Four points per character of the line: left-bottom, left-top, right-top, right-bottom.
	const ZObj::CArray<ZObj::CPoint>& CharQuadrangles() const { return charQuadrangles; }
	const ZObj::CPoint& BaselineStart() const { return baseline[0]; }
	const ZObj::CPoint& BaselineEnd() const { return baseline[1]; }
	const ZObj::CPoint& TopLineStart() const { return topLine[0]; }
	const ZObj::CPoint& TopLineEnd() const { return topLine[1]; }
	const ZObj::CPoint* Quadrangle() const { return quadrangle; }

private:
	// One way of reading the area: its bilevel image (turned when the area is read after a quarter turn),
	// the turn, and the line's baseline and small-letter height on the working image.
	struct CReading {
		PAVO4::CRleImage Image;
		int Angle = 0;
		int Baseline = 0;
		int LetterHeight = 0;
	};

	const CTextAreaOnPhoto* const area;
	const ITextTranslator* const translator;
	const int rotation;
	const uint32_t flags;
	PAVO4::CTextLine line;
	ZObj::CArray<CTranslationSegment> segments;
	ZObj::CPoint baseline[2];
	ZObj::CPoint topLine[2];
	ZObj::CPoint quadrangle[4];
	ZObj::CArray<ZObj::CPoint> charQuadrangles;

	int readAll(CMultiLanguagesRecognizersManager& manager, ZObj::IMemoryManager* resultMemory, CReading* readings,
				PAVO4::CTextLine* otherLines);
	bool read(CMultiLanguagesRecognizersManager& manager, ZObj::IMemoryManager* resultMemory, int index,
			  CReading& reading, PAVO4::CTextLine& readingLine);
	void BuildTranslationSegments(const CReading& reading, const ZObj::CUnicodeString& translated,
								  const ZObj::CArray<TTranslatedSpan>& spans);
	void MapLineGeometry(const CReading& reading, const CPhotoMapping& mapping);
};
