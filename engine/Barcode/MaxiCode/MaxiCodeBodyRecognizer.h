#pragma once
// Reads the 144 code words of an upright MaxiCode symbol cropped to its image: the 33-row hexagonal module
// grid is laid over the image with exact fractions, so that neighbouring hexagons share their edges to the
// pixel; the black pixels inside every hexagon decide the module, the 18 orientation modules are checked,
// and the code words are read in the symbology's module placement.

#include <Barcode/Common/RleImage.h>

#include <ZObj/Rational.h>

#include <vector>

namespace Barcodes_PAVO4 {

const int MaxiCodeRows = 33;
const int MaxiCodeColumns = 30;

// One hexagonal module laid over the image.
struct CMaxiCodeModule {
	// Bounding rectangle, right and bottom exclusive.
	int Left = 0;
	int Top = 0;
	int Right = 0;
	int Bottom = 0;
	// Bounds of the hexagon on every line from Top: [LeftBounds[i], RightBounds[i]).
	std::vector<int> LeftBounds;
	std::vector<int> RightBounds;
	int PixelCount = 0;
	int BlackCount = 0;
	bool Dark = false;

	// The black share of the hexagon, reduced. A module without pixels, or with more black pixels than
	// pixels, is an internal error.
	ZObj::rational GetBlackFraction() const;
};

class CMaxiCodeBodyRecognizer {
public:
	// Keeps a reference to the prepared image and frames it with a thin white margin.
	explicit CMaxiCodeBodyRecognizer(const CRLEImageHolder& image);

	// True when the orientation modules read as they must and the code words are ready.
	bool Recognize();
	const std::vector<int>& GetCodeWords() const { return codeWords; }
	// The decided modules (1 dark), row by row, 30 per row; valid after Recognize reached binarization.
	const std::vector<unsigned char>& GetModules() const { return dark; }

	// Positions that carry no data module: column 29 of odd rows and the finder's zone.
	static bool IsExcludedModulePosition(int row, int column);
	// Module (row, column) of bit `bit` (0 the most significant) of code word `word` (0-based).
	static void GetModulePosition(int word, int bit, int& row, int& column);

private:
	// Lays the hexagons over the image; neighbouring hexagons share their slanted edges.
	void BuildModuleGrid();
	void CountBlackPixels();
	// Every data module is dark when its black share reaches the mean share; false for a nearly white
	// symbol.
	bool BinarizeModules();
	bool CheckOrientationModules() const;
	void ReadCodeWords();
	CMaxiCodeModule& Module(int row, int column)
	{
		return modules[static_cast<size_t>(row * MaxiCodeColumns + column)];
	}

	CRLEImageHolder image;
	std::vector<CMaxiCodeModule> modules;
	// Lines of every row: [RowTop[r], RowBottom[r]).
	std::vector<int> rowTop;
	std::vector<int> rowBottom;
	std::vector<unsigned char> dark;
	std::vector<int> codeWords;
};

} // namespace Barcodes_PAVO4
