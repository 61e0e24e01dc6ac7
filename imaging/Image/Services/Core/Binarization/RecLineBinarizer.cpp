#include "RecLineBinarizer.h"

#include "MainBinarizer.h"
#include "RecLineBinarizerTools.h"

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

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;
using namespace RecLine;

std::atomic<int> CRecLineBinarizer::instanceCounter{0};

namespace {

// Lines above this resolution are analysed at half, a quarter, ... of it.
const int ReductionResolution = 401;
const int ReducedResolutionLimit = 801;
// The area of interest is widened by this many rows up and down.
const int AreaMargin = 10;
// Lines whose strongest common gradient is this weak or weaker hold no text.
const int WeakGradient = 5;
// A level counts in the contrast range when at least this many pixels have it.
const int SignificantCount = 10;
// The blank result's threshold; the tiny line's.
const unsigned char BlankThreshold = 254;
const unsigned char TinyThreshold = 128;
const int TinyBinarizationThreshold = 127;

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

CRecLineBinarizer::CRecLineBinarizer(const IImage* line, const IBinarizationParams* binarizationParams,
									 const ZObj::CUnicodeString& folder)
{
	if (line == nullptr) {
		Fail(L"no line image to rebinarize", __LINE__);
	}
	if (binarizationParams == nullptr) {
		Fail(L"no binarization parameters", __LINE__);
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
		Fail(L"colour type the rebinarizer does not know", 185);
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
	ForEachObject(objects,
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
				Fail(L"threshold arrays of unequal length", 405);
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

} // namespace Image
