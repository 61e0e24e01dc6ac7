#pragma once
// The tile-threshold binarizer: one threshold per 32 x 32 tile of the ink-scale work image (255 minus grey),
// from the tile's own statistics where it has enough contrast, inherited by flood fill elsewhere, then
// smoothed over 5 x 5 tiles weighted by the similarity of the tiles' means.

#include "BinarizerOutput.h"

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

#include <cstdint>

namespace PAVO4 {

struct TThresholdTile {
	int Threshold = 128;
	int Deviation = 0;
	int BlockDeviation = 0;
	int Mean = 0;
	int Asymmetry = 0;
	int HorizontalGradient = 0;
	int VerticalGradient = 0;
	int NeighbourhoodDeviation = 0;
	bool HasContrast = false;
	bool IsAnisotropic = false;
	bool HasThreshold = false;
};

class CFastBinarizer {
public:
	static const int TileSide = 32;

	// `vectorKernels` false runs the plain loops the vector kernels must match (for comparisons).
	explicit CFastBinarizer(bool vectorKernels = true);
	CFastBinarizer(const CFastBinarizer&) = delete;
	CFastBinarizer& operator=(const CFastBinarizer&) = delete;

	// Binarizes `rect` (right and bottom exclusive; left moved down to a multiple of 8) of `image` into a
	// full-size image in `output`. The rectangle must lie inside the image and the record must hold the
	// bytes its size and depth claim (checked before any pixel is read).
	void BinarizeFast(CRleImage& output, const CZeltImage& image, const ZObj::CRect& rect);

	// The tile grid of the last call, row by row (for inspection).
	int TilesAcross() const { return tilesAcross; }
	int TilesDown() const { return tilesDown; }
	const TThresholdTile& Tile(int row, int column) const { return tiles[row * tilesAcross + column]; }

private:
	// Bytes that default construction leaves unwritten: the work image is filled right after it is sized.
	struct TWorkByte {
		unsigned char Value;
		TWorkByte() {}
	};
	ZObj::CArray<TWorkByte> work;
	// The pixels the statistics and runs read: the work image of colour input, or the caller's 8-bit
	// rows read in place (then `inverted`: the ink value is 255 minus the byte).
	const unsigned char* pixels;
	long long stride;
	bool inverted;
	int width;
	int height;
	int tilesAcross;
	int tilesDown;
	ZObj::CArray<TThresholdTile> tiles;
	bool vectorKernels;

	// The pixel sums of one tile (of the values read, before any complement).
	struct TTileSums {
		int Sum = 0;
		int SumOfSquares = 0;
		int BlockSums[TileSide / 4][TileSide / 4] = {};
	};

	TThresholdTile& tile(int row, int column) { return tiles[row * tilesAcross + column]; }
	void prepareWorkImage(const CZeltImage& image, const ZObj::CRect& rect);
	void initTiles();
	void collectTileStatistics();
	void sumTile(int row, int column, TTileSums& sums) const;
	// Buffers of the vector kernels, sized once per image.
	struct TRowSums {
		ZObj::CArray<uint16_t> ColumnSums;
		ZObj::CArray<uint64_t> QuadSums;
		ZObj::CArray<uint32_t> SquarePairs;
	};
	void sumTileRow(int row, TRowSums& buffers, TTileSums* sums) const;
	void evaluateTile(int row, int column, const TTileSums& sums);
	void smoothDeviation(int radius);
	void evaluateTiles();
	void propagateThresholds();
	void smoothThresholds();
	template <bool Inverted> void writeRuns(CBinarizerOutput& sink) const;
	void writeRunsFromBits(CBinarizerOutput& sink) const;
};

// Copies the 0 bits (ink) of the rectangle's rows of a 1-bit image into runs, columns relative to `left`.
void CopyBilevelRows(const CZeltImage& image, const ZObj::CRect& rect, CBinarizerOutput& sink);

// Checks a record against the bytes its fields claim and a rectangle against the image; internal error
// when either is broken (every binarizer calls it before reading a pixel).
void CheckBinarizerInput(const CZeltImage& image, const ZObj::CRect& rect);

} // namespace PAVO4
