#pragma once
// The dominant text colour and background colour of areas of one image: every pixel of an area is counted
// into the area's text histogram when the bilevel mask (a binarization of the image) marks it black, into
// its background histogram otherwise, in one top-to-bottom pass that visits only the areas covering the
// current row. The most frequent bin of each histogram is the colour.
//
// Colours are 0xRRGGBB built from the pixel bytes in memory order (first byte in bits 16-23), or -1 when
// the histogram stayed empty. Grey bins report 255 minus the grey level in all three bytes.

#include <Lectra/PavoRecords.h>
#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

#include <cstdint>

namespace Image_PAVO4 {

// Flags of an area.
enum TColorAreaFlags {
	// The mask's black pixels are the area's background.
	CAF_InvertedText = 1,
	// When the text histogram holds more pixels than the background one, the two colours are exchanged.
	CAF_SwapByCount = 2,
	// Colour pixels go to 15-bit bins (5 bits a byte) instead of 12-bit bins.
	CAF_HighResolutionColor = 4
};

// The pixels of an area: a filled polygon of up to four corners (the pixels whose centres lie inside, by
// the even-odd rule) or a rectangle, cut to a clip rectangle. Right and bottom are exclusive.
class CColorRegion {
public:
	static CColorRegion Rectangle(const ZObj::CRect& rect);
	static CColorRegion Polygon(const TPavoPoint* corners, int count, const ZObj::CRect& clip);

	const ZObj::CRect& Bounds() const { return bounds; }
	bool IsEmpty() const { return bounds.IsEmpty(); }
	// The runs [start, end) of row y, in ascending order; false when the row holds none.
	void GetRuns(int y, ZObj::CArray<ZObj::CPoint>& runs) const;
	bool operator==(const CColorRegion& other) const;

private:
	TPavoPoint corners[4] = {};
	int cornerCount = 0;
	ZObj::CRect clip;
	ZObj::CRect bounds;
};

struct CColorAreaDescription {
	CColorRegion Region;
	int Flags = 0;
};

class CTextBackgroundColorFinder {
public:
	// `image` (8 or 24 bits per pixel) and `mask` (its height) stay the caller's; the list must not be
	// empty and no description may combine CAF_InvertedText with CAF_SwapByCount.
	CTextBackgroundColorFinder(const CZeltImage* image, const PAVO4::CRleImage* mask,
							   const ZObj::CArray<CColorAreaDescription>& areas);
	CTextBackgroundColorFinder(const CTextBackgroundColorFinder&) = delete;
	CTextBackgroundColorFinder& operator=(const CTextBackgroundColorFinder&) = delete;

	// The counting pass; once, before the queries.
	void FindTextAndBackgroundColors();
	// Colours of the caller's area `index` (its position in the list).
	int GetTextColor(int index) const;
	int GetBackgroundColor(int index) const;

private:
	struct CAreaColors {
		int Description = 0;
		ZObj::CRect Bounds;
		int Flags = 0;
		// Live only between the area's first and last row.
		ZObj::CArray<uint32_t> TextHistogram;
		ZObj::CArray<uint32_t> BackgroundHistogram;
		int TextBin = -1;
		int BackgroundBin = -1;
	};

	const CZeltImage* image;
	const PAVO4::CRleImage* mask;
	const ZObj::CArray<CColorAreaDescription>& areas;
	// Records sorted by top; the caller's index to its record.
	ZObj::CArray<CAreaColors> records;
	ZObj::CArray<int> order;
	ZObj::CArray<int> indexMap;
	int pixelKind;

	void begin(CAreaColors& record);
	void finish(CAreaColors& record);
	void countRow(CAreaColors& record, int y, const unsigned char* row, const unsigned char* black,
				  ZObj::CArray<ZObj::CPoint>& runs);
	int colorOf(const CAreaColors& record, int bin) const;
	int bins(const CAreaColors& record) const;
};

} // namespace Image_PAVO4
