#include "MainBinarizer.h"

#include <Image/Libraries/Algorithms/GradientCalculator.h>
#include <Image/Libraries/Algorithms/ImageBrightnessAdjuster.h>
#include <Image/Services/Core/Filters/TextureSmoothFilter.h>
#include <Image/Services/Core/src/ImageRegistry.h>
#include <Image/Services/Transforms/src/TransformTools.h>
#include <Image/TransformParams.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;
using ZObj::CSize;

std::atomic<int> CMainBinarizer::runCounter{0};

namespace {

const char* const Source = "Image/Services/Core/src/MainBinarizer";
// Pages at this resolution or above are analysed at half, a quarter, ... of it.
const int ReductionResolution = 511;
// A magnitude counts in the histogram range when more than one pixel in this many has it.
const int RangePopulation = 87500;
// Below this highest magnitude the whole-page histogram is looked at too.
const int WeakGradient = 15;
const double RangeRatioLimit = 5.0;
const int ThresholdRaise = 10;
// Objects of this area or less are specks; a cell holding more than this many is speckled.
const int SpeckArea = 20;
const int SpecksPerCell = 9;
// Fragments this close below (or right of) an object join it.
const int FragmentReach = 32;
// Window of the level sweeps around text and doubtful objects, and around text for the background samples.
const int LevelWindow = 8;
const int SampleWindow = 1;
const int IsolationReach = 32;
const int IsolatedSide = 32;
const int FewGrayLevels = 16;
const int NoLevel = 255;
const int GradientStep = 10;

void fail(const wchar_t* message, int line)
{
	ZObj::GenerateInternalError(0, message, L"", Source, line, 0);
}

bool isTopLevel(const CEdgeObject* object)
{
	return object->MergedInto == nullptr;
}

// Coverage and summed mean levels change at the ends of the widened runs; the changes are kept per column,
// so a row is swept in one pass over its width without sorting.
struct CSweepScratch {
	std::vector<int> Count;
	std::vector<ZObj::int64> Sum;
};

// Sweeps the runs of objects selected by `select` of the rows within `window` of row y, each widened by the
// window, and calls `segment` (from, to, count, sum of means) for each piece of the row [0, width).
template <class TSelect, class TSegment>
void sweepRow(const CEdgeObjectsCollection& objects, int y, int width, int window, TSelect select, TSegment segment,
			  CSweepScratch& scratch)
{
	// The walk below leaves every entry at zero again, so the arrays are cleared only when they grow.
	if (scratch.Count.size() < static_cast<std::size_t>(width) + 1) {
		scratch.Count.assign(static_cast<std::size_t>(width) + 1, 0);
		scratch.Sum.assign(static_cast<std::size_t>(width) + 1, 0);
	}
	const int rows = objects.RowCount();
	bool any = false;
	for (int r = std::max(0, y - window); r <= std::min(rows - 1, y + window); r++) {
		for (const CEdgeRunRecord* run = &objects.Runs()[objects.RowIndex()[r]]; !run->IsTerminator(); run++) {
			if (!select(run->Object)) {
				continue;
			}
			const ZObj::int64 mean = run->Object->MeanBrightness < 0 ? 0 : run->Object->MeanBrightness;
			const std::size_t from = static_cast<std::size_t>(std::max(0, run->Start - window));
			const std::size_t to = static_cast<std::size_t>(std::min(width, run->End + window));
			scratch.Count[from]++;
			scratch.Sum[from] += mean;
			scratch.Count[to]--;
			scratch.Sum[to] -= mean;
			any = true;
		}
	}
	if (!any) {
		segment(0, width, 0, 0);
		return;
	}
	int count = 0;
	ZObj::int64 sum = 0;
	int from = 0;
	for (int x = 0; x < width; x++) {
		const std::size_t k = static_cast<std::size_t>(x);
		if (scratch.Count[k] == 0 && scratch.Sum[k] == 0) {
			continue;
		}
		if (x > from) {
			segment(from, x, count, sum);
			from = x;
		}
		count += scratch.Count[k];
		sum += scratch.Sum[k];
		scratch.Count[k] = 0;
		scratch.Sum[k] = 0;
	}
	scratch.Count[static_cast<std::size_t>(width)] = 0;
	scratch.Sum[static_cast<std::size_t>(width)] = 0;
	segment(from, width, count, sum);
}

// Linear ramp over the holes [p, q) between levels b and e, in Q15.
void interpolate(unsigned char* values, int p, int q, int b, int e, int stride)
{
	const int n = q - p;
	const ZObj::int64 step = (static_cast<ZObj::int64>(e - b) * 32768) / (n + 1);
	for (int i = 0; i < n; i++) {
		values[static_cast<std::ptrdiff_t>(p + i) * stride] =
			static_cast<unsigned char>((static_cast<ZObj::int64>(b) * 32768 + step * (i + 1) + 16384) >> 15);
	}
}

CPtr<IImage> fastBinarization(const IImage* image)
{
	return TransformImageByName("Image.FastBinarizer", image, nullptr, nullptr);
}

CPtr<IImage> invertGray(const IImage* image)
{
	const CPtr<IInversionParams> params = ZObj::CreateObject<IInversionParams>("Image.InversionParams");
	return TransformImageByName("Image.InversionTransformer", image, params, nullptr);
}

} // namespace

