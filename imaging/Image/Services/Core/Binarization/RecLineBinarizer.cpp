#include "RecLineBinarizer.h"

#include "MainBinarizer.h"

#include <Image/ImageServices.h>
#include <Image/ImageTransformationServices.h>
#include <Image/Libraries/Algorithms/GradientCalculator.h>
#include <Image/Libraries/Toolset/BWImageHelper.h>
#include <Image/PaintRegions.h>
#include <Image/Services/Core/Filters/TextureSmoothFilter.h>
#include <Image/Services/Core/src/ImageRegistry.h>
#include <Image/Services/Transforms/src/ColorityConversion.h>
#include <Image/Services/Transforms/src/TransformTools.h>
#include <Image/TransformParams.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <unordered_map>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

std::atomic<int> CRecLineBinarizer::instanceCounter{0};

namespace {

const char* const Source = "Image/Services/Core/src/RecLineBinarizer";
// Lines above this resolution are analysed at half, a quarter, ... of it.
const int ReductionResolution = 401;
const int ReducedResolutionLimit = 801;
// The area of interest is widened by this many rows up and down.
const int AreaMargin = 10;
// A magnitude counts in the histogram range when more than one pixel in this many has it.
const int RangePopulation = 87500;
// Lines whose strongest common gradient is this weak or weaker hold no text.
const int WeakGradient = 5;
// A level counts in the contrast range when at least this many pixels have it.
const int SignificantCount = 10;
const int HistogramSize = 256;
// Usable block histograms hold at least this many pixels on two levels.
const int UsablePixels = 20;
// Clusters this far apart split a peaked histogram.
const int ClusterGap = 31;
const int NarrowCluster = 49;
const int FewLevels = 10;
const int ManyLevels = 70;
// The blank result's threshold; the tiny line's.
const unsigned char BlankThreshold = 254;
const unsigned char TinyThreshold = 128;
const int TinyBinarizationThreshold = 127;
// The thin-stroke test: the line is higher than this many times the mean width of its thinner runs.
const double ThinStrokeRatio = 40.0;
const int MinimumNoiseTestHeight = 8;
const int DilationWidth = 2;

void fail(const wchar_t* message, int line)
{
	ZObj::GenerateInternalError(0, message, L"", Source, line, 0);
}

int blockOf(int x)
{
	return x / CRecLineBinarizer::BlockWidth;
}

template <class TVisit> void forEachObject(const CEdgeObjectsCollection& objects, TVisit visit)
{
	for (const CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		visit(*object);
	}
}

// Calls visit(y, run) for every run of the collection, row by row.
template <class TVisit> void forEachRun(const CEdgeObjectsCollection& objects, TVisit visit)
{
	const ZObj::CArray<CEdgeRunRecord>& runs = objects.Runs();
	for (int y = 0; y < objects.RowCount(); y++) {
		for (const CEdgeRunRecord* run = &runs[objects.RowIndex()[y]]; !run->IsTerminator(); run++) {
			visit(y, *run);
		}
	}
}

// Writes the maximal runs of set flags and the terminator.
CRleStroke* emitRuns(const unsigned char* flags, int width, CRleStroke* out)
{
	int open = -1;
	for (int x = 0; x < width; x++) {
		if (flags[x] != 0 && open < 0) {
			open = x;
		} else if (flags[x] == 0 && open >= 0) {
			*out++ = MakeRleStroke(open, x);
			open = -1;
		}
	}
	if (open >= 0) {
		*out++ = MakeRleStroke(open, width);
	}
	*out++ = RleTerminator();
	return out;
}

void insideFlags(const unsigned char* row, const unsigned char* thresholds, int width, unsigned char* flags)
{
	for (int x = 0; x < width; x++) {
		flags[x] = row[x] <= thresholds[x] ? 1 : 0;
	}
}

// The level for a cumulative target of a block histogram.
int levelOfTarget(const int* histogram, ZObj::int64 target, int lowest, int highest)
{
	if (target <= 0) {
		return lowest + 1;
	}
	ZObj::int64 sum = 0;
	for (int k = 0; k < HistogramSize; k++) {
		sum += histogram[k];
		if (sum >= target) {
			return k < 254 ? k + 1 : highest - 1;
		}
	}
	return highest - 1;
}

struct CCluster {
	int Start;
	int End;
	ZObj::int64 Sum;
};

std::vector<CCluster> clustersOf(const int* histogram)
{
	std::vector<CCluster> clusters;
	for (int k = 0; k < HistogramSize; k++) {
		if (histogram[k] == 0) {
			continue;
		}
		if (clusters.empty() || clusters.back().End != k) {
			clusters.push_back(CCluster{k, k, 0});
		}
		clusters.back().End = k + 1;
		clusters.back().Sum += histogram[k];
	}
	return clusters;
}

CPtr<IImage> stretchBy(const CPtr<IImage>& image, double ratio)
{
	const CPtr<IStretchParams> stretch = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
	stretch->SetScale(ratio);
	return TransformImageByName("Image.StretchTransformer", image, stretch, nullptr);
}

ZObj::CArray<ZObj::uint8> toArray(const CRecLineBinarizer::CThresholds& values)
{
	ZObj::CArray<ZObj::uint8> result;
	for (unsigned char v : values) {
		result.Add(v);
	}
	return result;
}

} // namespace

CPtr<IImage> DilateBitonalImage(const IImage* image)
{
	CPtr<IImage> result = ExpandBitonalStrokes(image, DilationWidth, false);
	result = TransposeBitonalImage(result, nullptr);
	result = ExpandBitonalStrokes(result, DilationWidth, false);
	return TransposeBitonalImage(result, nullptr);
}

