#pragma once
// Turns a prepared QR image into a sampled symbol: the version from the finder patterns (and, from version
// 7 on, from the version information), a grid of reference points through the finder and alignment
// patterns, and every module sampled between neighbouring reference points, so that perspective and skew
// are followed piecewise.

#include "QRCode.h"
#include "QRCodePatternsDetector.h"

#include <Barcode/Common/RleImageBinarizator.h>

#include <memory>
#include <vector>

namespace Barcodes_PAVO4 {

struct CReferencePoint {
	int32 x = -1;
	int32 y = -1;
	int32 moduleX = -1;
	int32 moduleY = -1;
	bool searched = false;
};

typedef std::vector<std::vector<CReferencePoint>> CReferenceGrid;

class CQRCodeFactory {
public:
	CQRCodeFactory(const CRLEImageHolder& image, const CRect& symbolRect, const CQRCodeFinderPatterns& patterns,
				   bool micro);

	// A new symbol or null.
	std::unique_ptr<CQRCode> CreateSymbol();
	// A symbol version index or -1.
	int DetermineVersion();

private:
	std::unique_ptr<CQRCode> CreateMicroQRCode(int v);
	std::unique_ptr<CQRCode> CreateQRCode(int v);
	int BuildReferenceGrid(int v, CReferenceGrid& grid) const;
	void LocateReferencePoints(CReferenceGrid& grid) const;
	void LocatePoint(const CReferencePoint& reference, CReferencePoint& target, double px, double py) const;
	void LocateInnerPoint(CReferenceGrid& grid, int row, int column) const;
	static void FillMissingModulePoints(CReferenceGrid& grid);
	static void FillMissingImagePoints(CReferenceGrid& grid);
	int ReadVersionBlock(const CRect& rect, int columns, int rows, bool topRight, int& distance);
	// Module cells of a columns x rows grid over the rectangle, 1 for dark, row by row; false when the
	// grid does not fit the image.
	bool SampleRect(const CRect& rect, int columns, int rows, std::vector<unsigned char>& dark);

	CRLEImageHolder image;
	const CQRCodeFinderPatterns& patterns;
	bool micro;
	TQRDetectorImages detectorInput;
	CRect symbolRect;
	int N;
	// Made on the first sampling: it keeps a transposed copy of the image.
	std::unique_ptr<CRLEImageBinarizator> binarizator;
};

} // namespace Barcodes_PAVO4
