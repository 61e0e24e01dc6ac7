#pragma once
// The careful page binarizer ("Image.MainBinarizer"): it finds the edges of ink objects on a gradient
// image, measures the lightness inside the objects that look like text, spreads those levels into a
// threshold surface of half the working resolution, and marks as ink every pixel at or below the surface.
// Pages above 510 dpi are analysed at a power-of-two reduction and rendered at their own size.

#include "BinarizationParams.h"

#include <Image/ImageTransformer.h>
#include <Image/Libraries/Algorithms/EdgeObjects.h>
#include <Image/Services/Core/Filters/LevelMaps.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace Image {

// The image as 8-bit lightness (the luminance itself, ink dark) through the colority conversion.
IMAGEBINARIZATION_API ZObj::CPtr<IImage> ConvertImageToGray(const IImage* image,
															ICompoundCoordinatesConverter* converters);

class IMAGEBINARIZATION_API CMainBinarizer : public IImageTransformer {
public:
	// `params` must be an IBinarizationParams; a bitonal source comes back as it is. Each call works on its
	// own state, so one object may serve several threads.
	ZObj::CPtr<IImage> Transform(const IImage* image, const ZObj::IObject* params,
								 ICompoundCoordinatesConverter* converters) const override;
	ZObj::CPtr<ICoordinatesConverter> CreateCoordinatesConverter(const ZObj::CSize& sourceSize,
																 const ZObj::IObject* params) const override;
	bool GetResultSize(const ZObj::CSize& sourceSize, const ZObj::IObject* params,
					   ZObj::CSize& resultSize) const override;

	// Calls prepared so far; numbers the diagnostics folders.
	static int GetRunCount() { return runCounter.load(); }

	// The working state of one call, open to the tests of its stages.
	class CRun;

private:
	static std::atomic<int> runCounter;
	friend class CRun;
};

class IMAGEBINARIZATION_API CMainBinarizer::CRun {
public:
	static constexpr int TileSide = 64;
	// Holes between levels are bridged along a row up to this length.
	static constexpr int MaxLevelGap = 64;

	CRun(const IImage* image, const IBinarizationParams* params);

	// The stages in calling order; Binarize runs them all.
	ZObj::CPtr<IImage> Binarize();
	void FindEdgeObjects(const ZObj::CPtr<IImage>& workingImage);
	void CollectEdgeStatistics();
	void MergeFragments();
	bool HasDenseSpeckles() const;
	bool IsCoveredByLargeObjects() const;
	void ClassifyObjects();
	void MeasureObjectLevels();
	void MeasureStrokeLevels();
	void MarkIsolatedSmallObjects();
	void BuildLevelImage();
	void SpreadLevelTables();
	bool HasFewGrayLevels() const;
	void FillLevelImage(bool fewLevels);
	void PropagateLevels();
	void PaintStrokeLevels();
	ZObj::CPtr<IImage> RenderBitonal();
	ZObj::CPtr<IImage> RenderBitonalReduced();

	// Row fill of the level propagation: holes (0) up to `maxGap` long are interpolated between their
	// levels or take the level at their open end; true when no hole is left. A negative gap has no limit.
	static bool FillRowHoles(unsigned char* row, int width, int maxGap);
	// Fills the holes of `destination` as the row fill does and copies the rest from `source`.
	static void MergeRow(const unsigned char* source, unsigned char* destination, int width, int maxGap);

	int ScaleFactor() const { return scaleFactor; }
	ZObj::CSize WorkingSize() const { return ZObj::CSize(workingWidth, workingHeight); }
	ZObj::CSize LevelSize() const { return ZObj::CSize(levelWidth, levelHeight); }
	int GradientThreshold() const { return gradientThreshold; }
	int ExtractionPasses() const { return extractionPasses; }
	CEdgeObjectsCollection& Objects() { return objects; }
	std::vector<unsigned char>& LevelImage() { return levelImage; }
	const ZObj::CUnicodeString& DebugPrefix() const { return debugPrefix; }

private:
	ZObj::CPtr<IImage> source;
	const IBinarizationParams* params;
	// The unsmoothed lightness image at working size, and the analysis image (smoothed or brightness
	// adjusted) at working and at source size.
	ZObj::CPtr<IImage> grayImage;
	ZObj::CPtr<IImage> analysisImage;
	ZObj::CPtr<IImage> fullAnalysisImage;
	ZObj::CPtr<IImage> fullGrayImage;
	int sourceWidth = 0;
	int sourceHeight = 0;
	int workingWidth = 0;
	int workingHeight = 0;
	int scaleFactor = 1;
	bool isReduced = false;
	int tilesX = 0;
	int tilesY = 0;
	std::vector<CLevelMapPair> levelTables;
	int levelWidth = 0;
	int levelHeight = 0;
	std::vector<unsigned char> levelImage;
	CEdgeObjectsCollection objects;
	bool useUnsmoothedForMarked = false;
	// Per working row, whether it holds runs of marked text objects.
	std::vector<unsigned char> markedRows;
	std::vector<unsigned char> rowBuffer;
	ZObj::CUnicodeString debugPrefix;
	int gradientThreshold = 0;
	int extractionPasses = 0;

	void prepare();
	ZObj::CPtr<IImage> toWorkingSize(const ZObj::CPtr<IImage>& image) const;
	void extract(const ZObj::CPtr<IImage>& gradient, int threshold);
	int tileOf(int x, int y) const { return (y / TileSide) * tilesX + x / TileSide; }
	// The level column of working column x; the reduced page's level image may be a column narrower.
	int levelIndex(int x) const { return std::min(x / 2, levelWidth - 1); }
	// The analysis row y, with the unsmoothed pixels inside marked runs; `reader` rows are released by the
	// caller.
	const unsigned char* composeRow(int y, IGrayImageReader* analysis, IGrayImageReader* gray);
	const CEdgeRunRecord* rowRuns(int y) const;
	bool hasTextObject() const;
};

} // namespace Image
