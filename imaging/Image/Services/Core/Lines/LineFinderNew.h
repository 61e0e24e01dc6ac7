#pragma once
// The straight-line finder ("Image.LineFinderNew", settings "Image.LineFinderNewParams"): long, nearly
// straight edges of one orientation in a gray or colour image, grown from the strongest gradient maxima by
// the segments line builder and returned as image curves.

#include "SegmentsLineBuilder.h"

#include <Image/Libraries/Toolset/NonMaximumSuppression.h>

namespace Image {

// 3 x 3 Sobel derivatives as 127-centred gray images (left minus right, above minus below; borders repeat
// their neighbours) and the gradient magnitude. Colour images use, per pixel, the channel with the
// strongest gradient.
void CalculateOrientedGradients(const IImage* image, IImage* horizontal, IImage* vertical, IImage* magnitude);

class ILineFinderNewParams : public virtual ZObj::IObject {
public:
	virtual int GetOrientation() const = 0;
	virtual void SetOrientation(int value) = 0;
	virtual int GetSegmentLength() const = 0;
	virtual void SetSegmentLength(int value) = 0;
	virtual double GetSearchAngle() const = 0;
	virtual void SetSearchAngle(double value) = 0;
	virtual int GetNmsRadius() const = 0;
	virtual void SetNmsRadius(int value) = 0;
	virtual unsigned char GetMinSeedMagnitude() const = 0;
	virtual void SetMinSeedMagnitude(unsigned char value) = 0;
	virtual double GetMinStartWeight() const = 0;
	virtual void SetMinStartWeight(double value) = 0;
	virtual double GetRelativeContinuationWeight() const = 0;
	virtual void SetRelativeContinuationWeight(double value) = 0;
	virtual double GetMinContinuationWeight() const = 0;
	virtual void SetMinContinuationWeight(double value) = 0;
	virtual int GetSurroundingWidth() const = 0;
	virtual void SetSurroundingWidth(int value) = 0;
	virtual int GetMinLineLength() const = 0;
	virtual void SetMinLineLength(int value) = 0;
	virtual double GetMinAverageWeight() const = 0;
	virtual void SetMinAverageWeight(double value) = 0;
	virtual int GetMinGradientComponent() const = 0;
	virtual void SetMinGradientComponent(int value) = 0;
	virtual int GetDirectionBins() const = 0;
	virtual void SetDirectionBins(int value) = 0;
	virtual int GetMinPeakPercent() const = 0;
	virtual void SetMinPeakPercent(int value) = 0;
	virtual double GetMaxBendAngle() const = 0;
	virtual void SetMaxBendAngle(double value) = 0;
	virtual void SetWeightShrinkage(double value) = 0;
	virtual double GetWeightShrinkage() const = 0;
	virtual double GetMaxSlope() const = 0;
	virtual void SetMaxSlope(double value) = 0;
	virtual void SetExcludeFoundLines(bool value) = 0;
	virtual bool GetExcludeFoundLines() const = 0;
};

class CLineFinderNewParams : public ILineFinderNewParams {
public:
	int GetOrientation() const override { return orientation; }
	void SetOrientation(int value) override { orientation = value; }
	int GetSegmentLength() const override { return segmentLength; }
	void SetSegmentLength(int value) override { segmentLength = value; }
	double GetSearchAngle() const override { return searchAngle; }
	void SetSearchAngle(double value) override { searchAngle = value; }
	int GetNmsRadius() const override { return nmsRadius; }
	void SetNmsRadius(int value) override { nmsRadius = value; }
	unsigned char GetMinSeedMagnitude() const override { return minSeedMagnitude; }
	void SetMinSeedMagnitude(unsigned char value) override { minSeedMagnitude = value; }
	double GetMinStartWeight() const override { return minStartWeight; }
	void SetMinStartWeight(double value) override { minStartWeight = value; }
	double GetRelativeContinuationWeight() const override { return relativeContinuationWeight; }
	void SetRelativeContinuationWeight(double value) override { relativeContinuationWeight = value; }
	double GetMinContinuationWeight() const override { return minContinuationWeight; }
	void SetMinContinuationWeight(double value) override { minContinuationWeight = value; }
	int GetSurroundingWidth() const override { return surroundingWidth; }
	void SetSurroundingWidth(int value) override { surroundingWidth = value; }
	int GetMinLineLength() const override { return minLineLength; }
	void SetMinLineLength(int value) override { minLineLength = value; }
	double GetMinAverageWeight() const override { return minAverageWeight; }
	void SetMinAverageWeight(double value) override { minAverageWeight = value; }
	int GetMinGradientComponent() const override { return minGradientComponent; }
	void SetMinGradientComponent(int value) override { minGradientComponent = value; }
	int GetDirectionBins() const override { return directionBins; }
	void SetDirectionBins(int value) override { directionBins = value; }
	int GetMinPeakPercent() const override { return minPeakPercent; }
	void SetMinPeakPercent(int value) override { minPeakPercent = value; }
	double GetMaxBendAngle() const override { return maxBendAngle; }
	void SetMaxBendAngle(double value) override { maxBendAngle = value; }
	void SetWeightShrinkage(double value) override { weightShrinkage = value; }
	double GetWeightShrinkage() const override { return weightShrinkage; }
	double GetMaxSlope() const override { return maxSlope; }
	void SetMaxSlope(double value) override { maxSlope = value; }
	void SetExcludeFoundLines(bool value) override { excludeFoundLines = value; }
	bool GetExcludeFoundLines() const override { return excludeFoundLines; }

private:
	int orientation = 2;
	int segmentLength = 22;
	double searchAngle = 15.0;
	int nmsRadius = 1;
	unsigned char minSeedMagnitude = 2;
	double minStartWeight = 4.52;
	double relativeContinuationWeight = 0.4;
	double minContinuationWeight = 2.0;
	int surroundingWidth = 1;
	int minLineLength = 20;
	double minAverageWeight = 0.5;
	int minGradientComponent = 0;
	int directionBins = 54;
	int minPeakPercent = 31;
	double maxBendAngle = 40.0;
	double weightShrinkage = 1.0;
	double maxSlope = 1.0;
	bool excludeFoundLines = false;
};

class ILineFinderNew : public virtual ZObj::IObject {
public:
	virtual void SetParams(const ILineFinderNewParams* params) = 0;
	// Orientation 0 near-vertical, 1 near-horizontal, any other value no filter; the region may be null.
	virtual void FindLines(const IImage* image, int orientation, const IRegion* region) = 0;
	virtual void ExcludeRegion(const IRegion* region) = 0;
	virtual void RestrictToRegion(const IRegion* region) = 0;
	virtual void GetLines(ZObj::CArray<ZObj::CPtr<IImageCurve>>& curves) = 0;
	virtual ZObj::CPtr<IImageCurve> FindLineThroughPoint(const ZObj::CPoint& point) = 0;
};

class CLineFinderNew : public ILineFinderNew {
public:
	CLineFinderNew();
	void SetParams(const ILineFinderNewParams* params) override;
	void FindLines(const IImage* image, int orientation, const IRegion* region) override;
	void ExcludeRegion(const IRegion* region) override;
	void RestrictToRegion(const IRegion* region) override;
	void GetLines(ZObj::CArray<ZObj::CPtr<IImageCurve>>& curves) override;
	ZObj::CPtr<IImageCurve> FindLineThroughPoint(const ZObj::CPoint& point) override;
	// The accepted segment lines of the seed loop, without making curves.
	void CollectSegmentLines(std::vector<std::unique_ptr<CSegmentsLine>>& lines);

private:
	// Seeds tried per search, strongest first.
	static const int MaxSeeds = 5000;

	int nmsRadius = 1;
	CSegmentsLineBuilder builder;
	bool searched = false;
	int orientation = 2;
	unsigned char minSeedMagnitude = 2;
	int minLineLength = 20;
	double minAverageWeight = 0.5;
	int surroundingWidth = 1;
	bool excludeFoundLines = false;
	double maxSlope = 1.0;
	std::vector<CLocalMaximum> seeds;
	std::vector<unsigned char> seedFlags;

	bool passesShape(const ZObj::CPoint& start, const ZObj::CPoint& end) const;
	void clearSeedsWhere(const IRegion* region, bool inside);
	static void trim(CSegmentsLine& line);
	static ZObj::CPtr<IImageCurve> toCurve(const CSegmentsLine& line);
	static void addLine(std::vector<std::unique_ptr<CSegmentsLine>>& lines, std::unique_ptr<CSegmentsLine> line);
};

} // namespace Image
