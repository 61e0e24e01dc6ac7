#pragma once
// Black-and-white helpers: conversions between bitonal images and regions, 8-connected areas of a bitonal
// image, row-wise combinations, black-pixel counts and transition marks.

#include "ToolsetApi.h"

#include <Image/Image.h>
#include <Image/ImageRegion.h>
#include <Image/Libraries/ImageStructs/RLEImageData.h>
#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>
#include <ZObj/Tree.h>

#include <vector>

// One 8-connected area: its bounding rectangle and counters. Base of the skew finders' own areas.
class IMAGETOOLSET_API CConnectedArea : public ZObj::CTree<CConnectedArea, ZObj::CTreeBase, ZObj::CTreeBase>,
										public ZObj::CRect {
public:
	CConnectedArea() : ZObj::CRect(0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF - 1, -0x7FFFFFFF - 1) {}

	CConnectedArea* MergedInto = nullptr;
	ZObj::int32 StrokeCount = 0;
	ZObj::int32 PixelCount = 0;
	// Vertically adjacent pixel pairs.
	ZObj::int32 VerticalContactCount = 0;
};

typedef ZObj::CTree<ZObj::CTreeBase, CConnectedArea, ZObj::CTreeBase> CConnectedAreasRoot;

namespace Image {

// A stroke of a row and its area; a row terminator entry has no area.
struct TStrokeArea {
	ZObj::int16 Start;
	ZObj::int16 End;
	CConnectedArea* Area;
	bool IsTerminator() const { return Start == RleTerminatorStart && End == RleTerminatorEnd; }
};

// Run words of all rows, terminators included.
IMAGETOOLSET_API int GetRleImageDataLength(IImage* image);
// Every row of a bitonal image in one block, checked; and back into an in-memory image.
IMAGETOOLSET_API CRLEImageData::TPtr CreateRleImageData(IImage* image);
IMAGETOOLSET_API ZObj::CPtr<IImage> CreateRleImage(const CRLEImageData* block, int resolution);
// A new in-memory bitonal image holding the region's rows; a non-empty region outside the size is an
// internal error.
IMAGETOOLSET_API ZObj::CPtr<IImage> RegionToRleImage(IRegion* region, int width, int height, int resolution);
IMAGETOOLSET_API ZObj::CPtr<IRegion> RleImageToRegion(IImage* image);
IMAGETOOLSET_API ZObj::CPtr<IRegion> GetRegionOrRect(IRegion* region, const ZObj::CRect& rect);

// Labels the black pixels into 8-connected areas under the root (creation order, joined areas taking the
// survivor's place) and names the area of every stroke in the table (one entry per run word).
IMAGETOOLSET_API void BuildConnectedAreas(IImage* image, CConnectedAreasRoot& root, ZObj::CArray<TStrokeArea>& table);
// One region per area, in the root's order.
IMAGETOOLSET_API void SplitToConnectedAreaRegions(IImage* image, ZObj::CArray<ZObj::CPtr<IRegion>>& regions);

typedef CRleStroke* (*TRleRowOperation)(const CRleStroke* a, const CRleStroke* b, CRleStroke* output);
IMAGETOOLSET_API ZObj::CPtr<IImage> CombineBWImages(IImage* a, IImage* b, TRleRowOperation operation);
IMAGETOOLSET_API ZObj::CPtr<IImage> UniteBWImages(IImage* a, IImage* b);
IMAGETOOLSET_API ZObj::CPtr<IImage> IntersectBWImages(IImage* a, IImage* b);
IMAGETOOLSET_API ZObj::CPtr<IImage> SubtractBWImages(IImage* a, IImage* b);

// Counts in 64 bits: a page of 32766 x 32766 black pixels does not fit 32 bits.
IMAGETOOLSET_API ZObj::int64 CalculateBlackPixelsCount(IImage* image);
IMAGETOOLSET_API ZObj::int64 CalculateBlackPixelsCountInRegion(IImage* image, IRegion* region);
IMAGETOOLSET_API bool IsMostlyWhite(IImage* image);
IMAGETOOLSET_API bool IsMostlyWhiteInRegion(IImage* image, IRegion* region);

// Marks the pixels on both sides of every colour change of a row (the image border is no change).
IMAGETOOLSET_API CRleStroke* MarkRowTransitions(const CRleStroke* row, CRleStroke* output, int width);
IMAGETOOLSET_API ZObj::CPtr<IImage> MarkHorizontalTransitions(IImage* image);

// Black pixels and strokes of one square cell of a window search.
struct CWindowCounts {
	int Black = 0;
	int Strokes = 0;
};

// The transition image of a bitonal page: every pixel next to a colour change along a row or a column is
// black; optionally only the best-scored window of each quadrant around the centre is kept.
class IMAGETOOLSET_API CBWImageHelper {
public:
	// A null or non-bitonal image is an internal error.
	explicit CBWImageHelper(IImage* image);

	ZObj::CPtr<IImage> CreateTransitionsImage(bool bestWindowsOnly);
	ZObj::CPtr<IImage> GetHorizontalTransitions();
	// Marks of the transposed image: the vertical colour changes, rows being the source's columns.
	ZObj::CPtr<IImage> GetTransposedTransitions();
	ZObj::CPtr<IImage> KeepBestWindows(IImage* transitions);
	ZObj::CRect FindBestWindow(IImage* image, const ZObj::CRect& rect, int side);
	// Moderate density of short marks scores highest; a cell without strokes scores -1.
	static double CalculateWindowScore(const CWindowCounts& counts, int side);

private:
	ZObj::CPtr<IImage> image;
	int width;
	int height;
	ZObj::CPtr<IImage> horizontalTransitions;
	ZObj::CPtr<IImage> transposedTransitions;
};

// Rows become columns (through "Image.BWImageTransposingTransformer").
IMAGETOOLSET_API ZObj::CPtr<IImage> TransposeBitonalImage(IImage* image);
// Every run grows by `amount` at both ends (through "Image.RLEStrokesExpansionTransformer").
IMAGETOOLSET_API ZObj::CPtr<IImage> ExpandRleStrokes(IImage* image, int amount, bool keepApart);

} // namespace Image