CPtr<IImage> ConvertImageToGray(const IImage* image, ICompoundCoordinatesConverter* converters)
{
	const CPtr<IColorityConversionParams> params =
		ZObj::CreateObject<IColorityConversionParams>("Image.ColorityConversionParams");
	params->SetInverted(true);
	return TransformImageByName("Image.ColorityConversionToGrayTransformer", image, params, converters);
}

CPtr<IImage> CMainBinarizer::Transform(const IImage* image, const ZObj::IObject* params,
									   ICompoundCoordinatesConverter* converters) const
{
	if (image == nullptr) {
		fail(L"no image to binarize", 174);
	}
	if (params == nullptr) {
		fail(L"no binarization parameters", 175);
	}
	AppendOwnConverter(*this, image, params, converters);
	if (image->GetColorType() == CT_BW) {
		return CPtr<IImage>(const_cast<IImage*>(image));
	}
	const IBinarizationParams* binarization = dynamic_cast<const IBinarizationParams*>(params);
	if (binarization == nullptr) {
		ZObj::GenerateInternalError(0, L"parameters are not binarization parameters", L"", Source, __LINE__, 0);
	}
	CRun run(image, binarization);
	return run.Binarize();
}

CPtr<ICoordinatesConverter> CMainBinarizer::CreateCoordinatesConverter(const CSize& sourceSize,
																	   const ZObj::IObject*) const
{
	return CreateConvertersCreator()->CreateIdenticalConverter(sourceSize);
}

bool CMainBinarizer::GetResultSize(const CSize& sourceSize, const ZObj::IObject*, CSize& resultSize) const
{
	resultSize = sourceSize;
	return true;
}

CMainBinarizer::CRun::CRun(const IImage* image, const IBinarizationParams* binarizationParams)
	: source(const_cast<IImage*>(image)), params(binarizationParams)
{
	prepare();
}

void CMainBinarizer::CRun::prepare()
{
	const CPtr<IImageInfo> info = source->GetImageInfo();
	sourceWidth = info->GetWidth();
	sourceHeight = info->GetHeight();
	int resolution = params->GetResolution();
	if (resolution == -1) {
		if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
			ZObj::GenerateInternalError(0, L"horizontal and vertical resolutions differ", L"", "Image/ImageInfo.h", 33,
										0);
		}
		resolution = info->GetHorizontalResolution();
	}
	while (resolution >= ReductionResolution) {
		resolution >>= 1;
		scaleFactor *= 2;
		isReduced = true;
	}
	workingWidth = sourceWidth;
	workingHeight = sourceHeight;
	if (isReduced) {
		const CPtr<IStretchParams> stretch = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
		stretch->SetScale(1.0 / scaleFactor);
		const CPtr<IImageTransformer> transformer = ZObj::CreateObject<IImageTransformer>("Image.StretchTransformer");
		CSize size;
		transformer->GetResultSize(CSize(sourceWidth, sourceHeight), stretch, size);
		workingWidth = size.cx;
		workingHeight = size.cy;
	}
	tilesX = (workingWidth + TileSide - 1) / TileSide;
	tilesY = (workingHeight + TileSide - 1) / TileSide;
	levelTables.assign(static_cast<std::size_t>(tilesX) * tilesY, CLevelMapPair());
	for (CLevelMapPair& table : levelTables) {
		Clear(table.First);
		Clear(table.Second);
	}
	if (isReduced) {
		levelWidth = (sourceWidth + 2 * scaleFactor - 1) / (2 * scaleFactor);
		levelHeight = (sourceHeight + 2 * scaleFactor - 1) / (2 * scaleFactor);
	} else {
		levelWidth = (workingWidth + 1) / 2;
		levelHeight = (workingHeight + 1) / 2;
	}
	markedRows.assign(static_cast<std::size_t>(std::max(workingHeight, 0)), 0);
	rowBuffer.assign(static_cast<std::size_t>(std::max(sourceWidth, workingWidth)), 0);
	// The counter is shared by every binarizer of the process.
	const int run = runCounter.fetch_add(1);
	const ZObj::CUnicodeString directory = GetBinarizationDirectory();
	if (!directory.IsEmpty()) {
		debugPrefix = directory;
		debugPrefix += L'/';
		debugPrefix += ZObj::CUnicodeString::Format(L"%d", run);
	}
}

CPtr<IImage> CMainBinarizer::CRun::toWorkingSize(const CPtr<IImage>& image) const
{
	if (!isReduced) {
		return image;
	}
	const CPtr<IStretchParams> stretch = ZObj::CreateObject<IStretchParams>("Image.StretchParams");
	stretch->SetScale(1.0 / scaleFactor);
	return TransformImageByName("Image.StretchTransformer", image, stretch, nullptr);
}

