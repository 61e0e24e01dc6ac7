#pragma once
// The building blocks of straight-line growing: the image level holds the signed derivatives of a page and
// a ring of discrete directions, and cuts short straight segments out of the derivative field; a segment
// line is a chain of segments; the histogram checker tells whether the gradient directions inside a
// segment agree with the segment's own direction.
//
// Orientation codes: 0 near-vertical (|dy| > |dx|), 1 near-horizontal (|dx| > |dy|), 2 any direction.

#include "ImageCurve.h"

#include <Image/Image.h>
#include <Image/ImageRegion.h>

#include <deque>
#include <memory>
#include <vector>

namespace Image {

class CImageSegment {
public:
	ZObj::CPoint GetStartPoint() const;
	ZObj::CPoint GetEndPoint() const;
	int GetPointsCount() const { return static_cast<int>(points.size()); }
	int GetTotalWeight() const { return totalWeight; }
	double GetAverageWeight() const { return averageWeight; }
	const std::vector<TCurvePoint>& GetPoints() const { return points; }
	void SetPoints(std::vector<TCurvePoint> newPoints);
	bool IsStartOpen() const { return startOpen; }
	void SetStartOpen(bool value) { startOpen = value; }
	bool IsEndOpen() const { return endOpen; }
	void SetEndOpen(bool value) { endOpen = value; }
	// Reverses the pixels and exchanges the open flags.
	void Reverse();

private:
	std::vector<TCurvePoint> points;
	int totalWeight = 0;
	double averageWeight = 0;
	bool startOpen = true;
	bool endOpen = true;
};

typedef std::unique_ptr<CImageSegment> TSegmentPtr;

class CSegmentsLine {
public:
	std::deque<TSegmentPtr> Segments;

	bool IsEmpty() const { return Segments.empty(); }
	ZObj::CPoint GetStartPoint() const;
	ZObj::CPoint GetEndPoint() const;
	int GetPointsCount() const;
	int GetTotalWeight() const;
	// Degrees between the first and the last segment's directions.
	double GetBendAngle() const;
	const ZObj::CPtr<IRegion>& GetSurrounding() const { return surrounding; }
	void SetSurrounding(IRegion* region) { surrounding = region; }

private:
	ZObj::CPtr<IRegion> surrounding;
};

class CImageLevel {
public:
	void Init(int segmentLength, double maxSlope);
	// Two 127-centred gray derivative images of equal size (horizontal, vertical) and an orientation code.
	void Build(const IImage* gradientX, const IImage* gradientY, int orientation);
	void ExcludeRegion(const IRegion* region);
	void RestrictToRegion(const IRegion* region);
	// One segment per direction from the point itself; empty segments are left out.
	void GetSegmentsThroughPoint(const ZObj::CPoint& point, std::vector<TSegmentPtr>& segments) const;
	// One segment per direction within maxAngle (radians) of the direction, from one step after the point.
	void GetSegmentsInCone(const ZObj::CPoint& point, const ZObj::CPoint& direction, double maxAngle,
						   std::vector<TSegmentPtr>& segments) const;

	int GetDirectionCount() const { return static_cast<int>(directions.size()); }
	const std::vector<ZObj::CPoint>& GetSteps(int direction) const { return directions[direction]; }
	// The ring of every integer vector whose length lies within half a pixel of n, in ring order.
	static std::vector<ZObj::CPoint> MakeRing(int n);

private:
	int segmentLength = 12;
	double maxSlope = 1.0;
	bool built = false;
	int width = 0;
	int height = 0;
	std::vector<std::vector<ZObj::CPoint>> directions;
	std::vector<unsigned char> quotients;
	std::vector<int> gradientX;
	std::vector<int> gradientY;

	TSegmentPtr makeSegment(const ZObj::CPoint& point, int direction, bool includeStart) const;
	void clearRegion(IRegion& region);
};

class CSegmentHistogramChecker {
public:
	// An even, non-zero number of bins.
	void Init(int minGradientComponent, int directionBins, int minPeakPercent);
	bool Check(const CImageSegment& segment) const;
	int GetBin(int gradientX, int gradientY) const { return bins[(gradientX + 127) * 255 + gradientY + 127]; }

private:
	int minGradientComponent = 0;
	int directionBins = 10;
	int minPeakPercent = 30;
	bool initialised = false;
	std::vector<int> bins;
	// Degrees per bin, 360 / bins reduced.
	int numerator = 36;
	int denominator = 1;
};

} // namespace Image
