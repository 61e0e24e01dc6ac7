#pragma once
// Pixel fetchers over pixel read streams: the producers behind strip-cached images, reading rows from one
// stream for the whole image or from one stream per horizontal strip, and the functions that wrap such a
// fetcher into a cached image.
//
// Source rows: colour 3 x width bytes (blue, green, red), grey width bytes (0 white), run-length images
// either one byte per pixel (0 black), packed rows (ceil(width / 8) bytes, bit 0 black) or run-length words
// (closed by the terminator). A row the source lacks is an error unless it lies in the last `missing rows
// allowed` rows of the image; such a row is completed in white and the image is marked as truncated.
//
// A fetcher and its streams serve one thread at a time.

#include "PixelStreams.h"

#include <Image/Image.h>
#include <Image/Libraries/ImageStructs/RleLine.h>

#include <vector>

namespace Image {

// Whole image from one stream, read in blocks of `rowsPerBlock` rows. The colour and grey forms skip whole
// blocks forward and start over only when asked for a row above their position; the run-length form never
// skips.
template <class TFetcher, class TWriter, class TPixel> class CSimpleImageFetcher : public TFetcher {
public:
	CSimpleImageFetcher(const IImageInfo* info, CReadImageStream* source, int rowsPerBlock, int missingRowsAllowed);
	void Fetch(int line, TWriter* writer) override;

private:
	CReadImageStreamPtr source;
	int currentBlock;
	int width;
	int height;
	int rowsPerBlock;
	int missingRowsAllowed;
};

typedef CSimpleImageFetcher<IRGBImageFetcher, IRGBImageWriter, CRGBColor> CSimpleRGBImageFetcher;
typedef CSimpleImageFetcher<IGrayImageFetcher, IGrayImageWriter, CGrayColor> CSimpleGrayImageFetcher;
typedef CSimpleImageFetcher<IRLEImageFetcher, IRLEImageWriter, CRleStroke> CSimpleRLEImageFetcher;

// One stream per strip of `rowsPerStrip` rows (the last strip holds the rest); one block position per strip,
// so strips may be visited in any order.
template <class TFetcher, class TWriter, class TPixel> class CImageFetcherByStrips : public TFetcher {
public:
	CImageFetcherByStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info, int rowsPerStrip,
						  int rowsPerBlock, int missingRowsAllowed);
	void Fetch(int line, TWriter* writer) override;

private:
	std::vector<CReadImageStreamPtr> strips;
	std::vector<int> blockPositions;
	int width;
	int height;
	int rowsPerStrip;
	int rowsPerBlock;
	int missingRowsAllowed;
};

typedef CImageFetcherByStrips<IRGBImageFetcher, IRGBImageWriter, CRGBColor> CRGBImageFetcherByStrips;
typedef CImageFetcherByStrips<IGrayImageFetcher, IGrayImageWriter, CGrayColor> CGrayImageFetcherByStrips;

// Run-length images from one stream per strip of `rowsPerStrip` rows; each Fetch writes the whole strip of
// the row. Width and height lie in 1 to the run-length width limit.
class CRLEImageFetcherOverStrips : public IRLEImageFetcher {
protected:
	CRLEImageFetcherOverStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info, int rowsPerStrip,
							   int missingRowsAllowed);
	// The stream of the strip that holds `line`, started over, and the strip's first row and the row after
	// its last.
	CReadImageStream& startStrip(int line, IRLEImageWriter* writer, int& first, int& last);

	std::vector<CReadImageStreamPtr> strips;
	int width;
	int height;
	int rowsPerStrip;
	int missingRowsAllowed;
};

// Packed strips.
class CRLEImageFetcherByBWStrips : public CRLEImageFetcherOverStrips {
public:
	CRLEImageFetcherByBWStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info, int rowsPerStrip,
							   int missingRowsAllowed);
	void Fetch(int line, IRLEImageWriter* writer) override;

private:
	std::vector<uint8> row;
};

// Strips of run-length words; short data is always an error.
class CRLEImageFetcherByRLEStrips : public CRLEImageFetcherOverStrips {
public:
	CRLEImageFetcherByRLEStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
								int rowsPerStrip, int missingRowsAllowed);
	void Fetch(int line, IRLEImageWriter* writer) override;
};

// Cached images over fetchers of the kinds above; the size limit is checked before anything is fetched.
ZObj::CPtr<IImage> CreateRGBImageOverStream(const IImageInfo* info, CReadImageStream* source, int rowsPerBlock,
											int missingRowsAllowed);
ZObj::CPtr<IImage> CreateGrayImageOverStream(const IImageInfo* info, CReadImageStream* source, int rowsPerBlock,
											 int missingRowsAllowed);
ZObj::CPtr<IImage> CreateRLEImageOverStream(const IImageInfo* info, CReadImageStream* source, int rowsPerBlock,
											int missingRowsAllowed);
ZObj::CPtr<IImage> CreateRGBImageOverStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											int rowsPerStrip, int rowsPerBlock, int missingRowsAllowed);
ZObj::CPtr<IImage> CreateGrayImageOverStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											 int rowsPerStrip, int rowsPerBlock, int missingRowsAllowed);
ZObj::CPtr<IImage> CreateRLEImageOverBWStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											  int rowsPerStrip, int missingRowsAllowed);
ZObj::CPtr<IImage> CreateRLEImageOverRLEStrips(const std::vector<CReadImageStreamPtr>& strips, const IImageInfo* info,
											   int rowsPerStrip, int missingRowsAllowed);

} // namespace Image
