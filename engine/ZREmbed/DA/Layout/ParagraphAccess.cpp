#include "ParagraphAccess.h"

#include <ZREmbed/DA/PageObjects/ImagePar.h>

#include <ZObj/Exceptions.h>

namespace DAEmbed_PAVO4 {

namespace {

// The paragraph object behind an object that carries IOF_Paragraph; null for any other object (a block of
// the document tree, or a plain copy whose paragraph statistics were not kept).
const CImageParagraph* paragraphOf(const CImageObject& object)
{
	return (object.KindFlags & IOF_Paragraph) == 0 ? nullptr : dynamic_cast<const CImageParagraph*>(&object);
}

CImageParagraph* requireParagraph(CImageObject* object)
{
	CImageParagraph* paragraph = object == nullptr ? nullptr : dynamic_cast<CImageParagraph*>(object);
	if (paragraph == nullptr) {
		ZOBJ_INTERNAL_ERROR_TEXT(L"paragraph operation on an object that is no paragraph", 0);
	}
	return paragraph;
}

} // namespace

int32_t ObjectLineHeight(const CImageObject& object)
{
	int32_t height = 0;
	int32_t pitch = 0;
	if (const CImageParagraph* paragraph = paragraphOf(object)) {
		return paragraph->AverageLineHeight;
	}
	if ((object.KindFlags & IOF_Paragraph) != 0 && object.GetLineMeasures(height, pitch)) {
		return height;
	}
	return object.Height();
}

int32_t ObjectLineSpacing(const CImageObject& object)
{
	int32_t height = 0;
	int32_t pitch = 0;
	if (const CImageParagraph* paragraph = paragraphOf(object)) {
		return paragraph->LineSpacing;
	}
	if ((object.KindFlags & IOF_Paragraph) != 0 && object.GetLineMeasures(height, pitch)) {
		return pitch;
	}
	return object.Height();
}

CImageObject* NewParagraphFromLines(CImageObject* upper, CImageObject* lower, int32_t spacing)
{
	return new CImageParagraph(upper, lower, spacing);
}

void ParagraphAbsorb(CImageObject* paragraph, CImageObject* object)
{
	requireParagraph(paragraph)->AbsorbLine(object);
}

void ParagraphAddLine(CImageObject* paragraph, CImageObject* line, int32_t spacing)
{
	requireParagraph(paragraph)->AddLineWithSpacing(line, spacing);
}

void ParagraphMerge(CImageObject* paragraph, CImageObject* other)
{
	requireParagraph(paragraph)->AbsorbParagraph(requireParagraph(other));
}

} // namespace DAEmbed_PAVO4