CRecLineBinarizer::CRecLineBinarizer(const IImage* line, const IBinarizationParams* binarizationParams,
									 const ZObj::CUnicodeString& folder)
{
	if (line == nullptr) {
		fail(L"no line image to rebinarize", __LINE__);
	}
	if (binarizationParams == nullptr) {
		fail(L"no binarization parameters", __LINE__);
	}
	params = const_cast<IBinarizationParams*>(binarizationParams);
	image = const_cast<IImage*>(line);
	const CPtr<IImageInfo> info = image->GetImageInfo();
	sourceWidth = info->GetWidth();
	sourceHeight = info->GetHeight();
	workWidth = sourceWidth;
	workHeight = sourceHeight;

	// Resolution and the power-of-two reduction.
	int resolution = params->GetResolution();
	if (resolution == -1) {
		if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
			ZObj::GenerateInternalError(0, L"horizontal and vertical resolutions differ", L"", "Image/ImageInfo.h", 33,
										0);
		}
		resolution = info->GetHorizontalResolution();
	}
	if (resolution >= ReductionResolution) {
		for (;;) {
			scale *= 2;
			if (resolution <= ReducedResolutionLimit) {
				break;
			}
			resolution /= 2;
		}
	}
	const CPtr<IImageTransformationServices> services =
		ZObj::CreateObject<IImageTransformationServices>(ImageTransformationServicesName);
	if (scale >= 2) {
		const CSize size = services->GetStretchedImageSize(CSize(sourceWidth, sourceHeight), 1.0 / scale);
		workWidth = size.cx;
		workHeight = size.cy;
	}
	for (CTriple* triple : {&first, &second}) {
		for (CThresholds& level : triple->Levels) {
			level.assign(static_cast<std::size_t>(std::max(workWidth, 0)), 0);
		}
	}
	rowThresholds.assign(static_cast<std::size_t>(std::max(sourceWidth, 0)), 0);

	// Area of interest, in work coordinates, widened by some rows.
	area = params->GetRect();
	if (!isAreaZero()) {
		if (scale >= 2) {
			area.left /= scale;
			area.top /= scale;
			area.right /= scale;
			area.bottom /= scale;
		}
		area.top = std::max(0, area.top - AreaMargin);
		area.bottom = std::min(area.bottom + AreaMargin, workHeight);
		// A rectangle reaching beyond the line, or turned inside out, must not index outside it.
		area.top = std::min(area.top, workHeight);
		area.bottom = std::max(area.bottom, area.top);
		area.left = std::min(std::max(area.left, 0), workWidth);
		area.right = std::min(std::max(area.right, 0), workWidth);
	}
	uniformBackground = params->IsBrightnessAdjustmentMode() ? false : !params->GetEdgeClassifierFlag();

	// Line rectangles, scaled and clipped to the work size.
	ZObj::CArray<CRect> rects;
	params->GetRects(rects);
	for (int i = 0; i < rects.Size(); i++) {
		CRect rect = rects[i];
		if (scale >= 2) {
			rect.left /= scale;
			rect.top /= scale;
			rect.right = std::max(rect.left + 1, rect.right / scale);
			rect.bottom = std::max(rect.top + 1, rect.bottom / scale);
		}
		rect.left = std::max(rect.left, 0);
		rect.top = std::max(rect.top, 0);
		rect.right = std::min(rect.right, workWidth);
		rect.bottom = std::min(rect.bottom, workHeight);
		if (rect.left < rect.right && rect.top < rect.bottom) {
			lineRects.push_back(rect);
		}
	}
	blockCount = (workWidth + BlockWidth - 1) / BlockWidth;

	// The counter is shared by every rebinarizer of the process.
	const int instance = instanceCounter.fetch_add(1);
	debugFolder = folder.IsEmpty() ? GetRecLineBinarizationDirectory() : folder;
	if (!debugFolder.IsEmpty()) {
		debugFolder += L'/';
		debugFolder += ZObj::CUnicodeString::Format(L"%d", instance);
		debugFolder += L'/';
	}
}

CPtr<IBinarizationResult> CRecLineBinarizer::uniformResult(const CPtr<IImage>& bitonal, unsigned char threshold)
{
	CPtr<CBinarizationResult> result(new CBinarizationResult());
	result->SetFirstImage(bitonal);
	result->SetSecondImage(bitonal);
	result->SetThirdImage(bitonal);
	for (CThresholds& level : first.Levels) {
		std::fill(level.begin(), level.end(), threshold);
		if (scale >= 2) {
			ExpandToSourceWidth(level, scale, sourceWidth);
		}
	}
	result->SetFirstThresholds(toArray(first.Levels[0]));
	result->SetSecondThresholds(toArray(first.Levels[1]));
	result->SetThirdThresholds(toArray(first.Levels[2]));
	return CPtr<IBinarizationResult>(result.Ptr());
}

