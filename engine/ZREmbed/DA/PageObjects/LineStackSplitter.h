#pragma once
// The line-stack splitter: a tall object marked as a line or word whose row profile on the page shows a
// stack of evenly spaced bands of similar height is replaced by one thin text object per band.

#include <ZREmbed/DA/Core/HugeRLEImage.h>
#include <ZREmbed/DA/Core/ImageObject.h>
#include <ZREmbed/DA/Segmentation/RowProfileSegmenter.h>

#include <cstdint>

namespace DAEmbed_PAVO4 {

struct TSplitterRatio {
	int32_t Num;
	int32_t Den;
};

class CLineStackSplitterParams {
public:
	// Mode 0 (the object extractor and the European classification) or 1 (separators and word merging);
	// the page image is borrowed.
	CLineStackSplitterParams(const CHugeRLEImage* pageImage, int32_t mode);
	// The table of mode 0 at the current analysis flags.
	void SetDefaults();

	// The largest band peak must reach this share of the examined width.
	TSplitterRatio peakShare;
	// A band is strong when its peak exceeds this share of the largest peak.
	TSplitterRatio weakShare;
	// Largest share of weak bands allowed.
	TSplitterRatio weakBandShare;
	// Least share of the height covered by bands.
	TSplitterRatio coverShare;
	// Allowed spread of band heights and of band spacings.
	TSplitterRatio heightSpread;
	TSplitterRatio spacingSpread;
	// The band analysis' thresholds; its last one is the least band height.
	TRowSegmenterParams Bands;
	const CHugeRLEImage* PageImage;
	int32_t Mode;
};

class CLineStackSplitter {
public:
	// Examines one object and, when it is a stack of lines, replaces it in its list by the band objects
	// (each flag word 0x1880) and deletes it; true when it split the object. An object overlapped by an
	// underline (flag bit 0x4) of `underlines` is never split.
	static bool TrySplit(const CLineStackSplitterParams& params, CImageObject* object, const CImageObject* underlines);
	// Widens the rectangle by the neighbouring text of similar stroke next to the object; true when any
	// neighbour joined.
	static bool ExtendByNeighbours(ZObj::CRect& rect, const CImageObject& object);
	static bool JoinNeighbour(ZObj::CRect& rect, const CImageObject& object, const CImageObject& neighbour);
};

// The band analysis of one examined rectangle and the decision made on it.
class CLineStackAnalyzer {
public:
	CLineStackAnalyzer(const CLineStackSplitterParams& params, const ZObj::CRect& rect, CImageObject* object);

	bool IsLineStack() const;
	// Replaces the object by its bands; false (nothing changed) when no band lies within its rows.
	bool Split();

private:
	const CLineStackSplitterParams& params;
	ZObj::CRect rect;
	CImageObject* object;
	CRowProfileSegmenter bands;
};

} // namespace DAEmbed_PAVO4