CPtr<IImage> CMainBinarizer::CRun::Binarize()
{
	if (workingWidth <= 2 || workingHeight <= 2) {
		return ConvertImageToBitonal(source, 127);
	}
	// Lightness: paper high, ink low.
	CPtr<IImage> lightness;
	switch (source->GetColorType()) {
	case CT_Gray:
		lightness = invertGray(source);
		break;
	case CT_RGB:
		lightness = ConvertImageToGray(source, nullptr);
		break;
	default:
		fail(L"colour type the binarizer does not know", 212);
	}
	bool smoothed = false;
	CPtr<IImage> analysis = lightness;
	if (params->IsBrightnessAdjustmentMode()) {
		analysis = CImageBrightnessAdjuster(lightness).Adjust();
	} else if (params->IsTextureSmoothingAllowed()) {
		analysis = CTextureSmoothFilter(lightness).Smooth(false);
		smoothed = true;
	}
	fullAnalysisImage = analysis;
	fullGrayImage = lightness;
	analysisImage = toWorkingSize(analysis);
	grayImage = analysisImage;

	FindEdgeObjects(analysisImage);
	CollectEdgeStatistics();
	MergeFragments();
	if (!hasTextObject()) {
		return fastBinarization(source);
	}

	useUnsmoothedForMarked = false;
	if (smoothed) {
		for (int y = 0; y < workingHeight; y++) {
			for (const CEdgeRunRecord* run = rowRuns(y); !run->IsTerminator(); run++) {
				if (run->Object->Class == EOC_Accepted && run->Object->Marked) {
					markedRows[static_cast<std::size_t>(y)] = 1;
					useUnsmoothedForMarked = true;
					break;
				}
			}
		}
		if (useUnsmoothedForMarked) {
			grayImage = toWorkingSize(lightness);
		}
	}

	MeasureObjectLevels();
	for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		if (isTopLevel(object) && object->ContrastBalance == 1) {
			object->BrightnessSum = 0;
		}
	}
	MeasureStrokeLevels();
	if (params->IsBrightnessAdjustmentMode()) {
		MarkIsolatedSmallObjects();
	}
	BuildLevelImage();
	SpreadLevelTables();
	if (std::all_of(levelTables.begin(), levelTables.end(),
					[](const CLevelMapPair& table) { return IsEmpty(table.First); })) {
		return fastBinarization(source);
	}
	FillLevelImage(HasFewGrayLevels());
	PropagateLevels();
	PaintStrokeLevels();
	return isReduced ? RenderBitonalReduced() : RenderBitonal();
}

bool CMainBinarizer::CRun::hasTextObject() const
{
	for (const CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		if (isTopLevel(object) && object->Class == EOC_Accepted) {
			return true;
		}
	}
	return false;
}

const CEdgeRunRecord* CMainBinarizer::CRun::rowRuns(int y) const
{
	return &objects.Runs()[objects.RowIndex()[y]];
}

void CMainBinarizer::CRun::extract(const CPtr<IImage>& gradient, int threshold)
{
	gradientThreshold = threshold;
	extractionPasses++;
	// The conversion marks values above its threshold; a magnitude at the threshold is an edge.
	const CPtr<IImage> edges = ConvertImageToBitonal(gradient, threshold - 1);
	objects.Clear();
	CEdgeObjectsExtractor(edges).Extract(params->IsBrightnessAdjustmentMode(), objects);
}

void CMainBinarizer::CRun::FindEdgeObjects(const CPtr<IImage>& workingImage)
{
	const CSize size(workingWidth, workingHeight);
	CPtr<IImage> image = workingImage;
	CPtr<IImage> gradient;
	int threshold = 0;
	bool raise = false;
	for (int pass = 0;; pass++) {
		// Gradient pass: A counts the margins, B the centre of the page.
		int outside[256];
		int inside[256];
		gradient = CalculateGradientImage(image, CRect(), inside, outside, false);
		int low = 0;
		int high = 0;
		GetGradientHistogramRange(inside, size, low, high);
		if (high <= WeakGradient) {
			int combined[256];
			for (int i = 0; i < 256; i++) {
				combined[i] = inside[i] + outside[i];
			}
			int combinedLow = 0;
			int combinedHigh = 0;
			GetGradientHistogramRange(combined, size, combinedLow, combinedHigh);
			if (high <= 0 || static_cast<double>(combinedHigh) / high > RangeRatioLimit) {
				std::copy(combined, combined + 256, inside);
			}
		}
		threshold = CalculateGradientThreshold(gradient, inside, size, params->IsBrightnessAdjustmentMode(),
											   GetIgnoreBigFieldsOnImageDuringBinarization());
		extract(gradient, threshold);
		if (!HasDenseSpeckles()) {
			ClassifyObjects();
			raise = IsCoveredByLargeObjects();
			break;
		}
		if (pass == 1) {
			raise = true;
			break;
		}
		// A speckled page: try again on the smoothed texture.
		image = CTextureSmoothFilter(image).Smooth(false);
		analysisImage = image;
	}
	// Raising loop: thin out speckles and large blobs. The last pass is kept when the threshold runs out.
	bool classified = !raise;
	while (raise && threshold + ThresholdRaise <= 255) {
		threshold += ThresholdRaise;
		extract(gradient, threshold);
		classified = false;
		if (HasDenseSpeckles()) {
			continue;
		}
		ClassifyObjects();
		classified = true;
		raise = IsCoveredByLargeObjects();
	}
	if (!classified) {
		ClassifyObjects();
	}
}

namespace {

// The cells of 64 x 64 over the page less a tenth on each side.
struct CCellGrid {
	int Left, Top, Right, Bottom, Columns, Rows;
	CCellGrid(int width, int height)
	{
		Left = width / 10;
		Top = height / 10;
		Right = width - width / 10;
		Bottom = height - height / 10;
		Columns = Right > Left ? (Right - Left + 63) / 64 : 0;
		Rows = Bottom > Top ? (Bottom - Top + 63) / 64 : 0;
	}
	int Count() const { return Columns * Rows; }
	bool IsMostly(int count) const { return count * 10 >= Count() * 9; }
};

} // namespace