CPtr<IBinarizationResult> CRecLineBinarizer::Binarize()
{
	const CPtr<IImageServices> services = ImageServices();
	// A bitonal line is its own answer.
	if (image->GetColorType() == CT_BW) {
		CPtr<CBinarizationResult> result(new CBinarizationResult());
		result->SetFirstImage(image);
		result->SetSecondImage(image);
		result->SetThirdImage(image);
		return CPtr<IBinarizationResult>(result.Ptr());
	}
	if (workWidth < 3 || workHeight < 3) {
		return uniformResult(ConvertImageToBitonal(image, TinyBinarizationThreshold), TinyThreshold);
	}

	// Working line: lightness, ink dark.
	switch (image->GetColorType()) {
	case CT_RGB:
		image = ConvertImageToGray(image, nullptr);
		break;
	case CT_Gray:
		image = InvertImage(image);
		break;
	default:
		fail(L"colour type the rebinarizer does not know", 185);
	}
	const bool brightnessMode = params->IsBrightnessAdjustmentMode();
	CPtr<IImage> gradientSource = image;
	if (params->IsTextureSmoothingAllowed() && !brightnessMode) {
		gradientSource = CTextureSmoothFilter(image).Smooth(true);
	}
	const CPtr<IImage> blank = services->CreateBlankImage(image->GetImageInfo(), 1);
	if (!brightnessMode) {
		int lowest = 0;
		int highest = 0;
		gradientSource = StretchContrast(gradientSource, lowest, highest);
		if (lowest == highest) {
			return uniformResult(blank, BlankThreshold);
		}
	}
	CPtr<IImage> histogramSource = image;
	if (scale >= 2) {
		gradientSource = stretchBy(gradientSource, 1.0 / scale);
		histogramSource = stretchBy(histogramSource, 1.0 / scale);
	}

	// Gradient magnitudes; too weak a gradient means an empty line.
	const CSize workSize(workWidth, workHeight);
	int histogram[HistogramSize] = {};
	int outside[HistogramSize] = {};
	const CPtr<IImage> gradient = CalculateGradientImage(gradientSource, area, histogram, outside, false);
	int low = 0;
	int high = 0;
	GetGradientHistogramRange(histogram, workSize, low, high);
	static_assert(RangePopulation > 0, "the range query counts against this population");
	if (high <= WeakGradient) {
		return uniformResult(blank, BlankThreshold);
	}
	bool flatBackground = true;
	for (int k = 1; k <= 5; k++) {
		flatBackground = flatBackground && histogram[0] > 10 * histogram[k];
	}
	if (flatBackground) {
		uniformBackground = false;
	}

	// Edge mask, without the other lines' rectangles.
	const int threshold = CalculateGradientThreshold(gradient, histogram, workSize, false, false);
	// The conversion marks values above its threshold; a magnitude at the threshold is an edge.
	CPtr<IImage> edges = ConvertImageToBitonal(gradient, threshold - 1);
	if (!lineRects.empty()) {
		const CPtr<IRegion> region = ZObj::CreateObject<IRegion>("Image.Region");
		ZObj::CArray<CRect> rects;
		for (const CRect& rect : lineRects) {
			rects.Add(rect);
		}
		region->SetRects(rects);
		const CPtr<IPaintRegions> paint = ZObj::CreateObject<IPaintRegions>("Image.PaintRegions");
		paint->AddRegion(region, CColor::White());
		const CPtr<IPaintingParams> painting = ZObj::CreateObject<IPaintingParams>("Image.PaintingParams");
		painting->SetRegions(paint);
		edges = TransformImageByName("Image.PaintingTransformer", edges, painting, nullptr);
	}

	// Edge objects and their classes; kind 2 is text.
	CEdgeObjectsCollection objects;
	CEdgeObjectsExtractor(edges).Extract(brightnessMode, objects);
	if (uniformBackground) {
		CalculateObjectsMeanGradient(gradient, objects);
	}
	CountObjectPixelsInArea(objects);
	CEdgeObjectsClassifier(workSize, brightnessMode).ClassifyLineObjects(objects, area, uniformBackground);
	bool hasText = false;
	forEachObject(objects,
				  [&hasText](const CEdgeObject& object) { hasText = hasText || object.Class == EOC_Accepted; });
	if (!hasText || !CheckBlocks(objects) || !CalculateBlockThresholds(histogramSource, objects, false)) {
		return CPtr<IBinarizationResult>();
	}
	if (scale >= 2) {
		for (CThresholds& level : first.Levels) {
			ExpandToSourceWidth(level, scale, sourceWidth);
		}
	}

	// Three renderings, then the checks against blotted and noisy lines.
	CPtr<IImage> images[3];
	const bool plain = params->GetEdgeClassifierFlag();
	for (int k = 0; k < 3; k++) {
		images[k] = plain ? RenderByThresholds(first.Levels[k]) : RenderWithCleanup(first.Levels[k]);
	}
	if (!plain) {
		const ZObj::int64 second = CalculateBlackPixelsCount(images[1]);
		const ZObj::int64 third = CalculateBlackPixelsCount(images[2]);
		const CPtr<IImageInfo> info = images[1]->GetImageInfo();
		const ZObj::int64 pixels = static_cast<ZObj::int64>(info->GetWidth()) * info->GetHeight();
		if (third - second > pixels / 10) {
			const CPtr<IImage> dilated = DilateBitonalImage(images[1]);
			CThresholds& secondLevel = first.Levels[1];
			CThresholds& thirdLevel = first.Levels[2];
			if (secondLevel.size() != thirdLevel.size()) {
				fail(L"threshold arrays of unequal length", 405);
			}
			for (std::size_t i = 0; i < thirdLevel.size(); i++) {
				thirdLevel[i] = static_cast<unsigned char>((secondLevel[i] + thirdLevel[i] + 1) / 2);
			}
			images[2] = RenderWithMask(dilated, secondLevel, thirdLevel);
		}
		if (second < pixels * 15 / 100 && IsThinStrokeNoise(images[1])) {
			return CPtr<IBinarizationResult>();
		}
	}

	// Second pass: thresholds from the neighbourhood of the text strokes raise the levels near the ink.
	if (params->GetAuxFlag2() && CalculateBlockThresholds(histogramSource, objects, true)) {
		if (scale >= 2) {
			for (CThresholds& level : second.Levels) {
				ExpandToSourceWidth(level, scale, sourceWidth);
			}
		}
		for (int k = 0; k < 3; k++) {
			const CPtr<IImage> dilated = DilateBitonalImage(images[k]);
			images[k] = RenderWithMask(dilated, first.Levels[k], second.Levels[k]);
		}
	}

	CPtr<CBinarizationResult> result(new CBinarizationResult());
	result->SetFirstImage(images[0]);
	result->SetSecondImage(images[1]);
	result->SetThirdImage(images[2]);
	// Reported as darkness: ink is at or above 255 - t.
	for (CThresholds& level : first.Levels) {
		for (unsigned char& t : level) {
			t = static_cast<unsigned char>(255 - t);
		}
	}
	result->SetFirstThresholds(toArray(first.Levels[0]));
	result->SetSecondThresholds(toArray(first.Levels[1]));
	result->SetThirdThresholds(toArray(first.Levels[2]));
	return CPtr<IBinarizationResult>(result.Ptr());
}

