#pragma once
// The engine's record of one text area found on a camera photo: where it lies on the photo, its grey
// working image with the transformation to the photo, and after recognition the line, the translation
// segments and the character quadrangles. Coordinates on the photo are kept in Q15 (15 fraction bits)
// and exported as whole pixels, halves rounded away from zero. Export writes one area into a result
// buffer sized with GetExportSize; the two must agree, so a disagreement is an internal error.

#include <Lectra/PavoRecords.h>
#include <Session/OutputBufferHolder.h>
#include <ZREmbed/Image/Toolset/ProjectiveTransformation.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <ZObj/Array.h>
#include <ZObj/FastArray.h>

#include <cstdint>

// Q15 to whole pixels, halves away from zero.
int32_t Q15ToInt(int32_t value);

class CTranslationSegment {
public:
	ZObj::CPoint Quadrangle[4];
	ZObj::CPoint BaselineStart;
	ZObj::CPoint BaselineEnd;
	int SmallLetterHeight = 0;
	ZObj::CUnicodeString Text;
	int TextColor = 0;
	int BackgroundColor = 0;
	// The segment in the area's working image; not exported.
	ZObj::CRect WorkRect;

	// The record and its text with its terminating zero.
	int GetExportSize() const;
	// Writes the record at `recordOffset` and the text at `dataOffset`, which moves behind it.
	void Export(COutputBufferHolder& holder, int recordOffset, int& dataOffset) const;
};

class CTextAreaOnPhoto {
public:
	CTextAreaOnPhoto();
	~CTextAreaOnPhoto();
	CTextAreaOnPhoto(const CTextAreaOnPhoto&) = delete;
	CTextAreaOnPhoto& operator=(const CTextAreaOnPhoto&) = delete;

	// The four corners (x, y) on the photo, Q15.
	ZObj::CFastArray<int32_t, 8> AreaQuadrangle;
	// Two lines of two points each, Q15.
	int32_t Lines[8];
	bool Inverted;
	bool Vertical;
	uint32_t Value[2];
	// From the working image to the photo.
	Image_PAVO4::CProjectiveTransformation Transformation;
	// The working grey image; its pixels live in GreyPixels.
	CZeltImage GreyImage;
	ZObj::CArray<uint8_t> GreyPixels;
	// Four corners per character of the line.
	ZObj::CArray<ZObj::CPoint> CharQuadrangles;
	ZObj::CArray<CTranslationSegment> Segments;

	PAVO4::CTextLine* Line() const { return line; }
	// Takes ownership of the recognised line (null removes it).
	void SetLine(PAVO4::CTextLine* newLine);

	int GetExportSize() const;
	// Writes the record at `recordOffset` (a multiple of 4) and its data from `dataOffset` on, which
	// moves behind it.
	void Export(COutputBufferHolder& holder, int recordOffset, int& dataOffset) const;

private:
	PAVO4::CTextLine* line;

	int greyImageBytes() const;
};
