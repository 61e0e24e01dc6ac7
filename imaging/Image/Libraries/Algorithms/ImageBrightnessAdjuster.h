#pragma once
// Evens out the brightness of a gray page before binarization: a gain per 64 x 64 tile from the ratio of
// a reference brightness of the inner page to the tile's bright level (limited, untrusted tiles filled in
// from their neighbours), interpolated bilinearly between tile centres. Gains are Q15 (32768 is 1.0).

#include "AlgorithmsApi.h"

#include <Image/Image.h>

#include <ZObj/Array.h>

namespace Image {

// The level below the brightest quarter of a histogram of `total` samples (-1 when total < 10).
IMAGEALG_API int FindUpperQuartileLevel(const ZObj::uint32* histogram);

class IMAGEALG_API CImageBrightnessAdjuster {
public:
	static constexpr int TileSize = 64;
	// Marks a tile whose gain is not trusted (10.0).
	static constexpr int MissingGain = 327680;

	// A non-gray image is an internal error.
	explicit CImageBrightnessAdjuster(IImage* image);

	// The adjusted image, or the source itself when the page is one tile wide or high.
	ZObj::CPtr<IImage> Adjust();

	const ZObj::CArray<int>& Gains() const { return gains; }
	// Fills runs of missing gains along one tile row or column (`stride` apart).
	static void FillMissingGains(int* line, int count, int stride);

private:
	ZObj::CPtr<IImage> image;
	int width;
	int height;
	int tileColumns;
	int tileRows;
	ZObj::CArray<int> gains;

	void calculateTileGains(ZObj::CArray<int>& levels);
	ZObj::CPtr<IImage> applyGains() const;
};

} // namespace Image