bool CRecLineBinarizer::FindGrayRange(const IImage* gray, const CRect& rect, int& lowest, int& highest)
{
	ZObj::int64 histogram[HistogramSize] = {};
	const CPtr<IGrayImageReader> reader = gray->GetImageReader<IGrayImageReader>();
	const CPtr<IImageInfo> info = gray->GetImageInfo();
	const int left = std::max(rect.left, 0);
	const int right = std::min(rect.right, info->GetWidth());
	const int top = std::max(rect.top, 0);
	const int bottom = std::min(rect.bottom, info->GetHeight());
	for (int y = top; y < bottom; y++) {
		const unsigned char* row = reader->GetLine(y);
		for (int x = left; x < right; x++) {
			histogram[row[x]]++;
		}
		reader->ReleaseLine(y);
	}
	int low = -1;
	int high = -1;
	for (int k = 0; k < HistogramSize; k++) {
		if (histogram[k] >= SignificantCount) {
			low = low < 0 ? k : low;
			high = k;
		}
	}
	if (low < 0) {
		return false;
	}
	lowest = low;
	highest = high;
	return true;
}

CPtr<IImage> CRecLineBinarizer::StretchContrast(const IImage* gray, int& lowest, int& highest) const
{
	lowest = 0;
	highest = 255;
	const int w = sourceWidth;
	const int h = sourceHeight;
	if (!FindGrayRange(gray, CRect(w / 20, h / 20, w - w / 20, h - h / 20), lowest, highest)) {
		return CPtr<IImage>(const_cast<IImage*>(gray));
	}
	if (highest - lowest <= 9) {
		const CPtr<IImageInfo> info = gray->GetImageInfo();
		FindGrayRange(gray, CRect(0, 0, info->GetWidth(), info->GetHeight()), lowest, highest);
	}
	if (lowest == highest || highest == 255) {
		return CPtr<IImage>(const_cast<IImage*>(gray));
	}
	const CPtr<IImage> result = MemoryGrayImage(gray->GetImageInfo());
	const CPtr<IGrayImageReader> reader = gray->GetImageReader<IGrayImageReader>();
	const CPtr<IGrayImageWriter> writer = result->GetImageWriter<IGrayImageWriter>();
	unsigned char map[HistogramSize];
	for (int v = 0; v < HistogramSize; v++) {
		int mapped = 0;
		if (lowest > 0) {
			mapped = lowest + (v - lowest) * (255 - lowest) / (highest - lowest);
		} else {
			mapped = v * 255 / highest;
		}
		map[v] = static_cast<unsigned char>(std::min(std::max(mapped, 0), 255));
	}
	for (int y = 0; y < h; y++) {
		const unsigned char* in = reader->GetLine(y);
		unsigned char* out = reinterpret_cast<unsigned char*>(writer->GetLine(y));
		for (int x = 0; x < w; x++) {
			out[x] = map[in[x]];
		}
		writer->ReleaseLine(y);
		reader->ReleaseLine(y);
	}
	return result;
}

void CRecLineBinarizer::CalculateObjectsMeanGradient(const IImage* gradient, CEdgeObjectsCollection& objects) const
{
	// Sums in 64 bits: a long stroke of strong edges passes 32 bits.
	std::unordered_map<CEdgeObject*, ZObj::int64> sums;
	const CPtr<IGrayImageReader> reader = gradient->GetImageReader<IGrayImageReader>();
	int current = -1;
	const unsigned char* row = nullptr;
	forEachRun(objects, [&](int y, const CEdgeRunRecord& run) {
		if (y != current) {
			if (row != nullptr) {
				reader->ReleaseLine(current);
			}
			row = reader->GetLine(y);
			current = y;
		}
		ZObj::int64 sum = 0;
		for (int x = run.Start; x < run.End; x++) {
			sum += row[x];
		}
		sums[run.Object] += sum;
	});
	if (row != nullptr) {
		reader->ReleaseLine(current);
	}
	for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		const ZObj::int64 sum = sums[object];
		object->ValueSum = static_cast<ZObj::int32>(std::min<ZObj::int64>(sum, 0x7FFFFFFF));
		object->MeanValue = object->Area > 0 ? static_cast<ZObj::int32>(sum / object->Area) : 0;
	}
}

void CRecLineBinarizer::CountObjectPixelsInArea(CEdgeObjectsCollection& objects) const
{
	if (isAreaZero()) {
		for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
			object->AddCoreArea(object->Area);
		}
		return;
	}
	forEachRun(objects, [this](int y, const CEdgeRunRecord& run) {
		if (y < area.top || y >= area.bottom) {
			return;
		}
		const int overlap = std::min<int>(run.End, area.right) - std::max<int>(run.Start, area.left);
		if (overlap > 0) {
			run.Object->AddCoreArea(overlap);
		}
	});
}

