#pragma once
// Gives every black run and every white gap of a rectangle of a run-length image a height: the number of
// colour changes that separate it from the white surroundings. Concentric rings of alternating colour,
// like the bull's-eye of a symbol, form a peak whose top is their centre.

#include <Barcode/Common/RleImage.h>

#include <vector>

namespace Barcodes_PAVO4 {

// One line of a plateau: columns [Left, Right) of line Y, in source-image coordinates.
struct TPlateauStretch {
	int Y;
	int Left;
	int Right;
};

class CMapOfHeights {
public:
	explicit CMapOfHeights(const CRLEImageHolder& image);

	// Computes the heights of the rectangle (0 <= left < right < width, 0 <= top < bottom < line count;
	// otherwise an internal error).
	void Build(const CRect& rect);
	bool IsComputed() const { return computed; }
	int MaximumHeight() const { return maximumHeight; }
	// The highest element's point in region coordinates; (-1, -1) when the region has no black.
	int MaximumX() const { return maximumX; }
	int MaximumY() const { return maximumY; }
	// Heights of run `index` of region line `line` and of the gap before it; the end of the line answers
	// 1 and 0.
	int GetRunHeight(int line, int index) const;
	int GetGapHeight(int line, int index) const;
	// The elements at or above `level` connected to the maximum point, one stretch per line; the whole
	// rectangle for a level below 1. Internal error before Build or when the maximum is below the level.
	std::vector<TPlateauStretch> GetPlateauRegion(int level) const;

private:
	struct TElement {
		int Start;
		int End;
		int Colour;
		int Height;
	};
	// Elements of a line in order: leading gap, run, gap, run, ..., trailing gap.
	typedef std::vector<TElement> TLine;

	// The value each element of the line (but the trailing gap) takes from the neighbouring line; with
	// `keepSmaller` an element keeps its own value when that is smaller.
	static void VerticalPass(TLine& line, const TLine& neighbour, bool keepSmaller);
	static void HorizontalPasses(TLine& line);
	void FindMaximum();
	// The stretch of plateau elements of `line` around element `index`.
	void Stretch(const TLine& line, int index, int threshold, int& first, int& last) const;
	static int ElementAt(const TLine& line, int x);

	bool computed;
	CRLEImageHolder image;
	CRect rect;
	int width;
	std::vector<TLine> lines;
	int maximumHeight;
	int maximumX;
	int maximumY;
};

} // namespace Barcodes_PAVO4
