#pragma once
// The skew of the text lines of a page, in degrees within +-25: the page is reduced to about 96 dpi, turned
// into an edge image cut to its content, split into half-overlapping bands across the text lines, and the
// skews of the bands are condensed into one or two candidates per text direction.

#include "BandSkewAnalyzer.h"

#include <Image/Image.h>

#include <ZObj/Array.h>
#include <ZObj/Rect.h>

#include <memory>
#include <vector>

namespace Image {

class CSkewAngleFinder {
public:
	// Bits of the direction mask.
	static constexpr int HorizontalText = 1;
	static constexpr int VerticalText = 2;

	struct CBand {
		std::vector<TRowInterval> Rows;
		bool Analysed = false;
		bool Outlier = false;
		TBandSkew Skew;
	};

	struct CSkewCandidate {
		int Inliers = 0;
		int Support = 0;
		double Angle = 0;
		double Variance = 0;
		CQuality BandQuality;
		CQuality Quality;
	};

	struct CWeightedMean {
		int Count = 0;
		double Mean = 0;
		double Variance = 0;
		CQuality Quality;
	};

	CSkewAngleFinder() = default;
	CSkewAngleFinder(const CSkewAngleFinder&) = delete;
	CSkewAngleFinder& operator=(const CSkewAngleFinder&) = delete;

	// Any colour type; `directions` is a mask of HorizontalText and VerticalText. A page that gives no usable
	// working image leaves the results empty.
	void FindSkew(const IImage* image, int directions);
	void GetSkews(ZObj::CArray<double>& skews) const;
	double GetMainSkew() const;
	bool IsHorizontal() const;

	// 120 pixels at resolution 0, else at least 1.2 inch (and up to 1.8 inch of `length`).
	static int CalculateMinimalLength(int resolution, int length);
	static void SplitIntoIntervals(int length, int step, std::vector<TRowInterval>& intervals);
	// The blocks of the page whose mean is above the content threshold, as one rectangle (empty when none);
	// a gray image sums its levels, a bitonal one 255 per black pixel.
	static ZObj::CRect FindGrayContentRect(const IImage* image);
	static ZObj::CRect FindBitonalContentRect(const IImage* image);
	static void StretchGrayLevels(IImage* image);
	static bool IsWorkingImageLargeEnough(const IImage* image);

	// The stages, open to tests.
	bool CreateWorkingImages(const IImage* page);
	int PrepareWorkingImage(const IImage* page, int step);
	bool CropToContent();
	double CalculateMeanValue() const;
	void FindDirectionSkews(const IImage* image, std::vector<CSkewCandidate>& candidates);
	// Stripe profiles of the image at evenly spaced angles over the searched range, in ascending order.
	static void BuildStripesProfiles(const IImage* image, std::vector<std::unique_ptr<CHorzStripesProfiles>>& sets);
	void BuildBands(const IImage* image, std::vector<CBand>& bands) const;
	void AnalyzeBands(CBandSkewAnalyzer& analyzer, std::vector<CBand>& bands, std::vector<CSkewCandidate>& out,
					  int width) const;
	static int FindSplitBand(std::vector<CBand>& bands);
	static CSkewCandidate EstimateSkew(std::vector<CBand>& bands, int first, int end, int bandLength);
	static CWeightedMean CalculateWeightedMean(const std::vector<CBand>& bands, int first, int end);
	static int CalculateSupportLength(const std::vector<CBand>& bands, int first, int end);
	static CQuality CalculateCandidateQuality(double variance, const CQuality& bandQuality, int support, int inliers,
											  int analysed, int bandLength);
	void CombineDirections(const std::vector<CSkewCandidate>& horizontal, const std::vector<CSkewCandidate>& vertical,
						   int pageWidth, int pageHeight);

	const ZObj::CPtr<IImage>& WorkingImage() const { return workingImage; }
	int WorkingResolution() const { return workingResolution; }
	double MeanValue() const { return meanValue; }

private:
	ZObj::CPtr<IImage> workingImage;
	ZObj::CPtr<IImage> rotatedWorkingImage;
	int workingResolution = 0;
	double meanValue = 0;
	bool searched = false;
	std::vector<double> skews;
	double mainSkew = 0;
	bool horizontal = true;

	void checkSearched() const;
};

} // namespace Image