bool CMainBinarizer::CRun::HasDenseSpeckles() const
{
	const CCellGrid grid(workingWidth, workingHeight);
	if (grid.Count() == 0) {
		return true;
	}
	std::vector<int> specks(static_cast<std::size_t>(grid.Count()), 0);
	for (const CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		if (!isTopLevel(object) || object->Area > SpeckArea) {
			continue;
		}
		const int cx = (object->Rect.left + object->Rect.right) / 2;
		const int cy = (object->Rect.top + object->Rect.bottom) / 2;
		if (cx >= grid.Left && cx < grid.Right && cy >= grid.Top && cy < grid.Bottom) {
			specks[static_cast<std::size_t>((cy - grid.Top) / 64 * grid.Columns + (cx - grid.Left) / 64)]++;
		}
	}
	const int dense =
		static_cast<int>(std::count_if(specks.begin(), specks.end(), [](int n) { return n > SpecksPerCell; }));
	return grid.IsMostly(dense);
}

bool CMainBinarizer::CRun::IsCoveredByLargeObjects() const
{
	const CCellGrid grid(workingWidth, workingHeight);
	if (grid.Count() == 0) {
		return true;
	}
	std::vector<unsigned char> marked(static_cast<std::size_t>(grid.Count()), 0);
	for (int y = grid.Top; y < grid.Bottom; y++) {
		for (const CEdgeRunRecord* run = rowRuns(y); !run->IsTerminator(); run++) {
			const CEdgeObject* object = run->Object;
			if (object->Class != EOC_Rejected || object->Area <= SpeckArea || object->Separator) {
				continue;
			}
			const int from = std::max<int>(run->Start, grid.Left);
			const int to = std::min<int>(run->End, grid.Right);
			if (from >= to) {
				continue;
			}
			unsigned char* cells = &marked[static_cast<std::size_t>((y - grid.Top) / 64 * grid.Columns)];
			std::fill(cells + (from - grid.Left) / 64, cells + (to - 1 - grid.Left) / 64 + 1, 1);
		}
	}
	return grid.IsMostly(static_cast<int>(std::count(marked.begin(), marked.end(), 1)));
}

void CMainBinarizer::CRun::ClassifyObjects()
{
	// The classifier is told the connectivity the objects were extracted with.
	CEdgeObjectsClassifier classifier(CSize(workingWidth, workingHeight), params->IsBrightnessAdjustmentMode());
	classifier.Classify(objects, false, params->GetEdgeClassifierFlag());
}

void CMainBinarizer::CRun::CollectEdgeStatistics()
{
	const CPtr<IGrayImageReader> reader = analysisImage->GetImageReader<IGrayImageReader>();
	for (int y = 0; y < workingHeight; y++) {
		const CEdgeRunRecord* first = rowRuns(y);
		bool any = false;
		for (const CEdgeRunRecord* run = first; !run->IsTerminator(); run++) {
			any = any || run->Object->Separator;
		}
		if (!any) {
			continue;
		}
		const int ya = std::max(y - 1, 0);
		const int yb = std::min(y + 1, workingHeight - 1);
		const unsigned char* u = reader->GetLine(ya);
		const unsigned char* m = reader->GetLine(y);
		const unsigned char* d = reader->GetLine(yb);
		for (const CEdgeRunRecord* run = first; !run->IsTerminator(); run++) {
			if (!run->Object->Separator) {
				continue;
			}
			const int x0 = std::max(run->Start - 1, 0);
			const int x1 = std::min(run->End + 1, workingWidth);
			for (int x = std::max(x0, 1); x < std::min(x1, workingWidth - 1); x++) {
				const int gx = u[x - 1] / 4 + m[x - 1] / 2 + d[x - 1] / 4 - u[x + 1] / 4 - m[x + 1] / 2 - d[x + 1] / 4;
				const int gy = u[x - 1] / 4 + u[x] / 2 + u[x + 1] / 4 - d[x - 1] / 4 - d[x] / 2 - d[x + 1] / 4;
				run->Object->AddGradientSample(gx, gy);
			}
		}
		reader->ReleaseLine(yb);
		reader->ReleaseLine(y);
		reader->ReleaseLine(ya);
	}
	for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		if (isTopLevel(object)) {
			object->UpdateBalanceVerdict();
		}
	}
}

