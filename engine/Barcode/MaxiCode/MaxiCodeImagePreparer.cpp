#include "MaxiCodeImagePreparer.h"

#include "MaxiCodeFinderPatternDetector.h"
#include "MaxiCodeOrientationPatternsDetector.h"

#include <Barcode/Common/Segments.h>
#include <Barcode/Matrix/BarcodeUtils2D.h>
#include <Barcode/Matrix/SquareSmallRotation.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>

namespace Barcodes_PAVO4 {

namespace {

// The symbol's width and height in bull's-eye diameters (2634 / 774 and 2513 / 774).
const double SymbolWidthPerFinder = 3.4031007751937983;
const double SymbolHeightPerFinder = 3.246770025839793;
// The rough crop leaves more room than the final one for the turn still to be measured.
const double RoughCropEnlargement = 1.05;
const double FinalCropEnlargement = 1.04;

int roundHalfAway(double value)
{
	return static_cast<int>(std::lround(value));
}

// Cuts the lines (or, on the transposed image, the columns) outside the first and last whose black count
// exceeds a tenth of the largest.
void tightenLines(CRLEImageHolder& image)
{
	const int count = image->LineCount;
	CHistogram histogram(0, count - 1);
	const TRunWord* word = image->Runs();
	int largest = 0;
	for (int y = 0; y < count; y++, word++) {
		int black = 0;
		for (; *word != RleLineEnd; word++) {
			black += RunEnd(*word) - RunStart(*word);
		}
		histogram.Set(y, black);
		largest = std::max(largest, black);
	}
	const int first = Barcode2D::FindProfileEdge(histogram, false, largest / 10);
	const int last = Barcode2D::FindProfileEdge(histogram, true, largest / 10);
	if (first >= 0 && last >= first) {
		image = CRLEImageData::CopyRect(*image, CRect(0, first, image->Width, last + 1));
	}
}

// Removes black pixels alone in their line or column and fills single white pixels, along the lines and
// along the columns.
void removeSpecks(CRLEImageHolder& image)
{
	for (int pass = 0; pass < 2; pass++) {
		CRLEImageData::RemoveThinRuns(image, 1);
		CRLEImageData::CloseShortGaps(image, 1);
		image = CRLEImageData::Transpose(*image);
	}
}

} // namespace

CMaxiCodeImagePreparer::CMaxiCodeImagePreparer(const CRLEImageHolder* sourceImage, int orientationMask, int resolution)
	: CBarcodeImagePreparer(sourceImage, orientationMask, resolution, 7), rotation(0)
{}

bool CMaxiCodeImagePreparer::CropAroundFinder(CRLEImageHolder& image, const CRect& finder, double enlargement)
{
	const int width = roundHalfAway((finder.right - finder.left) * SymbolWidthPerFinder * enlargement);
	const int height = roundHalfAway((finder.bottom - finder.top) * SymbolHeightPerFinder * enlargement);
	const int cx = (finder.left + finder.right) / 2;
	const int cy = (finder.top + finder.bottom) / 2;
	// The bull's-eye sits half a module pitch left of the symbol's middle.
	CRect rect(cx - width / 2 + width / 60, cy - height / 2, cx + (width + 1) / 2 + width / 60, cy + (height + 1) / 2);
	rect.left = std::max(rect.left, 0);
	rect.top = std::max(rect.top, 0);
	rect.right = std::min(rect.right, image->Width);
	rect.bottom = std::min(rect.bottom, image->LineCount);
	if (rect.left >= rect.right || rect.top >= rect.bottom) {
		return false;
	}
	image = CRLEImageData::CopyRect(*image, rect);
	return !image.IsNull();
}

bool CMaxiCodeImagePreparer::FindOrientation(CRLEImageHolder& image, int&, bool& inverted)
{
	inverted = false;
	// The bull's-eye, then the turn from the orientation modules around it. Isolated specks inside the
	// rings break their nesting: a speckled image is searched again with them removed.
	CMaxiCodeFinderPatternDetector finder(image);
	if (!finder.Detect()) {
		removeSpecks(image);
		finder = CMaxiCodeFinderPatternDetector(image);
		if (!finder.Detect()) {
			return false;
		}
	}
	CMaxiCodeOrientationPatternsDetector orientation(image, finder.GetRect());
	orientation.Detect();
	const double scale = (orientation.GetScaleFactor() + 1) / 2;
	const double turn = -orientation.GetAngle();

	// Rough crop of a turned copy, on which the residual small turn is measured.
	CRLEImageHolder rough = image;
	RotateRleImage(rough, turn);
	CMaxiCodeFinderPatternDetector roughFinder(rough);
	if (!roughFinder.Detect() || !CropAroundFinder(rough, roughFinder.GetRect(), RoughCropEnlargement * scale)) {
		return false;
	}
	CSquareSmallRotationCalculator residual(rough);
	if (!residual.Calculate()) {
		return false;
	}

	// Turn the image itself by both and crop it tightly to the symbol.
	rotation = turn - residual.Angle();
	RotateRleImage(image, rotation);
	CMaxiCodeFinderPatternDetector finalFinder(image);
	if (!finalFinder.Detect() || !CropAroundFinder(image, finalFinder.GetRect(), FinalCropEnlargement * scale)) {
		return false;
	}
	tightenLines(image);
	image = CRLEImageData::Transpose(*image);
	tightenLines(image);
	image = CRLEImageData::Transpose(*image);

	if (rotation >= 325) {
		rotation -= 360;
	} else if (rotation < -45) {
		rotation += 360;
	}
	return true;
}

bool CMaxiCodeImagePreparer::FindSymbolRect(CRLEImageHolder& image, int, CRect& rect)
{
	rect = CRect(0, 0, image->Width, image->LineCount);
	return true;
}

ZObj::CUnicodeString CMaxiCodeImagePreparer::GetClassName() const
{
	return ZObj::CUnicodeString(L"MaxiCodeImagePreparer");
}

} // namespace Barcodes_PAVO4
