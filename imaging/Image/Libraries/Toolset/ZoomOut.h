#pragma once
// Fetchers that reduce an image by an integer factor f >= 2: the box average of each f x f cell of a gray
// image, and a majority vote over each cell of a run-length image. Rows are produced in blocks of about
// 260000 reduced pixels for a strip-cached image built over the fetcher with its reduced information.

#include "ToolsetApi.h"

#include <Image/Image.h>

#include <vector>

namespace Image {

class IMAGETOOLSET_API CZoomOutImpl : public IGrayImageFetcher {
public:
	CZoomOutImpl(IImage* source, int factor);
	void Fetch(int row, IGrayImageWriter* writer) override;
	ZObj::CPtr<IImageInfo> GetReducedInfo() const { return reducedInfo; }

private:
	ZObj::CPtr<IImage> source;
	int sourceWidth;
	int sourceHeight;
	int reducedWidth;
	int reducedHeight;
	int rowsPerBlock;
	int factor;
	ZObj::CPtr<IImageInfo> reducedInfo;
};

// A reduced pixel is black when more than (f x f) / 2 of its cell's pixels are black, so the reduction
// keeps the source's polarity.
class IMAGETOOLSET_API CZoomOutRle : public IRLEImageFetcher {
public:
	CZoomOutRle(IImage* source, int factor);
	void Fetch(int row, IRLEImageWriter* writer) override;
	ZObj::CPtr<IImageInfo> GetReducedInfo() const { return reducedInfo; }

private:
	ZObj::CPtr<IImage> source;
	int sourceWidth;
	int sourceHeight;
	int reducedWidth;
	int reducedHeight;
	int rowsPerBlock;
	int factor;
	unsigned threshold;
	ZObj::CPtr<IImageInfo> reducedInfo;
	std::vector<int> coverage;
	std::vector<unsigned char> marks;
};

// The reduced image as a strip-cached image over the fetcher.
IMAGETOOLSET_API ZObj::CPtr<IImage> ZoomOutImage(IImage* source, int factor);

} // namespace Image
