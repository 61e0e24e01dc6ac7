#pragma once
// Finds the four corners of a sheet of paper on a grey or colour photo. All search runs on a small working
// image (longer side 150 pixels): median smoothing, an edge map, a brute-force search of the four side lines,
// a contrast check along each side and a plausibility check of the shape; large photos get their corners
// refined at full resolution. Works on plain byte buffers, keeps no state, takes no locks.

#include <Lectra/PavoRecords.h>

namespace Image_PAVO4 {

// Corners in photo pixels: top-left x, y, top-right x, y, bottom-left x, y, bottom-right x, y. The third point
// is the bottom-left corner, so the points do not follow the outline.
struct TDocumentQuadrangle {
	int Points[8];
};

enum TDocumentQuadrangleIndex {
	DQ_TopLeftX,
	DQ_TopLeftY,
	DQ_TopRightX,
	DQ_TopRightY,
	DQ_BottomLeftX,
	DQ_BottomLeftY,
	DQ_BottomRightX,
	DQ_BottomRightY
};

struct TDocumentEdgesParams {
	int WorkingSize;
	int ChannelContrastFactor;
	int MedianPasses;
	int MedianRadius;
	int EdgeMagnitudeThreshold;
	int EdgeSupportThreshold;
	int SideContrastPercent;
	int SideSearchBand;
	int SideSnapPercent;
	int SideAcceptPercent;
	int MinSideRatioPercent;
	int MinAreaPercent;
	int MaxCentreOffsetPercent;
	int MaxAngleDifference;
	int CornerPatchTenths;
	int CornerFilterRadius;
	int CornerScoreThreshold;
};

const TDocumentEdgesParams DefaultDocumentEdgesParams = {150, 130, 3,  3, 8,  16, 7, 10, 43,
														 43,  50,  15, 8, 40, 35, 2, 25};

// Geometry verdict bits of CheckQuadrangleGeometry.
const int QG_SidesUnequal = 1;
const int QG_AreaTooSmall = 2;
const int QG_OffCentre = 4;
const int QG_AnglesTooDifferent = 8;

// Always writes all eight coordinates; true when the document counts as found. The photo has 8 or 24 bits
// (blue, green, red) per pixel; an internal error for anything the detector cannot work on.
bool DetectDocumentEdgesWithDefaults(const CZeltImage& image, TDocumentQuadrangle& quadrangle);
bool DetectDocumentEdges(const unsigned char* pixels, int bitsPerPixel, int width, int height, int byteWidth,
						 const TDocumentEdgesParams& params, TDocumentQuadrangle& quadrangle);
// The eight strict order inequalities between the corners; nothing else.
bool IsDocumentQuadrangleValid(const TDocumentQuadrangle& quadrangle);

// Area-average resampling (reduces or keeps sizes; larger targets are an internal error).
void DownscaleGray(const unsigned char* source, int width, int height, int sourceStride, unsigned char* target,
				   int targetWidth, int targetHeight, int targetStride);
// Colour into a three-byte working image and its grey image; the histograms (256 counters each, may be null
// all four) count the values written.
void DownscaleColor(const unsigned char* source, int bytesPerPixel, int width, int height, int sourceStride,
					unsigned char* targetBgr, unsigned char* targetGray, int targetWidth, int targetHeight,
					int targetBgrStride, int* histRed = nullptr, int* histGreen = nullptr, int* histBlue = nullptr,
					int* histGray = nullptr);
int HistogramVariance(const int* histogram);
// 0 blue, 1 green, 2 red, 3 the grey image stays.
int ChooseContrastChannel(const int* histRed, const int* histGreen, const int* histBlue, const int* histGray,
						  int factor);
void ScaleQuadrangleToImage(TDocumentQuadrangle& quadrangle, int workingWidth, int workingHeight, int width,
							int height);

// Replaces the grey bytes (row stride = width) by a 0 / 255 edge map; at least 3 x 3 pixels.
void BuildEdgeMap(unsigned char* image, int width, int height, int magnitudeThreshold, int supportThreshold);
// Edge code (magnitude << 2 | direction) of one gradient, for gx, gy in [-255, 255].
int EdgeCode(int gx, int gy);
// The four strongest side lines of the edge map, intersected into the corners (working pixels).
void FindDocumentSides(const unsigned char* edgeMap, int width, int height, TDocumentQuadrangle& corners);

bool CheckSideContrast(const unsigned char* grey, int width, int height, TDocumentQuadrangle& corners,
					   int contrastPercent, int band, int snapPercent, int acceptPercent);
double MeasureSideContrast(const unsigned char* grey, int width, int height, int xStart, int xEnd, int yStart, int yEnd,
						   bool horizontal, int contrastPercent);
int CheckQuadrangleGeometry(const TDocumentQuadrangle& corners, int width, int height, int minSideRatioPercent,
							int minAreaPercent, int maxCentreOffsetPercent, int maxAngleDifference);
void AdjustCorners(TDocumentQuadrangle& corners, const unsigned char* pixels, int bitsPerPixel, int width, int height,
				   int byteWidth, int channel, int halfSize, int radius, int scoreThreshold);
void BoxFilter(unsigned char* image, int width, int height, int window);

} // namespace Image_PAVO4