bool CRecLineBinarizer::CheckBlocks(const CEdgeObjectsCollection& objects) const
{
	const std::size_t blocks = static_cast<std::size_t>(blockCount);
	// Mid-size objects that the classifier found doubtful over many blocks mean a textured background.
	if (uniformBackground) {
		std::vector<int> midSize(blocks, 0);
		forEachObject(objects, [&](const CEdgeObject& object) {
			if (object.ContrastPenalty >= 16 && !object.Separator && 3 * object.Width() < workWidth) {
				for (int b = blockOf(object.Rect.left); b < blockOf(object.Rect.right - 1); b++) {
					midSize[static_cast<std::size_t>(b)]++;
				}
			}
		});
		const int m = static_cast<int>(std::count_if(midSize.begin(), midSize.end(), [](int n) { return n > 0; }));
		if (blockCount < 3 * m) {
			return false;
		}
	}
	// Blocks covered by non-text objects.
	int top = area.top;
	int bottom = area.bottom;
	if (area.left == 0 && area.top == 0 && area.right == 0) {
		top = 0;
		bottom = area.bottom != 0 ? area.bottom : workHeight;
	}
	std::vector<ZObj::int64> covered(blocks, 0);
	forEachRun(objects, [&](int, const CEdgeRunRecord& run) {
		if (run.Object->Class == EOC_Accepted) {
			return;
		}
		for (int x = run.Start; x < run.End; x++) {
			covered[static_cast<std::size_t>(blockOf(x))]++;
		}
	});
	int full = 0;
	for (int b = 0; b < blockCount; b++) {
		const int columns = std::min(BlockWidth, workWidth - b * BlockWidth);
		const ZObj::int64 pixels = static_cast<ZObj::int64>(columns) * (bottom - top);
		full += 9 * pixels < 10 * covered[static_cast<std::size_t>(b)] ? 1 : 0;
	}
	return blockCount >= 2 * full;
}

void CRecLineBinarizer::fillBlockHistograms(const IImage* histogramImage, const CEdgeObjectsCollection& objects,
											bool secondPass, std::vector<int>& histograms) const
{
	histograms.assign(static_cast<std::size_t>(std::max(blockCount, 8)) * HistogramSize, 0);
	const CPtr<IGrayImageReader> reader = histogramImage->GetImageReader<IGrayImageReader>();
	const int rows = std::min(objects.RowCount(), workHeight);
	const auto add = [&histograms](int fromBlock, int toBlock, const unsigned char* row, int from, int to) {
		for (int b = fromBlock; b <= toBlock; b++) {
			int* histogram = &histograms[static_cast<std::size_t>(b) * HistogramSize];
			for (int x = from; x < to; x++) {
				histogram[row[x]]++;
			}
		}
	};
	const ZObj::CArray<CEdgeRunRecord>& runs = objects.Runs();
	if (!secondPass) {
		for (int y = 0; y < rows; y++) {
			const unsigned char* row = reader->GetLine(y);
			for (const CEdgeRunRecord* run = &runs[objects.RowIndex()[y]]; !run->IsTerminator(); run++) {
				if (run->Object->Class == EOC_Accepted) {
					add(blockOf(run->Object->Rect.left), blockOf(run->Object->Rect.right - 1), row, run->Start,
						run->End);
				}
			}
			reader->ReleaseLine(y);
		}
		return;
	}
	// The text runs of three rows, widened by one column, merged into covered segments.
	std::vector<int> cover(static_cast<std::size_t>(workWidth) + 1, 0);
	for (int y = 0; y < rows; y++) {
		bool any = false;
		for (int r = std::max(0, y - 1); r <= std::min(rows - 1, y + 1); r++) {
			for (const CEdgeRunRecord* run = &runs[objects.RowIndex()[r]]; !run->IsTerminator(); run++) {
				if (run->Object->Class == EOC_Accepted) {
					cover[static_cast<std::size_t>(std::max(0, run->Start - 1))]++;
					cover[static_cast<std::size_t>(std::min(workWidth, run->End + 1))]--;
					any = true;
				}
			}
		}
		if (!any) {
			continue;
		}
		const unsigned char* row = reader->GetLine(y);
		int depth = 0;
		int start = -1;
		for (int x = 0; x <= workWidth; x++) {
			depth += cover[static_cast<std::size_t>(x)];
			cover[static_cast<std::size_t>(x)] = 0;
			if (depth > 0 && start < 0) {
				start = x;
			} else if (depth <= 0 && start >= 0) {
				add(blockOf(start), blockOf(x - 1), row, start, x);
				start = -1;
			}
		}
		reader->ReleaseLine(y);
	}
}

bool CRecLineBinarizer::IsUsableHistogram(const int* histogram)
{
	ZObj::int64 total = 0;
	int nonEmpty = 0;
	for (int k = 0; k < HistogramSize; k++) {
		total += histogram[k];
		nonEmpty += histogram[k] > 0 ? 1 : 0;
	}
	return nonEmpty >= 2 && total >= UsablePixels;
}

bool CRecLineBinarizer::IsPeakedHistogram(const int* histogram)
{
	ZObj::int64 total = 0;
	int nonEmpty = 0;
	int tallest = 0;
	for (int k = 0; k < HistogramSize; k++) {
		total += histogram[k];
		nonEmpty += histogram[k] > 0 ? 1 : 0;
		tallest = std::max(tallest, histogram[k]);
	}
	// One level holding a third of the pixels.
	if (total < 3 * static_cast<ZObj::int64>(tallest)) {
		return true;
	}
	const std::vector<CCluster> clusters = clustersOf(histogram);
	if (clusters.size() < 2) {
		return false;
	}
	// Two well-separated clusters, one of them weighty.
	const CCluster* previous = &clusters[0];
	for (std::size_t i = 1; i < clusters.size(); i++) {
		const CCluster& cluster = clusters[i];
		if (cluster.Start - previous->End >= ClusterGap && (total < 10 * previous->Sum || total < 10 * cluster.Sum)) {
			return true;
		}
		previous = &cluster;
	}
	// Two narrow clusters of a third each.
	if (nonEmpty < ManyLevels) {
		const auto heavy = std::count_if(clusters.begin(), clusters.end(), [total](const CCluster& c) {
			return total < 3 * c.Sum && c.End - c.Start <= NarrowCluster;
		});
		return heavy >= 2;
	}
	return false;
}

