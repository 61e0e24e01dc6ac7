#pragma once
// Roberts-cross edge strength of a gray image as a fetcher: output (x, y) is
// min(|I(x-1, y-1) - I(x, y)| + |I(x, y-1) - I(x-1, y)|, 255); the first row and column are 0.

#include "ToolsetApi.h"

#include <Image/Image.h>

namespace Image {

class IMAGETOOLSET_API CRobertsFilterImpl : public IGrayImageFetcher {
public:
	explicit CRobertsFilterImpl(IImage* source);
	// Fills the block of about 260000 bytes that holds the row.
	void Fetch(int row, IGrayImageWriter* writer) override;

private:
	ZObj::CPtr<IImage> source;
	int width;
	int height;
	int blockRows;
};

// The filtered image as a strip-cached image over the fetcher.
IMAGETOOLSET_API ZObj::CPtr<IImage> RobertsFilterImage(IImage* source);

} // namespace Image
