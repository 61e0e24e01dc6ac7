#pragma once
// The rebinarizer of one text line: after a first recognition pass has located a line, it binarizes the line
// image again with three threshold levels chosen per block of 32 columns from the gray levels of the
// line's text strokes. The result carries the three bitonal lines and the threshold of every column; an
// empty result means that no text-like content was found or the result looked like noise, and the caller
// keeps its previous binarization. One object serves one call of Binarize.

#include "BinarizationParams.h"
#include "BinarizationResult.h"

#include <Image/Libraries/Algorithms/EdgeObjects.h>
#include <Image/Libraries/ImageStructs/RleLine.h>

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

	// Steps of the block check: the mid-size doubtful objects over each block, and the pixels of each
	// block's part of the area with those of its non-text runs.
	struct CBlockPixels {
		ZObj::int64 Area = 0;
		ZObj::int64 Rejected = 0; // run pixels of rejected objects
		ZObj::int64 Other = 0;	  // run pixels of doubtful and undecided objects
	};
	std::vector<int> CountMidSizeObjectsPerBlock(const CEdgeObjectsCollection& objects) const;
	std::vector<CBlockPixels> CountPixelsPerBlock(const CEdgeObjectsCollection& objects) const;

	// Block histograms (256 counts per block, at least 8 blocks) of the text runs' levels: the first pass
	// over each object's blocks, the second over the segments the text runs of three rows cover.
	void FillBlockHistogramsFromObjects(const IImage* histogramImage, const CEdgeObjectsCollection& objects,
										std::vector<int>& histograms) const;
	void FillBlockHistogramsFromRegion(const IImage* histogramImage, const CEdgeObjectsCollection& objects,
									   std::vector<int>& histograms) const;
	// The three thresholds of one block; false when its histogram is not usable.
	static bool AnalyzeBlockHistogram(const int* histogram, const int percentages[3], int thresholds[3]);

	// Block histogram rules: usable at all, peaked, and the thresholds by range or by percentiles.
	static bool IsUsableHistogram(const int* histogram);
	static bool IsPeakedHistogram(const int* histogram);
	static void ThresholdsFromRange(const int* histogram, int thresholds[3]);
	// percentages: the three targets' percentages, 40/60/80 computed as fifths.
	static void ThresholdsFromPercentiles(const int* histogram, const int percentages[3], int thresholds[3]);
	static void FillThresholdGaps(CThresholds& values);
	// Object pixels per block inside the area: all, of plain rejected objects, of big doubtful ones.
	struct CBlockObjectPixels {
		ZObj::int64 All = 0;
		ZObj::int64 Plain = 0;
		ZObj::int64 Big = 0;
	};
	std::vector<CBlockObjectPixels> CountBlockObjectPixels(const CEdgeObjectsCollection& objects) const;
	void LowerThresholdsForBoldBlocks(const CEdgeObjectsCollection& objects, CTriple& triple,
									  const int minima[3]) const;
	void ApplyAreaLimits(CTriple& triple) const;
	static void ExpandToSourceWidth(CThresholds& values, int scale, int sourceWidth);

	// Renderings over the working line (ink: level at or below the column's threshold).
	ZObj::CPtr<IImage> RenderByThresholds(const CThresholds& thresholds) const;
	ZObj::CPtr<IImage> RenderWithCleanup(const CThresholds& thresholds) const;
	ZObj::CPtr<IImage> RenderWithMask(const IImage* mask, const CThresholds& base, const CThresholds& raise);

	// Row steps of the renderings, over inside flags (non-zero: the pixel belongs to a run). Each writes
	// the runs of columns 0 .. width - 1 from `out` on and returns the end; the row's terminator is the
	// caller's. A row whose last pixel is outside a run (its scan relies on that pixel to stop a run), and
	// one whose last pixel is inside.
	static CRleStroke* EmitRowRuns(const unsigned char* flags, int width, CRleStroke* out);
	static CRleStroke* EmitRowRunsEndingInRun(const unsigned char* flags, int width, CRleStroke* out);

	// The inside flags of a row and of its neighbours above and below, for the cleanup.
	struct CFlagRowsView {
		const unsigned char* Row;
		const unsigned char* Above;
		const unsigned char* Below;
		int Width;
	};
	// As above, closing one-pixel gaps inside in both neighbours and dropping one-pixel runs outside in
	// both; `first` is where the row's runs begin. The Outside form covers columns 0 .. width - 1 and needs
	// column width - 1 outside, as above.
	static CRleStroke* EmitRowRunsWithCleanup(const CFlagRowsView& rows, CRleStroke* first, CRleStroke* out);
	static CRleStroke* EmitRowRunsWithCleanupOutside(const CFlagRowsView& rows, int width, CRleStroke* first,
													 CRleStroke* out);
	static bool IsGapFilledAboveAndBelow(const CFlagRowsView& rows, int gapStart, int gapEnd);
	static bool IsRunEmptyAboveAndBelow(const CFlagRowsView& rows, int start, int end);
	static CRleStroke* AppendRunWithCleanup(const CFlagRowsView& rows, int start, int end, CRleStroke* first,
											CRleStroke* out);
	static CRleStroke* AppendRun(int start, int end, CRleStroke* out);

	// Steps of the masked rendering. The row thresholds: the base outside the mask's runs (none when
	// `maskRuns` is null), the larger of base and raise inside them, clipped to maskWidth.
	static void BuildRowThresholds(const CRleStroke* maskRuns, int maskWidth, const CThresholds& base,
								   const CThresholds& raise, unsigned char* thresholds, int width);
	// A flag whose neighbours all disagree with it is flipped into `cleaned`. The first and last rows
	// look at their left and right neighbours and one other row (none when null); the inner rows at both
	// rows and are copied unchanged when `clean` is false.
	static void CleanRowBits(const unsigned char* row, const unsigned char* other, int width, unsigned char* cleaned);
	static void RenderMaskedRow(const CFlagRowsView& rows, bool clean, unsigned char* cleaned);
	// Writes the runs of the cleaned flags and closes the row; returns the end.
	static CRleStroke* EmitMaskedRowRuns(const unsigned char* cleaned, int width, CRleStroke* out);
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
	ZObj::CPtr<IBinarizationResult> uniformResult(const ZObj::CPtr<IImage>& bitonal, unsigned char threshold);
};

} // namespace Image
