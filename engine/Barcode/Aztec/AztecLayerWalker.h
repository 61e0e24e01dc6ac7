#pragma once
// Walks the data layers of a sampled Aztec symbol module by module, backwards through the message: from
// its last module, in the innermost layer, outwards, stepping over the reference grid, so that the first
// code word it yields is the last code word of the symbol.

#include <vector>

namespace Barcodes_PAVO4 {

class CSquareBarcodeAztecRecResult;

// Reference-grid modules that cross data ring k (1 innermost) of a full symbol.
int GetAztecReferenceModulesInRing(int ring);

class CAztecLayerWalker {
public:
	// The matrix must cover the symbol's side x side modules; it is read in place, never bounds-checked.
	CAztecLayerWalker(int layers, bool full, const CSquareBarcodeAztecRecResult& matrix);

	int GetCodewordSize() const;
	// Whole code words the layers hold.
	int GetCodewordCount() const;
	// The next w modules, the first one read as bit 0.
	int ReadNextCodeword();

	struct TPoint {
		int X;
		int Y;
	};
	TPoint Position() const { return position; }
	void Step();

private:
	void ResetStart();
	void ResetCorners();
	void BuildReferenceLines();
	void ExpandRing(int k);
	void TurnClockwise() { direction = (direction + 1) % 4; }
	// Moves by (a, b) turned to the current direction.
	void Move(int a, int b);
	bool IsNextOnReferenceLine() const;
	bool At(const TPoint& p) const { return position.X == p.X && position.Y == p.Y; }

	int layers;
	bool full;
	const CSquareBarcodeAztecRecResult& matrix;
	TPoint corners[4];
	TPoint position;
	int ring;
	bool secondModule;
	std::vector<int> referenceLines;
	int direction;
};

} // namespace Barcodes_PAVO4