void CMainBinarizer::CRun::MergeFragments()
{
	std::vector<CEdgeObject*> horizontal;
	std::vector<CEdgeObject*> vertical;
	for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		if (isTopLevel(object) && object->ContrastBalance == 0 && !object->IsLargeContainer()) {
			(object->Height() >= object->Width() ? vertical : horizontal).push_back(object);
		}
	}
	bool merged = false;
	for (int list = 0; list < 2; list++) {
		std::vector<CEdgeObject*>& candidates = list == 0 ? horizontal : vertical;
		const bool down = list == 0;
		std::stable_sort(candidates.begin(), candidates.end(), [down](const CEdgeObject* a, const CEdgeObject* b) {
			return down ? a->Rect.top < b->Rect.top : a->Rect.left < b->Rect.left;
		});
		for (std::size_t i = 0; i < candidates.size(); i++) {
			CEdgeObject* target = candidates[i];
			if (target == nullptr) {
				continue;
			}
			CRect box = target->Rect;
			(down ? box.bottom : box.right) += FragmentReach;
			for (std::size_t j = i + 1; j < candidates.size(); j++) {
				CEdgeObject* other = candidates[j];
				if (other == nullptr) {
					continue;
				}
				if ((down ? other->Rect.top : other->Rect.left) >= (down ? box.bottom : box.right)) {
					break;
				}
				CRect common;
				if (!common.IntersectRect(box, other->Rect)) {
					continue;
				}
				target->SetBalanceVerdict(1);
				target->Merge(*other);
				for (int k = 0; k < 4; k++) {
					target->GradientCounters[k] += other->GradientCounters[k];
				}
				other->MergedInto = target;
				candidates[j] = nullptr;
				merged = true;
			}
		}
	}
	if (merged) {
		for (CEdgeRunRecord& run : objects.Runs()) {
			while (!run.IsTerminator() && run.Object->MergedInto != nullptr) {
				run.Object = run.Object->MergedInto;
			}
		}
	}
}

const unsigned char* CMainBinarizer::CRun::composeRow(int y, IGrayImageReader* analysis, IGrayImageReader* gray)
{
	const unsigned char* row = analysis->GetLine(y);
	if (!useUnsmoothedForMarked || !markedRows[static_cast<std::size_t>(y)]) {
		return row;
	}
	const unsigned char* plain = gray->GetLine(y);
	std::copy(row, row + workingWidth, rowBuffer.begin());
	for (const CEdgeRunRecord* run = rowRuns(y); !run->IsTerminator(); run++) {
		if (run->Object->Class == EOC_Accepted && run->Object->Marked) {
			std::copy(plain + run->Start, plain + run->End, rowBuffer.begin() + run->Start);
		}
	}
	gray->ReleaseLine(y);
	return rowBuffer.data();
}

void CMainBinarizer::CRun::MeasureObjectLevels()
{
	const CPtr<IGrayImageReader> analysis = analysisImage->GetImageReader<IGrayImageReader>();
	const CPtr<IGrayImageReader> gray = grayImage->GetImageReader<IGrayImageReader>();
	for (int y = 0; y < workingHeight; y++) {
		const unsigned char* row = composeRow(y, analysis, gray);
		for (const CEdgeRunRecord* run = rowRuns(y); !run->IsTerminator(); run++) {
			if (run->Object->Class != EOC_Accepted) {
				continue;
			}
			ZObj::int64 sum = 0;
			for (int x = run->Start; x < run->End; x++) {
				sum += row[x];
			}
			run->Object->BrightnessSum += sum;
		}
		analysis->ReleaseLine(y);
	}
	for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		if (isTopLevel(object) && object->Class == EOC_Accepted) {
			object->ComputeMeanBrightness();
		}
	}
}

void CMainBinarizer::CRun::MeasureStrokeLevels()
{
	const CPtr<IGrayImageReader> reader = analysisImage->GetImageReader<IGrayImageReader>();
	bool any = false;
	for (int y = 0; y < workingHeight; y++) {
		const CEdgeRunRecord* first = rowRuns(y);
		bool here = false;
		for (const CEdgeRunRecord* run = first; !run->IsTerminator(); run++) {
			here = here || run->Object->ContrastBalance == 1;
		}
		if (!here) {
			continue;
		}
		any = true;
		const int ya = std::max(y - 1, 0);
		const int yb = std::min(y + 1, workingHeight - 1);
		const unsigned char* u = reader->GetLine(ya);
		const unsigned char* m = reader->GetLine(y);
		const unsigned char* d = reader->GetLine(yb);
		const auto column = [&](int x) { return u[x] + 2 * m[x] + d[x]; };
		for (const CEdgeRunRecord* run = first; !run->IsTerminator(); run++) {
			if (run->Object->ContrastBalance != 1) {
				continue;
			}
			// Beyond the run the columns repeat its end pixels when the row ends there.
			const int s = run->Start;
			const int e = run->End;
			ZObj::int64 sum = 0;
			for (int x = s; x < e; x++) {
				const int left = x - 1 >= 0 ? column(x - 1) : column(s);
				const int right = x + 1 < workingWidth ? column(x + 1) : column(e - 1);
				sum += static_cast<unsigned char>((left + 2 * column(x) + right) / 16);
			}
			run->Object->BrightnessSum += sum;
		}
		reader->ReleaseLine(yb);
		reader->ReleaseLine(y);
		reader->ReleaseLine(ya);
	}
	if (!any) {
		return;
	}
	for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		if (isTopLevel(object) && object->ContrastBalance == 1) {
			object->ComputeMeanBrightness();
		}
	}
}

