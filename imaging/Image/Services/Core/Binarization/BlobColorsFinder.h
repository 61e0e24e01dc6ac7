#pragma once
// One colour per blob (region) of a binarized page: the class (ink or paper) holding most of the blob's
// pixels decides; with the gray page the dominant darkness of that class is reported, or no colour when no
// level clearly dominates.

#include <Image/Image.h>
#include <Image/ImageColor.h>
#include <Image/ImageRegion.h>

#include <ZObj/Array.h>

#include <vector>

namespace Image {

class CBlobColorsFinder {
public:
	struct CBlobStatistics {
		IRegion* Region = nullptr;
		int Black = 0;
		int White = 0;
		int BlackHistogram[64] = {};
		int WhiteHistogram[64] = {};
	};

	// `gray` may be null; it must then be a gray image of the bitonal image's size. The regions must outlive
	// the finder.
	CBlobColorsFinder(const IImage* gray, const IImage* bitonal, const ZObj::CArray<ZObj::CPtr<IRegion>>& regions);

	void FindColors(ZObj::CArray<CImageColor>& colors);

	// The colour of a darkness (0 white, 255 black), and the colour that stands for none.
	static CImageColor GrayColor(int darkness);
	static CImageColor Undetermined();
	// The colour of a class histogram: its peak bin when no other bin (beyond the peak's neighbours) comes
	// within 90 % of it.
	static CImageColor DominantColor(const int (&histogram)[64]);

private:
	ZObj::CPtr<IImage> gray;
	ZObj::CPtr<IImage> bitonal;
	int width;
	int height;
	std::vector<CBlobStatistics> statistics;
	std::vector<CRleStroke> blackRuns;
	std::vector<CRleStroke> whiteRuns;

	// The vote of each blob's ink and paper pixels, and the dominant darkness of the winning class.
	void FindColorsByMask(ZObj::CArray<CImageColor>& colors);
	void FindColorsByGrayImage(ZObj::CArray<CImageColor>& colors);
	void sweep();
};

} // namespace Image