void CRecLineBinarizer::ThresholdsFromRange(const int* histogram, int thresholds[3])
{
	int low = 0;
	while (low < HistogramSize - 1 && histogram[low] == 0) {
		low++;
	}
	int high = HistogramSize - 1;
	while (high > 0 && histogram[high] == 0) {
		high--;
	}
	thresholds[0] = low + (high - low) / 3;
	thresholds[1] = (low + high) / 2;
	thresholds[2] = low + 2 * (high - low) / 3;
}

void CRecLineBinarizer::ThresholdsFromPercentiles(const int* histogram, const int percentages[3], int thresholds[3])
{
	ZObj::int64 total = 0;
	int low = -1;
	int high = 0;
	for (int k = 0; k < HistogramSize; k++) {
		total += histogram[k];
		if (histogram[k] > 0) {
			low = low < 0 ? k : low;
			high = k;
		}
	}
	low = std::max(low, 0);
	const auto target = [total](int percentage) {
		// Fifths where the percentage is one, as the brightness set asks.
		return percentage % 20 == 0 ? total * (percentage / 20) / 5 : total * percentage / 100;
	};
	thresholds[0] = levelOfTarget(histogram, target(percentages[0]), low, high);
	thresholds[1] = levelOfTarget(histogram, target(percentages[1]), low, high);
	int third = levelOfTarget(histogram, target(percentages[2]), low, high);
	const int valleyEnd = total < 2 ? low + 1 : levelOfTarget(histogram, total * 4 / 5, low, high);
	// The emptiest populated level between the third target and the 80 % level.
	int fewest = 0;
	for (int k = std::max(third, 0); k < std::min(valleyEnd, HistogramSize); k++) {
		if (histogram[k] > 0 && (fewest == 0 || histogram[k] < fewest)) {
			fewest = histogram[k];
			third = k;
		}
	}
	thresholds[2] = third;
}

void CRecLineBinarizer::FillThresholdGaps(CThresholds& values)
{
	const int n = static_cast<int>(values.size());
	int previous = -1;
	for (int x = 0; x < n; x++) {
		if (values[static_cast<std::size_t>(x)] == 0) {
			continue;
		}
		const int value = values[static_cast<std::size_t>(x)];
		if (previous < 0) {
			std::fill(values.begin(), values.begin() + x, static_cast<unsigned char>(value));
		} else if (x - previous > 1) {
			const int b = previous + 1;
			const int start = values[static_cast<std::size_t>(previous)];
			const ZObj::int64 step = (static_cast<ZObj::int64>(value - start) * 32768) / (x - b + 1);
			ZObj::int64 s = static_cast<ZObj::int64>(start) * 32768 + 16384;
			for (int i = b; i < x; i++) {
				s += step;
				values[static_cast<std::size_t>(i)] = static_cast<unsigned char>(s >> 15);
			}
		}
		previous = x;
	}
	if (previous >= 0) {
		std::fill(values.begin() + previous + 1, values.end(), values[static_cast<std::size_t>(previous)]);
	}
}

bool CRecLineBinarizer::CalculateBlockThresholds(const IImage* histogramImage, const CEdgeObjectsCollection& objects,
												 bool secondPass)
{
	std::vector<int> histograms;
	fillBlockHistograms(histogramImage, objects, secondPass, histograms);
	CTriple& triple = secondPass ? second : first;
	int percentages[3] = {32, 43, 52};
	if (params->IsBrightnessAdjustmentMode()) {
		percentages[0] = 40;
		percentages[1] = 60;
		percentages[2] = 80;
	} else if (params->GetAuxFlag1()) {
		percentages[0] = 37;
		percentages[1] = 47;
		percentages[2] = 57;
	}
	int minima[3] = {255, 255, 255};
	for (int b = 0; b < blockCount; b++) {
		const int* histogram = &histograms[static_cast<std::size_t>(b) * HistogramSize];
		if (!IsUsableHistogram(histogram)) {
			continue;
		}
		const int nonEmpty =
			static_cast<int>(std::count_if(histogram, histogram + HistogramSize, [](int n) { return n > 0; }));
		int thresholds[3];
		if (nonEmpty < FewLevels || IsPeakedHistogram(histogram)) {
			ThresholdsFromRange(histogram, thresholds);
		} else {
			ThresholdsFromPercentiles(histogram, percentages, thresholds);
		}
		const int from = b * BlockWidth;
		const int to = std::min(from + BlockWidth, workWidth);
		for (int k = 0; k < 3; k++) {
			const int t = std::min(std::max(thresholds[k], 0), 255);
			minima[k] = std::min(minima[k], t);
			std::fill(triple.Levels[k].begin() + from, triple.Levels[k].begin() + to, static_cast<unsigned char>(t));
		}
	}
	if (minima[0] == 255 || minima[1] == 255 || minima[2] == 255) {
		return false;
	}
	for (CThresholds& level : triple.Levels) {
		FillThresholdGaps(level);
	}
	if (uniformBackground) {
		LowerThresholdsForBoldBlocks(objects, triple, minima);
	}
	ApplyAreaLimits(triple);
	return true;
}