void CMainBinarizer::CRun::MarkIsolatedSmallObjects()
{
	std::vector<CEdgeObject*> candidates;
	for (CEdgeObject* object = objects.GetFirstChild(); object != nullptr; object = object->Next()) {
		if (isTopLevel(object) && object->Class == EOC_Rejected && object->Width() <= IsolatedSide &&
			object->Height() <= IsolatedSide) {
			candidates.push_back(object);
		}
	}
	for (CEdgeObject* candidate : candidates) {
		const CRect& r = candidate->Rect;
		const int left = r.left - IsolationReach;
		const int right = r.right + IsolationReach;
		bool saved = false;
		for (int y = std::max(0, r.top - IsolationReach);
			 !saved && y < std::min(workingHeight, r.bottom + IsolationReach); y++) {
			for (const CEdgeRunRecord* run = rowRuns(y); !run->IsTerminator() && run->Start < right; run++) {
				if (run->Object->Class == EOC_Accepted && run->End > left) {
					saved = true;
					break;
				}
			}
		}
		if (!saved) {
			candidate->SetClass(EOC_Doubtful);
		}
	}
}

void CMainBinarizer::CRun::BuildLevelImage()
{
	levelImage.assign(static_cast<std::size_t>(levelWidth) * levelHeight, NoLevel);
	const CPtr<IGrayImageReader> analysis = analysisImage->GetImageReader<IGrayImageReader>();
	const CPtr<IGrayImageReader> gray = grayImage->GetImageReader<IGrayImageReader>();
	CSweepScratch changes;
	const auto isText = [](const CEdgeObject* o) { return o->Class == EOC_Accepted; };
	const auto isDoubtful = [](const CEdgeObject* o) { return o->Class == EOC_Doubtful; };
	int v = 0;
	for (; v < levelHeight && 2 * v < workingHeight; v++) {
		const int y = 2 * v;
		unsigned char* level = &levelImage[static_cast<std::size_t>(v) * levelWidth];
		// Levels of the text around.
		sweepRow(
			objects, y, workingWidth, LevelWindow, isText,
			[&](int from, int to, int count, ZObj::int64 sum) {
				if (count <= 0) {
					return;
				}
				const ZObj::int64 value = ((sum + 2048) >> 12) / count;
				std::fill(level + from / 2, level + levelIndex(to - 1) + 1,
						  static_cast<unsigned char>(std::min<ZObj::int64>(value, NoLevel)));
			},
			changes);
		// Rejected objects and the surroundings of doubtful ones keep no level.
		for (const CEdgeRunRecord* run = rowRuns(y); !run->IsTerminator(); run++) {
			if (run->Object->Class == EOC_Rejected) {
				std::fill(level + run->Start / 2, level + levelIndex(run->End - 1) + 1, 0);
			}
		}
		sweepRow(
			objects, y, workingWidth, LevelWindow, isDoubtful,
			[&](int from, int to, int count, ZObj::int64) {
				if (count > 0) {
					std::fill(level + from / 2, level + levelIndex(to - 1) + 1, 0);
				}
			},
			changes);
		// Background near text teaches its tile how levels follow the gray value.
		const unsigned char* row = composeRow(y, analysis, gray);
		sweepRow(
			objects, y, workingWidth, SampleWindow, isText,
			[&](int from, int to, int count, ZObj::int64) {
				if (count != 0) {
					return;
				}
				for (int x = from; x < to; x++) {
					const int l = level[levelIndex(x)];
					if (l >= 1 && l <= 254) {
						CLevelMapPair& table = levelTables[static_cast<std::size_t>(tileOf(x, y))];
						AddSample(table, row[x], l);
					}
				}
			},
			changes);
		analysis->ReleaseLine(y);
	}
	for (; v < levelHeight; v++) {
		std::fill_n(&levelImage[static_cast<std::size_t>(v) * levelWidth], levelWidth, 0);
	}
}

void CMainBinarizer::CRun::SpreadLevelTables()
{
	for (CLevelMapPair& table : levelTables) {
		Resolve(table);
	}
	if (tilesX < 2) {
		return;
	}
	const std::vector<CLevelMapPair> copies = levelTables;
	for (int ty = 0; ty < tilesY; ty++) {
		for (int tx = 0; tx < tilesX; tx++) {
			CLevelMap& own = levelTables[static_cast<std::size_t>(ty * tilesX + tx)].First;
			if (tx > 0) {
				MergeFrom(own, copies[static_cast<std::size_t>(ty * tilesX + tx - 1)].First);
			}
			if (tx + 1 < tilesX) {
				MergeFrom(own, copies[static_cast<std::size_t>(ty * tilesX + tx + 1)].First);
			}
		}
	}
}

bool CMainBinarizer::CRun::HasFewGrayLevels() const
{
	bool seen[256] = {};
	int distinct = 0;
	const CPtr<IGrayImageReader> reader = grayImage->GetImageReader<IGrayImageReader>();
	for (int y = 0; y < workingHeight && distinct < FewGrayLevels; y++) {
		const unsigned char* row = reader->GetLine(y);
		for (int x = 0; x < workingWidth; x++) {
			if (!seen[row[x]]) {
				seen[row[x]] = true;
				distinct++;
			}
		}
		reader->ReleaseLine(y);
	}
	return distinct < FewGrayLevels;
}

