#pragma once
// The angle search of the deskew: the page is halved below 192 dpi, turned into its outlines, and the
// projection profiles of 8-line stripes are built for eleven trial shears from -25 to +25 degrees. Bands of
// stripes look for the angle at which their combined profile shows the clearest line structure (moving
// whole stripe profiles instead of reading the image again); the bands' angles give one page angle. The
// profiles are built one band at a time into one buffer, which stays small and in cache where the whole
// page's profiles would be megabytes of fresh memory on every call.
// Angles are in degrees, positive when lines descend to the right.

#include <ZREmbed/Rle/RleImage.h>

#include <ZObj/Array.h>

namespace PAVO4 {

// Q15 rounding of the trial shears: R(v) of half of v.
int RoundQ15(long long v);
// Q15 tangent of an angle in degrees, halves away from zero.
long long TangentQ15(double degrees);

// The profiles of `count` stripes, `profileLength` values each, in a buffer the caller keeps alive. A value
// is the number of black pixels of the stripe's lines in that column (at most 8), so a byte holds it.
class CStripesProfiles {
public:
	CStripesProfiles() : initialised(false), stripeCount(0), length(0), profiles(nullptr) {}
	void Init(int count, int profileLength, const unsigned char* profiles, ZObj::CArray<int>& shifts);
	const unsigned char* GetProfile(int stripe) const;
	int GetShift(int stripe) const;
	// The shifts from `stripe` on.
	const int* ShiftsFrom(int stripe) const;
	int StripeCount() const { return stripeCount; }
	int Length() const { return length; }

private:
	bool initialised;
	int stripeCount;
	int length;
	const unsigned char* profiles;
	ZObj::CArray<int> shifts;
};

class CBandSkewAnalyzer {
public:
	CBandSkewAnalyzer()
		: initialised(false), stripeCount(0), linesPerStripe(0), firstLineOffset2(0), totalLines(0), width(0),
		  contrast(-1.0), bandLines(0)
	{}
	void Init(int k, int linesPerStripe, int firstLineOffset2, int totalLines, int width,
			  const ZObj::CArray<const unsigned char*>& profiles, const ZObj::CArray<const int*>& shifts,
			  const ZObj::CArray<int>& lengths, double contrast);
	bool FindSkew(double low, double high, int kc, int km, int kp, double& angle, double& weight) const;
	// -1.0 when the profile cannot be built at this angle. The energy (mode 1) is per position the band
	// covers, not per position of the padded profile.
	double Score(double angle, int mode) const;
	// Columns between the band's first and last stripe at this angle.
	int Spread(double angle) const;
	bool BuildProfile(double angle, ZObj::CArray<int>& profile) const;

	static int PickBestPeak(const double* scores, int n, double endRatio);
	static void FitParabola(const double* values, int n, double step, double& a, double& b, double& c);
	bool PinpointAngle(const double* scores, int n, double first, double step, double& angle, double& weight) const;

private:
	bool initialised;
	int stripeCount;
	int linesPerStripe;
	int firstLineOffset2;
	int totalLines;
	int width;
	ZObj::CArray<const unsigned char*> profiles;
	ZObj::CArray<const int*> shifts;
	ZObj::CArray<int> lengths;
	ZObj::CArray<int> shiftRanges;
	double contrast;
	int bandLines;

	// The band's profile from the stripes of the trial angles `used` (the second -1 when one is enough),
	// placed at `s`, weighted by `weight`.
	template <class TSum>
	void buildSums(const int* used, const long long* weight, const ZObj::CArray<int>& s, int length,
				   ZObj::CArray<int>& profile) const;
};

class CSkewAngleFinder {
public:
	// Mode bits: 1 the quarter-turned edge image (columns of the page), 2 the edge image itself.
	CSkewAngleFinder(const CRleImage& page, int resolution, int mode);

	void FindSkew();
	double GetAngle() const;
	void GetAngles(ZObj::CArray<double>& out) const { angles.CopyTo(out); }
	bool IsQuarterTurnResult() const { return resultFromTurnedImage; }

	bool PrepareWorkingImages();
	void FindAngles(const CRleImage& image, ZObj::CArray<double>& outAngles, ZObj::CArray<double>& outWeights);
	static bool FindContentRange(const CRleImage& image, int& first, int& last);
	static bool CheckImageSize(int width, int height, int resolution);
	static void WeightedMeanAndVariance(const double* values, const double* weights, int count, double& mean,
										double& variance);
	static bool RobustMean(const double* values, const double* weights, int count, double& mean, double& variance,
						   double& meanWeight);
	// Shifts of n lines for a trial shear (the first line's shift is never negative).
	static void ComputeLineShifts(double angle, int n, int* shifts);

	double Contrast() const { return contrast; }
	int WorkingResolution() const { return workingResolution; }

private:
	CRleImage page;
	int resolution;
	int mode;
	CRleImage edgeImage;
	CRleImage turnedEdgeImage;
	int workingResolution;
	double contrast;
	ZObj::CArray<double> angles;
	ZObj::CArray<double> weights;
	bool resultFromTurnedImage;
	double minAngle;

	// The stripe profiles of one band for every trial angle, reused by the bands of both edge images.
	ZObj::CArray<unsigned char> bandValues;

	// The angles and weights of the bands that found one, of `bands` bands, in band order.
	static void combineBandAngles(const ZObj::CArray<double>& bandAngles, const ZObj::CArray<double>& bandWeights,
								  int bands, ZObj::CArray<double>& outAngles, ZObj::CArray<double>& outWeights);
};

} // namespace PAVO4