void CRecLineBinarizer::LowerThresholdsForBoldBlocks(const CEdgeObjectsCollection& objects, CTriple& triple,
													 const int minima[3]) const
{
	const bool whole = isAreaZero();
	const int size = whole ? 20 : (area.bottom - area.top) / 2;
	struct CCounts {
		ZObj::int64 All = 0;
		ZObj::int64 Plain = 0;
		ZObj::int64 Big = 0;
	};
	std::vector<CCounts> counts(static_cast<std::size_t>(blockCount));
	forEachRun(objects, [&](int y, const CEdgeRunRecord& run) {
		if (!whole && (y < area.top || y >= area.bottom)) {
			return;
		}
		const int from = whole ? run.Start : std::max<int>(run.Start, area.left);
		const int to = whole ? run.End : std::min<int>(run.End, area.right);
		const CEdgeObject& object = *run.Object;
		const bool plain = object.Class == EOC_Rejected && (object.NestedCounter == -1 || object.NestedCounter == 1);
		const bool big = (object.Class == EOC_Doubtful || object.Class == EOC_Undecided) &&
						 std::max(object.Width(), object.Height()) > size;
		for (int x = from; x < to; x++) {
			CCounts& block = counts[static_cast<std::size_t>(blockOf(x))];
			block.All++;
			block.Plain += plain ? 1 : 0;
			block.Big += big ? 1 : 0;
		}
	});
	int floors[3];
	for (int k = 0; k < 3; k++) {
		floors[k] = std::max(0, minima[k] - 10);
	}
	for (int b = 0; b < blockCount; b++) {
		const CCounts& block = counts[static_cast<std::size_t>(b)];
		const ZObj::int64 v = block.Big / 4 + block.Plain;
		if (v <= 0) {
			continue;
		}
		ZObj::int64 amount = 30;
		if (2 * v < block.All) {
			amount = 60 * v / block.All;
		}
		if (amount == 0) {
			continue;
		}
		const int from = b * BlockWidth;
		const int to = std::min(from + BlockWidth, workWidth);
		for (int k = 0; k < 3; k++) {
			for (int x = from; x < to; x++) {
				unsigned char& t = triple.Levels[k][static_cast<std::size_t>(x)];
				t = static_cast<unsigned char>(std::max<ZObj::int64>(t - amount, floors[k]));
			}
		}
	}
}

void CRecLineBinarizer::ApplyAreaLimits(CTriple& triple) const
{
	if (isAreaZero()) {
		return;
	}
	for (CThresholds& level : triple.Levels) {
		const int n = static_cast<int>(level.size());
		if (area.left > 3) {
			std::fill(level.begin(), level.begin() + std::min(area.left - 3, n), 1);
		}
		const int from = std::max(0, std::min(area.right + 3, n));
		std::fill(level.begin() + from, level.end(), 1);
	}
}

void CRecLineBinarizer::ExpandToSourceWidth(CThresholds& values, int scale, int sourceWidth)
{
	const int length = static_cast<int>(values.size());
	if (length == sourceWidth || length == 0) {
		return;
	}
	CThresholds expanded(static_cast<std::size_t>(sourceWidth), values.back());
	for (int i = 0; i < length; i++) {
		const int from = std::min(scale * i, sourceWidth);
		const int to = std::min(scale * (i + 1), sourceWidth);
		std::fill(expanded.begin() + from, expanded.begin() + to, values[static_cast<std::size_t>(i)]);
	}
	values.swap(expanded);
}

CPtr<IImage> CRecLineBinarizer::RenderByThresholds(const CThresholds& thresholds) const
{
	const CPtr<IImage> result = MemoryRLEImage(image->GetImageInfo());
	const CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	std::vector<unsigned char> flags(static_cast<std::size_t>(sourceWidth));
	for (int y = 0; y < sourceHeight; y++) {
		insideFlags(reader->GetLine(y), thresholds.data(), sourceWidth, flags.data());
		reader->ReleaseLine(y);
		CRleStroke* line = writer->GetLineBuffer(y, RleLineCapacity(sourceWidth));
		writer->CommitLine(y, emitRuns(flags.data(), sourceWidth, line));
		writer->ReleaseLine(y);
	}
	return result;
}

namespace {

// The inside flags of three consecutive rows, computed once per row as the rendering moves down: a row is
// rendered with the rows above and below it.
class CFlagRows {
public:
	CFlagRows(int width, int height) : width(static_cast<std::size_t>(width)), height(height), ready(-1)
	{
		rows.resize(3 * this->width);
	}
	// Makes rows up to `last` available; `compute` (row, flags) fills one row.
	template <class TCompute> void Advance(int last, TCompute compute)
	{
		for (last = std::min(last, height - 1); ready < last;) {
			ready++;
			compute(ready, Row(ready));
		}
	}
	unsigned char* Row(int y) { return &rows[static_cast<std::size_t>(y % 3) * width]; }

private:
	std::size_t width;
	int height;
	int ready;
	std::vector<unsigned char> rows;
};

} // namespace

