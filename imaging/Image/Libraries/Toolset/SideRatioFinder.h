#pragma once
// The true width-to-height ratio of a rectangle seen in perspective as a quadrangle (canonical corner
// order), from the image size and, when known, the camera's focal length, with a lower and an upper bound.

#include "ToolsetApi.h"

#include <Morvane/Geometry/Polygon.h>

#include <ZObj/Rect.h>

namespace Image {

struct CAspectRatioParams {
	Morvane::Geometry::CPolygon Quadrangle;
	int ImageWidth = 0;
	int ImageHeight = 0;
	// Millimetres of the 35-mm equivalent: > 0 as given, -1 the default of 26, 0 not known.
	double FocalLength = 0;
};

struct CAspectRatioEstimate {
	double Ratio = 0;
	double LowerBound = 0;
	double UpperBound = 0;
};

class IMAGETOOLSET_API CAspectRatioFinder {
public:
	// A focal length other than > 0, 0 or -1 is an internal error.
	CAspectRatioEstimate Find(const CAspectRatioParams& params);
	double FindRatio(const Morvane::Geometry::CPolygon& quadrangle, const ZObj::CSize& imageSize);
	double FindRatio(const ZObj::CPoint& topLeft, const ZObj::CPoint& topRight, const ZObj::CPoint& bottomLeft,
					 const ZObj::CPoint& bottomRight, const ZObj::CSize& imageSize);

	// With the stored (given or default) focal length.
	double CalculateRatio() const;
	void GetRatioBounds(double ratio, double& lower, double& upper) const;
	// Without a focal length.
	double EstimateRatio() const;
	void EstimateRatioBounds(double ratio, double& lower, double& upper) const;
	double GetSquaredFocalLength() const;

private:
	CAspectRatioParams params;
};

} // namespace Image
