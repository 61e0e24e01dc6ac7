#pragma once
// The rebinarizer of one text line: after a first recognition pass has located a line, it binarizes the line
// image again with three threshold levels chosen per block of 32 columns from the gray levels of the
// line's text strokes. The result carries the three bitonal lines and the threshold of every column; an
// empty result means that no text-like content was found or the result looked like noise, and the caller
// keeps its previous binarization. One object serves one call of Binarize.

#include "BinarizationParams.h"
#include "BinarizationResult.h"

#include <Image/Libraries/Algorithms/EdgeObjects.h>

#include <ZObj/UnicodeString.h>

#include <atomic>
#include <vector>

namespace Image {

// Grows the runs of a bitonal image by 2 pixels horizontally and vertically.
IMAGEBINARIZATION_API ZObj::CPtr<IImage> DilateBitonalImage(const IImage* image);

class IMAGEBINARIZATION_API CRecLineBinarizer {
public:
	typedef std::vector<unsigned char> CThresholds;
	// Thresholds of the first, second and third level per column.
	struct CTriple {
		CThresholds Levels[3];
	};
	static constexpr int BlockWidth = 32;

	// A null image or params is an internal error; an empty folder takes the setup key
	// "RecLineBinarizationDirectory".
	CRecLineBinarizer(const IImage* image, const IBinarizationParams* params, const ZObj::CUnicodeString& folder);
	CRecLineBinarizer(const CRecLineBinarizer&) = delete;
	CRecLineBinarizer& operator=(const CRecLineBinarizer&) = delete;

	// Runs once: the stored image becomes the inverted gray line.
	ZObj::CPtr<IBinarizationResult> Binarize();

	// Contrast stretch of the lightness line so that its brightest significant level becomes 255; lowest and
	// highest tell the caller the range found (equal for a flat line).
	ZObj::CPtr<IImage> StretchContrast(const IImage* image, int& lowest, int& highest) const;
	// Levels holding at least 10 pixels inside `rect`; false (outputs untouched) when there is none.
	static bool FindGrayRange(const IImage* image, const ZObj::CRect& rect, int& lowest, int& highest);

	void CalculateObjectsMeanGradient(const IImage* gradient, CEdgeObjectsCollection& objects) const;
	void CountObjectPixelsInArea(CEdgeObjectsCollection& objects) const;
	bool CheckBlocks(const CEdgeObjectsCollection& objects) const;
	// Fills the first (or, for the second pass, the second) triple; false when no block is usable.
	bool CalculateBlockThresholds(const IImage* histogramImage, const CEdgeObjectsCollection& objects, bool secondPass);

	// Block histogram rules: usable at all, peaked, and the thresholds by range or by percentiles.
	static bool IsUsableHistogram(const int* histogram);
	static bool IsPeakedHistogram(const int* histogram);
	static void ThresholdsFromRange(const int* histogram, int thresholds[3]);
	// percentages: the three targets' percentages, 40/60/80 computed as fifths.
	static void ThresholdsFromPercentiles(const int* histogram, const int percentages[3], int thresholds[3]);
	static void FillThresholdGaps(CThresholds& values);
	void LowerThresholdsForBoldBlocks(const CEdgeObjectsCollection& objects, CTriple& triple,
									  const int minima[3]) const;
	void ApplyAreaLimits(CTriple& triple) const;
	static void ExpandToSourceWidth(CThresholds& values, int scale, int sourceWidth);

	// Renderings over the working line (ink: level at or below the column's threshold).
	ZObj::CPtr<IImage> RenderByThresholds(const CThresholds& thresholds) const;
	ZObj::CPtr<IImage> RenderWithCleanup(const CThresholds& thresholds) const;
	ZObj::CPtr<IImage> RenderWithMask(const IImage* mask, const CThresholds& base, const CThresholds& raise);
	// A line whose short runs are mostly much thinner than the line is high; a non-bitonal image is an
	// internal error.
	static bool IsThinStrokeNoise(const IImage* image);

	int Scale() const { return scale; }
	ZObj::CSize WorkSize() const { return ZObj::CSize(workWidth, workHeight); }
	const ZObj::CRect& Area() const { return area; }
	const std::vector<ZObj::CRect>& LineRects() const { return lineRects; }
	int BlockCount() const { return blockCount; }
	bool IsUniformBackground() const { return uniformBackground; }
	void SetUniformBackground(bool value) { uniformBackground = value; }
	const ZObj::CUnicodeString& DebugFolder() const { return debugFolder; }
	CTriple& FirstTriple() { return first; }
	CTriple& SecondTriple() { return second; }
	// The working line, for the renderings: set by Binarize.
	void SetWorkingImage(const IImage* working) { image = const_cast<IImage*>(working); }

	// Instances constructed so far in the process; numbers the debug folders.
	static int GetInstanceCount() { return instanceCounter.load(); }

private:
	static std::atomic<int> instanceCounter;

	ZObj::CPtr<IBinarizationParams> params;
	ZObj::CPtr<IImage> image;
	int sourceWidth = 0;
	int sourceHeight = 0;
	int workWidth = 0;
	int workHeight = 0;
	int scale = 1;
	ZObj::CUnicodeString debugFolder;
	ZObj::CRect area;
	CTriple first;
	CTriple second;
	bool uniformBackground = false;
	std::vector<ZObj::CRect> lineRects;
	int blockCount = 0;
	CThresholds rowThresholds;

	bool isAreaZero() const { return area.left == 0 && area.top == 0 && area.right == 0 && area.bottom == 0; }
	void fillBlockHistograms(const IImage* histogramImage, const CEdgeObjectsCollection& objects, bool secondPass,
							 std::vector<int>& histograms) const;
	ZObj::CPtr<IBinarizationResult> uniformResult(const ZObj::CPtr<IImage>& bitonal, unsigned char threshold);
};

} // namespace Image