CPtr<IImage> CRecLineBinarizer::RenderWithCleanup(const CThresholds& thresholds) const
{
	const CPtr<IImage> result = MemoryRLEImage(image->GetImageInfo());
	const CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	CFlagRows flags(sourceWidth, sourceHeight);
	const auto compute = [&](int y, unsigned char* row) {
		insideFlags(reader->GetLine(y), thresholds.data(), sourceWidth, row);
		reader->ReleaseLine(y);
	};
	for (int y = 0; y < sourceHeight; y++) {
		flags.Advance(y + 1, compute);
		const unsigned char* row = flags.Row(y);
		// The first row uses row 1 on both sides, the last row the row before it.
		const int ya = y == 0 ? std::min(1, sourceHeight - 1) : y - 1;
		const int yb = y == sourceHeight - 1 ? std::max(0, sourceHeight - 2) : y + 1;
		const unsigned char* above = flags.Row(ya);
		const unsigned char* below = flags.Row(yb);
		CRleStroke* line = writer->GetLineBuffer(y, RleLineCapacity(sourceWidth));
		CRleStroke* out = line;
		int x = 0;
		while (x < sourceWidth) {
			if (row[x] == 0) {
				x++;
				continue;
			}
			const int start = x;
			while (x < sourceWidth && row[x] != 0) {
				x++;
			}
			// A one-pixel gap closed from both sides joins the previous run.
			if (out != line && start - out[-1].End == 1 && above[start - 1] != 0 && below[start - 1] != 0) {
				out[-1].End = static_cast<ZObj::int16>(x);
				continue;
			}
			// A one-pixel run alone between its neighbours is noise.
			if (x - start == 1 && above[start] == 0 && below[start] == 0) {
				continue;
			}
			*out++ = MakeRleStroke(start, x);
		}
		*out++ = RleTerminator();
		writer->CommitLine(y, out);
		writer->ReleaseLine(y);
	}
	return result;
}

CPtr<IImage> CRecLineBinarizer::RenderWithMask(const IImage* mask, const CThresholds& base, const CThresholds& raise)
{
	const CPtr<IImage> result = MemoryRLEImage(image->GetImageInfo());
	const CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	const CPtr<IRLEImageReader> maskReader = mask->GetImageReader<IRLEImageReader>();
	const int maskHeight = mask->GetImageInfo()->GetHeight();
	const int maskWidth = mask->GetImageInfo()->GetWidth();
	// Inside flags of every row with that row's own thresholds: the base outside the mask, the larger of
	// both inside it.
	const auto compute = [&](int y, unsigned char* flags) {
		std::copy(base.begin(), base.begin() + sourceWidth, rowThresholds.begin());
		if (y < maskHeight) {
			for (const CRleStroke* run = maskReader->GetLine(y); !IsRleTerminator(*run); run++) {
				const int to = std::min<int>({run->End, sourceWidth, maskWidth});
				for (int x = std::max<int>(run->Start, 0); x < to; x++) {
					rowThresholds[static_cast<std::size_t>(x)] =
						std::max(base[static_cast<std::size_t>(x)], raise[static_cast<std::size_t>(x)]);
				}
			}
			maskReader->ReleaseLine(y);
		}
		insideFlags(reader->GetLine(y), rowThresholds.data(), sourceWidth, flags);
		reader->ReleaseLine(y);
	};
	CFlagRows flags(sourceWidth, sourceHeight);
	// A flag whose neighbours all disagree with it is flipped; the inner rows keep theirs under the edge
	// classifier's flag.
	const bool cleanInner = !params->GetEdgeClassifierFlag();
	std::vector<unsigned char> cleaned(static_cast<std::size_t>(sourceWidth));
	for (int y = 0; y < sourceHeight; y++) {
		flags.Advance(y + 1, compute);
		const unsigned char* row = flags.Row(y);
		std::copy(row, row + sourceWidth, cleaned.begin());
		if (y == 0 || y == sourceHeight - 1 || cleanInner) {
			// The first row looks at the row below it only, the last at the row above it only.
			const unsigned char* above = y == 0 ? nullptr : flags.Row(y - 1);
			const unsigned char* below = y == sourceHeight - 1 ? nullptr : flags.Row(y + 1);
			for (int x = 0; x < sourceWidth; x++) {
				const unsigned char v = row[x];
				int neighbours = 0;
				int opposite = 0;
				const auto look = [&](unsigned char n) {
					neighbours++;
					opposite += n != v ? 1 : 0;
				};
				if (x > 0) {
					look(row[x - 1]);
				}
				if (x + 1 < sourceWidth) {
					look(row[x + 1]);
				}
				if (above != nullptr) {
					look(above[x]);
				}
				if (below != nullptr) {
					look(below[x]);
				}
				if (neighbours > 0 && opposite == neighbours) {
					cleaned[static_cast<std::size_t>(x)] = v != 0 ? 0 : 1;
				}
			}
		}
		CRleStroke* line = writer->GetLineBuffer(y, RleLineCapacity(sourceWidth));
		writer->CommitLine(y, emitRuns(cleaned.data(), sourceWidth, line));
		writer->ReleaseLine(y);
	}
	return result;
}

bool CRecLineBinarizer::IsThinStrokeNoise(const IImage* bitonal)
{
	if (bitonal->GetColorType() != CT_BW) {
		fail(L"the thin-stroke test needs a bitonal line", 477);
	}
	const int height = bitonal->GetImageInfo()->GetHeight();
	if (height < MinimumNoiseTestHeight) {
		return false;
	}
	const int limit = height / 4;
	std::vector<ZObj::int64> lengths(static_cast<std::size_t>(std::max(limit, 1)), 0);
	ZObj::int64 shortRuns = 0;
	const CPtr<IRLEImageReader> reader = bitonal->GetImageReader<IRLEImageReader>();
	for (int y = 0; y < height; y++) {
		for (const CRleStroke* run = reader->GetLine(y); !IsRleTerminator(*run); run++) {
			const int length = run->End - run->Start;
			if (length < limit) {
				lengths[static_cast<std::size_t>(length)]++;
				shortRuns++;
			}
		}
		reader->ReleaseLine(y);
	}
	ZObj::int64 count = 0;
	ZObj::int64 weighted = 0;
	for (int length = 1; length < limit; length++) {
		count += lengths[static_cast<std::size_t>(length)];
		weighted += length * lengths[static_cast<std::size_t>(length)];
		if (count >= shortRuns / 2) {
			break;
		}
	}
	return static_cast<double>(count) * height > ThinStrokeRatio * static_cast<double>(weighted);
}

} // namespace Image
