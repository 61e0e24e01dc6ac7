#pragma once
// Evens out the brightness of a gray page before binarization: a gain per 64 x 64 tile from the ratio of
// a reference brightness of the inner page to the tile's bright level (limited, untrusted tiles filled in
// from their neighbours), interpolated bilinearly between tile centres. Gains are Q15 (32768 is 1.0).

#include "AlgorithmsApi.h"

#include <Image/Image.h>

#include <ZObj/Array.h>

#include <vector>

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
	// Fills runs of missing gains along one tile row or column (`stride` apart): linearly between two trusted
	// gains, with the nearest trusted gain at the line's ends; a line without one is left as it is.
	static void FillMissingGains(int* line, int count, int stride);

	// The steps of Adjust, in order.
	// The gray histogram of every tile: 256 counts per tile, tile (row r, column c) at r * columns + c.
	void CalculateTileHistograms(std::vector<ZObj::uint32>& histograms) const;
	// The level below the brightest quarter of the inner tiles' levels (outside a margin of a tenth of
	// the page); 255 when fewer than 4 tiles are inner.
	int FindReferenceLevel(const ZObj::CArray<int>& levels) const;
	// Reference against each tile's level: gains above 1.5 are cut to it, above 2.5 (or of a tile without
	// a level) they are missing.
	void CalculateTileGains(const ZObj::CArray<int>& levels, int reference);
	void FillMissingGainsInRow(int row);
	void FillMissingGainsInColumn(int column);
	// The output image, each pixel times its gain interpolated between the centres of the full tiles.
	ZObj::CPtr<IImage> ApplyGains() const;

private:
	struct CGainOutput;

	ZObj::CPtr<IImage> image;
	int width;
	int height;
	int tileColumns;
	int tileRows;
	ZObj::CArray<int> gains;

	// Rows of node row k's segment, with node gains stepping towards node row k + 1.
	void ApplyInterpolatedRowGains(int k, CGainOutput& output) const;
	// Rows firstRow .. endRow - 1 with the node gains of one node row unchanged.
	void ApplyRowGains(int nodeRow, int firstRow, int endRow, CGainOutput& output) const;
	void applyRow(int y, CGainOutput& output) const;
};

} // namespace Image