void CMainBinarizer::CRun::FillLevelImage(bool fewLevels)
{
	const CPtr<IGrayImageReader> analysis = analysisImage->GetImageReader<IGrayImageReader>();
	const CPtr<IGrayImageReader> gray = grayImage->GetImageReader<IGrayImageReader>();
	CLevelMap scratch;
	for (int y = 0; y < workingHeight && y / 2 < levelHeight; y += 2) {
		const unsigned char* row = composeRow(y, analysis, gray);
		unsigned char* level = &levelImage[static_cast<std::size_t>(y / 2) * levelWidth];
		const int ty = y / TileSide;
		for (int tx = 0; tx < tilesX; tx++) {
			CLevelMap& stored = levelTables[static_cast<std::size_t>(ty * tilesX + tx)].First;
			if (IsEmpty(stored)) {
				continue;
			}
			// Bins looked up near an empty one are filled in; a copy keeps the stored table as it was.
			if (!fewLevels) {
				scratch = stored;
			}
			CLevelMap& map = fewLevels ? stored : scratch;
			for (int x = tx * TileSide; x < std::min(workingWidth, (tx + 1) * TileSide); x += 2) {
				unsigned char& l = level[levelIndex(x)];
				if (l != NoLevel) {
					continue;
				}
				int value = GetValue(map, row[x]);
				if (value < 0) {
					value = GetNearestValue(map, row[x]);
					SetAround(map, row[x], value);
				}
				l = static_cast<unsigned char>(std::min(std::max(value, 1), 254));
			}
		}
		analysis->ReleaseLine(y);
	}
	// Places that no table reaches are holes for the propagation.
	std::replace(levelImage.begin(), levelImage.end(), static_cast<unsigned char>(NoLevel),
				 static_cast<unsigned char>(0));
}

bool CMainBinarizer::CRun::FillRowHoles(unsigned char* row, int width, int maxGap)
{
	bool complete = true;
	int x = 0;
	bool anyLevel = std::any_of(row, row + width, [](unsigned char v) { return v != 0; });
	if (!anyLevel) {
		return false;
	}
	while (x < width) {
		if (row[x] != 0) {
			x++;
			continue;
		}
		const int p = x;
		while (x < width && row[x] == 0) {
			x++;
		}
		const int q = x;
		if (maxGap >= 0 && q - p > maxGap) {
			complete = false;
			continue;
		}
		if (p == 0) {
			std::fill(row, row + q, row[q]);
		} else if (q == width) {
			std::fill(row + p, row + q, row[p - 1]);
		} else {
			interpolate(row, p, q, row[p - 1], row[q], 1);
		}
	}
	return complete;
}

void CMainBinarizer::CRun::MergeRow(const unsigned char* source, unsigned char* destination, int width, int maxGap)
{
	if (std::all_of(destination, destination + width, [](unsigned char v) { return v == 0; })) {
		std::copy(source, source + width, destination);
		return;
	}
	int x = 0;
	while (x < width) {
		if (destination[x] != 0) {
			x++;
			continue;
		}
		const int p = x;
		while (x < width && destination[x] == 0) {
			x++;
		}
		const int q = x;
		if (q - p > maxGap) {
			std::copy(source + p, source + q, destination + p);
		} else if (p == 0) {
			std::fill(destination, destination + q, destination[q]);
		} else if (q == width) {
			std::fill(destination + p, destination + q, destination[p - 1]);
		} else {
			interpolate(destination, p, q, destination[p - 1], destination[q], 1);
		}
	}
}

void CMainBinarizer::CRun::PropagateLevels()
{
	const int w = levelWidth;
	const int h = levelHeight;
	if (w == 0 || h == 0) {
		return;
	}
	const auto row = [&](int v) { return &levelImage[static_cast<std::size_t>(v) * w]; };
	int start = -1;
	for (int group = 0; group < h && start < 0; group += 16) {
		const int end = std::min(h, group + 16);
		for (int v = group; v < end; v++) {
			if (FillRowHoles(row(v), w, MaxLevelGap)) {
				start = v;
				break;
			}
		}
		if (start >= 0) {
			break;
		}
		// Column by column through the group.
		bool filled = true;
		std::vector<unsigned char> saved(levelImage.begin() + static_cast<std::ptrdiff_t>(group) * w,
										 levelImage.begin() + static_cast<std::ptrdiff_t>(end) * w);
		for (int u = 0; u < w && filled; u++) {
			unsigned char* column = row(group) + u;
			const int n = end - group;
			int first = -1;
			int last = -1;
			for (int i = 0; i < n; i++) {
				if (column[static_cast<std::ptrdiff_t>(i) * w] != 0) {
					last = i;
					first = first < 0 ? i : first;
				}
			}
			if (first < 0) {
				filled = false;
				break;
			}
			for (int i = 0; i < first; i++) {
				column[static_cast<std::ptrdiff_t>(i) * w] = column[static_cast<std::ptrdiff_t>(first) * w];
			}
			for (int i = last + 1; i < n; i++) {
				column[static_cast<std::ptrdiff_t>(i) * w] = column[static_cast<std::ptrdiff_t>(last) * w];
			}
			for (int i = first; i < last;) {
				if (column[static_cast<std::ptrdiff_t>(i + 1) * w] != 0) {
					i++;
					continue;
				}
				int j = i + 1;
				while (column[static_cast<std::ptrdiff_t>(j) * w] == 0) {
					j++;
				}
				interpolate(column, i + 1, j, column[static_cast<std::ptrdiff_t>(i) * w],
							column[static_cast<std::ptrdiff_t>(j) * w], w);
				i = j;
			}
		}
		if (filled) {
			start = group;
		} else {
			// A failed group keeps its row fills but not a partial column fill.
			std::copy(saved.begin(), saved.end(), levelImage.begin() + static_cast<std::ptrdiff_t>(group) * w);
		}
	}
	for (int v = 0; v < h && start < 0; v++) {
		if (FillRowHoles(row(v), w, -1) || std::any_of(row(v), row(v) + w, [](unsigned char l) { return l != 0; })) {
			start = v;
		}
	}
	if (start < 0) {
		return;
	}
	for (int v = start; v >= 1; v--) {
		MergeRow(row(v), row(v - 1), w, MaxLevelGap);
	}
	for (int v = start + 1; v < h; v++) {
		MergeRow(row(v - 1), row(v), w, MaxLevelGap);
	}
}

