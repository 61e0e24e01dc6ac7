#pragma once
// Text and background colours of recognised text: the characters of a layout, the lines of a text area
// recognised on a photo, and the text areas and translation segments of a caller's text-areas buffer. The
// objects become pixel regions of the source image, one colour finder pass measures them all, and the
// colours go back to the objects, exchanged or complemented for light text on a dark background.

#include <Lectra/PavoApi.h>
#include <ZREmbed/Image/Manager/ImageTransformationInfo.h>
#include <ZREmbed/Rle/RleImage.h>
#include <ZREmbed/TextLayout/TextLayout.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

namespace PAVO4 {

// A line of a text area recognised on a photo: its bounding rectangle in, its colours out.
struct CTextLineColors {
	ZObj::CRect Rect;
	int TextColor = -1;
	int BackgroundColor = -1;
};

// ~c & 0xFFFFFF: the colour of light-on-dark text read the other way round (-1 becomes 0).
inline int ComplementColor(int color)
{
	return ~color & 0xFFFFFF;
}

class CColorDetectionManager {
public:
	// Both stay the caller's; `binarized` marks the text pixels of `image` black.
	CColorDetectionManager(const CZeltImage* image, const CRleImage* binarized);

	// Every character of the layout; `mapping` takes the layout's rectangles back to the source image.
	void DetectLayoutColors(CTextLayout* layout, const CImageTransformationInfo& mapping);
	void DetectTextLineColors(bool invertedArea, ZObj::CArray<CTextLineColors>& lines);
	// Every area (and each character of its line) and every translation segment of the buffer.
	void DetectColorInTextAreas(TPavoTextAreasOnPhoto& areas);

private:
	const CZeltImage* image;
	const CRleImage* binarized;
};

// Binarizes the whole image and colours the buffer's areas (the colour-detection export's work).
void DetectColorInTextAreasOnImage(const CZeltImage& image, TPavoTextAreasOnPhoto& areas);

} // namespace PAVO4
