#pragma once
// Finds an Aztec symbol in a candidate image and brings it upright, unmirrored and free of skew: the
// bull's-eye is found on maps of heights (retrying on cleaned and inverted copies), the image is sheared
// straight from the bull's-eye's outline, the central reference grid and the module rows, turned by the
// orientation patterns, and then the bull's-eye is measured on the module grid and the symbol bounded.

#include "AztecRegion.h"

#include <Barcode/Common/BarcodeImagePreparer.h>
#include <Barcode/Common/RowSeparators.h>

#include <ZObj/Rational.h>

#include <vector>

namespace Barcodes_PAVO4 {

// One found bull's-eye: the region of its last accepted ring, its rectangle (9 or 13 modules), module
// sizes and kind. Module sizes are -1 until measured.
struct CAztecFinderInfo {
	CAztecRegion Region;
	CRect FinderRect;
	ZObj::rational BitHeight = ZObj::rational(-1, 1);
	ZObj::rational BitWidth = ZObj::rational(-1, 1);
	bool IsFull = true;

	// The same bull's-eye on the transposed image.
	CAztecFinderInfo GetTransposed() const;
};

typedef CSeparatorList CAztecGridLines;

class CAztecImagePreparer : public CBarcodeImagePreparer {
public:
	CAztecImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask, int resolution);

	const CAztecFinderInfo& GetFinderInfo() const { return finder; }

	// Bull's-eye search.
	static CAztecRegion FindCentralRegion(const CRLEImageHolder& image);
	static bool CheckNextRing(const CMapOfHeights& map, const CRect& centre, int level, int ring,
							  const CAztecRegion& previous, CAztecRegion& next);
	static bool FindBullsEye(const CRLEImageHolder& image, CAztecFinderInfo& finder);
	static void CleanImage(CRLEImageHolder& copy, const ZObj::rational& lineThreshold,
						   const ZObj::rational& columnThreshold);
	static bool FindFinder(const CRLEImageHolder& image, CAztecFinderInfo& finder);
	bool FindFinderAnyPolarity(const CRLEImageHolder& image, CAztecFinderInfo& finder, bool& inverted);
	// a: horizontal drift per line of the region's left and right sides; b: vertical drift per column of
	// its top and bottom sides; both kept when the corners cannot be found.
	static void ComputeSkewFromRegion(const CAztecRegion& region, ZObj::rational& a, ZObj::rational& b);
	bool MeasureSkew(const CRLEImageHolder& image, ZObj::rational& a, ZObj::rational& b, bool& inverted);

	// Module measurement on the grid lines around the bull's-eye.
	static bool CollectFinderGridLines(const CRLEImageHolder& image, const CAztecFinderInfo& finder,
									   CAztecGridLines& rows, CAztecGridLines& columns);
	static bool MeasureFinderModules(const CRLEImageHolder& image, CAztecFinderInfo& finder);

	// Skew corrections.
	bool CorrectSkew(CRLEImageHolder& image, bool& inverted);
	static bool MeasureSkewByReferenceGrid(const CRLEImageHolder& image, ZObj::rational& a, ZObj::rational& b);
	static bool MeasureSkewByRows(const CRLEImageHolder& image, ZObj::rational& a, ZObj::rational& b);
	static ZObj::rational TraceReferenceLine(const CRLEImageHolder& image, const CRect& symbolRect,
											 const CAztecFinderInfo& finder);
	static int FindReferenceLinePosition(const CRLEImageData& image, const CRect& window);
	static void FilterLinePoints(int height, std::vector<CPoint>& points);
	static ZObj::rational FitLineSlope(const std::vector<CPoint>& points);

	// Orientation patterns. Corner codes in the order top left, top right, bottom right, bottom left.
	static bool ReadOrientationPatterns(const CRLEImageHolder& image, int codes[4]);
	static bool FindOrientationPatterns(CRLEImageHolder& image, int codes[4]);
	static bool NormalizeOrientation(CRLEImageHolder& image, int& orientation);

	// The symbol's bounding rectangle on an upright, straightened image.
	static CRect FindSymbolBounds(const CRLEImageData& image);

protected:
	int GetMinSymbolSize() const override { return 15; }
	int GetMaxImageArea() const override { return 2280100; }
	bool FindOrientation(CRLEImageHolder& image, int& orientation, bool& inverted) override;
	bool FindSymbolRect(CRLEImageHolder& image, int orientation, CRect& rect) override;
	ZObj::CUnicodeString GetClassName() const override;

private:
	CAztecFinderInfo finder;
};

// The borders between module rows of the rectangle, its top and bottom included, in increasing order:
// the lines where neighbouring image lines differ most, tracked one module size apart from the middle of
// the rectangle outwards to its outermost changes. A rectangle lower
// than two modules gives none. On the transposed image and rectangle it gives the column borders.
void CollectAztecGridLines(const CRLEImageData& image, const CRect& rect, const ZObj::rational& moduleSize,
						   CAztecGridLines& lines);

// Rounds a rational half up (also for negative values).
int RoundRational(const ZObj::rational& value);

} // namespace Barcodes_PAVO4
