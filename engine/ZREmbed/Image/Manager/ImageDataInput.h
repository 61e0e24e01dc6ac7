#pragma once
// The caller's image as a request takes it: the record checked and read in place, its resolution settled
// (given by the caller or estimated from the size) and the region of interest held as a rectangle region.

#include <Lectra/PavoApi.h>
#include <ZREmbed/UnSup/RectRegion.h>

namespace PAVO4 {

// Where a resolution came from: estimated for a page (0), a single text line (1), a barcode (2), a page
// again (3); given by the caller and not yet clamped (4) or clamped to 10 ... 1500 (5).
enum TResolutionSource {
	RS_Page = 0,
	RS_TextLine = 1,
	RS_Barcode = 2,
	RS_PageAgain = 3,
	RS_GivenUnclamped = 4,
	RS_Given = 5
};

// The estimate of a resolution source for an image size (internal error for a size below 1).
int EstimateResolutionFromSize(int source, int width, int height);

// The boundary checks of every export taking an image: null, size, and, with `colourOrGreyOnly`, the bit
// depth (8 or 24).
void PrecheckZeltImage(const CZeltImage* image, bool colourOrGreyOnly);
// The full validation of an image record; each failure is a check error with its fixed text.
void ValidateZeltImage(const CZeltImage* image);

class CImageResolution {
public:
	CImageResolution() { Reset(); }
	void Reset()
	{
		resolution = -1;
		source = RS_Page;
	}
	void Set(int newResolution, int newSource)
	{
		resolution = newResolution;
		source = newSource;
	}
	// After the page turned: an estimate follows the new size, a given resolution stays.
	void UpdateForImageSize(int width, int height);
	void ClampGiven();
	int Resolution() const { return resolution; }
	int Source() const { return source; }

private:
	int resolution;
	int source;
};

class CImageDataInput {
public:
	// Validates the record, settles the resolution and makes the region the whole image.
	CImageDataInput(const CZeltImage* image, int resolutionSource);

	int EstimateResolution(int resolutionSource);
	void SetRegion(int count, const ZObj::CRect* rects);
	void InitRegion(bool useRects, int count, const ZObj::CRect* rects);
	void CheckRegionRects(int count, const ZObj::CRect* rects) const;

	const CZeltImage* Image() const { return image; }
	int Resolution() const { return resolution; }
	int ResolutionSource() const { return resolutionSource; }
	const CRectRegion& Region() const { return region; }

private:
	const CZeltImage* image;
	int resolution;
	int resolutionSource;
	CRectRegion region;

	void setWholeImageRegion();
};

// The processing-flags word of the page functions.
class CProcessingFlags {
public:
	static constexpr unsigned int DetectPageOrientation = ZIPO_DetectPageOrientation;
	static constexpr unsigned int PrebuildWordsInfo = ZIPO_PrebuildWordsInfo;
	// Set for CJK languages: the document-analysis variant for CJK pages.
	static constexpr unsigned int CjkAnalysis = 0x10;
	static constexpr unsigned int CjkRecognizer = 0x40;
	static constexpr unsigned int BusinessCardCleared = 0x100;

	CProcessingFlags() : value(0) {}
	void Clear() { value = 0; }
	unsigned int Set(unsigned int newValue)
	{
		value = newValue;
		return value;
	}
	unsigned int Value() const { return value; }
	// `hasCjkLanguage`: the recognition parameters hold at least one CJK language.
	void AdjustForLanguages(bool hasCjkLanguage);
	void AdjustForBusinessCard(bool hasCjkLanguage);

private:
	unsigned int value;
};

} // namespace PAVO4