void CMainBinarizer::CRun::PaintStrokeLevels()
{
	for (int y = 0; y < workingHeight; y++) {
		const int v = y / 2;
		if (v >= levelHeight) {
			break;
		}
		const int neighbour = (y % 2 == 0) ? v - 1 : v + 1;
		for (const CEdgeRunRecord* run = rowRuns(y); !run->IsTerminator(); run++) {
			const CEdgeObject* object = run->Object;
			if (object->ContrastBalance != 1 || object->MeanBrightness < 0) {
				continue;
			}
			const unsigned char value = static_cast<unsigned char>(std::min(RoundFixed12(object->MeanBrightness), 255));
			const int from = levelIndex(std::max(run->Start - 1, 0));
			const int to = levelIndex(std::min(run->End + 1, workingWidth - 1));
			for (const int r : {v, neighbour}) {
				if (r < 0 || r >= levelHeight) {
					continue;
				}
				std::fill(&levelImage[static_cast<std::size_t>(r) * levelWidth + from],
						  &levelImage[static_cast<std::size_t>(r) * levelWidth + to] + 1, value);
			}
		}
	}
}

namespace {

// Writes the ink runs of one row: pixels at or below their level.
template <class TLevel> CRleStroke* emitInkRuns(const unsigned char* row, int width, TLevel levelAt, CRleStroke* out)
{
	int open = -1;
	for (int x = 0; x < width; x++) {
		const bool ink = row[x] <= levelAt(x);
		if (ink && open < 0) {
			open = x;
		} else if (!ink && open >= 0) {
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

} // namespace

CPtr<IImage> CMainBinarizer::CRun::RenderBitonal()
{
	const CPtr<IImage> result = MemoryRLEImage(source->GetImageInfo());
	const CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	const CPtr<IGrayImageReader> analysis = analysisImage->GetImageReader<IGrayImageReader>();
	const CPtr<IGrayImageReader> gray = grayImage->GetImageReader<IGrayImageReader>();
	for (int y = 0; y < workingHeight; y++) {
		const unsigned char* row = composeRow(y, analysis, gray);
		const unsigned char* level = &levelImage[static_cast<std::size_t>(y / 2) * levelWidth];
		CRleStroke* line = writer->GetLineBuffer(y, RleLineCapacity(workingWidth));
		writer->CommitLine(y, emitInkRuns(
								  row, workingWidth, [level, this](int x) { return level[levelIndex(x)]; }, line));
		writer->ReleaseLine(y);
		analysis->ReleaseLine(y);
	}
	return result;
}

CPtr<IImage> CMainBinarizer::CRun::RenderBitonalReduced()
{
	const CPtr<IImage> result = MemoryRLEImage(source->GetImageInfo());
	const CPtr<IRLEImageWriter> writer = result->GetImageWriter<IRLEImageWriter>();
	const CPtr<IGrayImageReader> analysis = fullAnalysisImage->GetImageReader<IGrayImageReader>();
	const CPtr<IGrayImageReader> gray = fullGrayImage->GetImageReader<IGrayImageReader>();
	const int f = scaleFactor;
	for (int y = 0; y < sourceHeight; y++) {
		const unsigned char* row = analysis->GetLine(y);
		const int wy = std::min(y / f, workingHeight - 1);
		if (useUnsmoothedForMarked && markedRows[static_cast<std::size_t>(wy)]) {
			const unsigned char* plain = gray->GetLine(y);
			std::copy(row, row + sourceWidth, rowBuffer.begin());
			for (const CEdgeRunRecord* run = rowRuns(wy); !run->IsTerminator(); run++) {
				if (run->Object->Class == EOC_Accepted && run->Object->Marked) {
					const int from = std::min(run->Start * f, sourceWidth);
					const int to = std::min(run->End * f, sourceWidth);
					std::copy(plain + from, plain + to, rowBuffer.begin() + from);
				}
			}
			gray->ReleaseLine(y);
			row = rowBuffer.data();
		}
		const int v = std::min(y / (2 * f), levelHeight - 1);
		const unsigned char* level = &levelImage[static_cast<std::size_t>(v) * levelWidth];
		CRleStroke* line = writer->GetLineBuffer(y, RleLineCapacity(sourceWidth));
		writer->CommitLine(y,
						   emitInkRuns(
							   row, sourceWidth,
							   [level, f, this](int x) { return level[std::min(x / (2 * f), levelWidth - 1)]; }, line));
		writer->ReleaseLine(y);
		analysis->ReleaseLine(y);
	}
	return result;
}

namespace {

const ZObj::CClassRegistration<CMainBinarizer> registration("Image.MainBinarizer");

} // namespace

} // namespace Image
