#pragma once
// Grows one nearly straight line of image segments from a seed pixel: the strongest segment through the
// seed that the histogram checker accepts and that can be walked back, then the strongest continuation
// in a narrow cone forward from the last segment and backward from the first, until none is found or the
// line would bend too much. Also the regions around a segment line and beside a curve.

#include "ImageLevel.h"

namespace Image {

struct TSegmentsLineBuilderParams {
	double MinStartWeight = 10.0;
	double MinContinuationWeight = 10.0;
	int SegmentLength = 20;
	double MaxSlope = 1.0;
	// Degrees between the first and the last segment of a line.
	double MaxBendAngle = 45.0;
	double RelativeContinuationWeight = 1.0;
	// Half-angle of the continuation cone, degrees.
	double SearchAngle = 15.0;
	// k of the adaptive threshold k * S / (n + k - 1).
	double WeightShrinkage = 1.0;
	int MinGradientComponent = 3;
	int DirectionBins = 30;
	int MinPeakPercent = 40;
};

class CSegmentsLineBuilder {
public:
	CSegmentsLineBuilder() { SetParams(TSegmentsLineBuilderParams()); }
	void SetParams(const TSegmentsLineBuilderParams& params);
	void Init(const IImage* gradientX, const IImage* gradientY, int orientation);
	void ExcludeRegion(const IRegion* region);
	void RestrictToRegion(const IRegion* region);
	// Grows a line into the empty line; it stays empty when no start is found.
	void BuildLine(const ZObj::CPoint& seed, CSegmentsLine& line);

private:
	CSegmentHistogramChecker checker;
	CImageLevel level;
	bool initialised = false;
	TSegmentsLineBuilderParams params;
	double searchAngle = 0;

	TSegmentPtr findContinuation(const ZObj::CPoint& from, const ZObj::CPoint& direction, double halfAngle,
								 double minThreshold) const;
	bool passesReverseCheck(const CImageSegment& segment) const;
};

// The union of the rectangles around every segment of the line, width pixels on every side.
ZObj::CPtr<IRegion> CreateSegmentsLineSurrounding(const CSegmentsLine& line, int width);
// The region between the curve's polyline shifted by `from` and by `to` across the curve (from < to).
ZObj::CPtr<IRegion> CreateCurveBand(const IImageCurve* curve, int from, int to);

} // namespace Image
