#include "SkewAngleFinder.h"

#include <Image/ImageColor.h>
#include <Image/Libraries/Toolset/BWImageHelper.h>
#include <Image/Libraries/Toolset/RobertsFilter.h>
#include <Image/Libraries/Toolset/ZoomOut.h>
#include <Image/Services/Core/Binarization/MainBinarizer.h>
#include <Image/Services/Core/src/ImageRegistry.h>
#include <Image/Services/Transforms/src/TransformTools.h>
#include <Image/TransformParams.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Image {

using ZObj::CPtr;
using ZObj::CRect;

namespace {

const char* const Source = "Image/Services/Core/src/SkewAngleFinder";
// The working image has about this many dots per inch per reduction step.
const int TargetResolution = 96;
const int BlockSize = 30;
const double BlockThreshold = 8.5;
// Denser working images cannot separate text lines.
const double DensityLimit = 102.0;
const int SmallestSide = 31;
const double SplitAngle = 0.8;
const double OutlierSpread = 0.04;
const double MinimumQuality = 0.05;

void fail(const wchar_t* message, int line)
{
	ZObj::GenerateInternalError(0, message, L"", Source, line, 0);
}

int roundAway(double value)
{
	return static_cast<int>(value < 0 ? value - 0.5 : value + 0.5);
}

int resolutionOf(const IImage* image)
{
	const CPtr<IImageInfo> info = image->GetImageInfo();
	if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
		fail(L"horizontal and vertical resolutions differ", __LINE__);
	}
	return info->GetHorizontalResolution();
}

ZObj::CSize sizeOf(const IImage* image)
{
	const CPtr<IImageInfo> info = image->GetImageInfo();
	return ZObj::CSize(info->GetWidth(), info->GetHeight());
}

// An in-memory copy (gray or bitonal) of the rectangle of an image, with the image's resolution.
CPtr<IImage> memoryCopy(const IImage* image, const CRect& rect)
{
	const int w = rect.right - rect.left;
	const int h = rect.bottom - rect.top;
	const CPtr<IImageInfo> info = ResizedImageInfo(image->GetImageInfo(), w, h, false);
	if (image->GetColorType() == CT_Gray) {
		const CPtr<IImage> copy = MemoryGrayImage(info);
		const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
		const CPtr<IGrayImageWriter> writer = copy->GetImageWriter<IGrayImageWriter>();
		for (int y = 0; y < h; y++) {
			std::copy_n(reader->GetLine(rect.top + y) + rect.left, w, writer->GetLine(y));
			reader->ReleaseLine(rect.top + y);
			writer->ReleaseLine(y);
		}
		return copy;
	}
	if (image->GetColorType() != CT_BW) {
		fail(L"working image of another colour type", __LINE__);
	}
	const CPtr<IImage> copy = MemoryRLEImage(info);
	const CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	const CPtr<IRLEImageWriter> writer = copy->GetImageWriter<IRLEImageWriter>();
	for (int y = 0; y < h; y++) {
		CRleStroke* out = writer->GetLineBuffer(y, RleLineCapacity(w));
		CRleStroke* next = out;
		for (const CRleStroke* run = reader->GetLine(rect.top + y); !IsRleTerminator(*run); run++) {
			const int s = std::max<int>(run->Start, rect.left);
			const int e = std::min<int>(run->End, rect.right);
			if (s < e) {
				*next++ = MakeRleStroke(s - rect.left, e - rect.left);
			}
		}
		*next++ = RleTerminator();
		writer->CommitLine(y, next);
		writer->ReleaseLine(y);
		reader->ReleaseLine(rect.top + y);
	}
	return copy;
}

CPtr<IImage> memoryCopy(const IImage* image)
{
	const ZObj::CSize size = sizeOf(image);
	return memoryCopy(image, CRect(0, 0, size.cx, size.cy));
}

} // namespace

int CSkewAngleFinder::CalculateMinimalLength(int resolution, int length)
{
	if (resolution == 0) {
		return 120;
	}
	return std::max(std::max(120, roundAway(1.2 * resolution)), std::min(roundAway(1.8 * resolution), length));
}

void CSkewAngleFinder::checkSearched() const
{
	if (!searched) {
		fail(L"skew results asked before a search", __LINE__);
	}
}

void CSkewAngleFinder::GetSkews(ZObj::CArray<double>& out) const
{
	checkSearched();
	out.DeleteAll();
	for (const double skew : skews) {
		out.Add(skew);
	}
}

double CSkewAngleFinder::GetMainSkew() const
{
	checkSearched();
	return mainSkew;
}

bool CSkewAngleFinder::IsHorizontal() const
{
	checkSearched();
	return horizontal;
}

void CSkewAngleFinder::FindSkew(const IImage* image, int directions)
{
	skews.clear();
	mainSkew = 0;
	horizontal = false;
	searched = true;
	if (!GetEnableSearchSkewAnglesByVerticalText()) {
		directions &= ~VerticalText;
	}
	if (image == nullptr) {
		fail(L"no image to measure", __LINE__);
	}
	resolutionOf(image);
	if ((directions & (HorizontalText | VerticalText)) == 0) {
		fail(L"no text direction to search", __LINE__);
	}
	if (!CreateWorkingImages(image)) {
		return;
	}
	const ZObj::CSize working = sizeOf(workingImage);
	const bool horizontalFits =
		(directions & HorizontalText) != 0 && working.cx >= CalculateMinimalLength(workingResolution, working.cx);
	const bool verticalFits =
		(directions & VerticalText) != 0 && working.cy >= CalculateMinimalLength(workingResolution, working.cy);
	if (!horizontalFits && !verticalFits) {
		return;
	}
	std::vector<CSkewCandidate> horizontalCandidates;
	std::vector<CSkewCandidate> verticalCandidates;
	if (directions & HorizontalText) {
		FindDirectionSkews(rotatedWorkingImage, horizontalCandidates);
	}
	if (directions & VerticalText) {
		FindDirectionSkews(workingImage, verticalCandidates);
	}
	const ZObj::CSize page = sizeOf(image);
	CombineDirections(horizontalCandidates, verticalCandidates, page.cx, page.cy);
}

void CSkewAngleFinder::CombineDirections(const std::vector<CSkewCandidate>& horizontalList,
										 const std::vector<CSkewCandidate>& verticalList, int pageWidth, int pageHeight)
{
	skews.clear();
	mainSkew = 0;
	horizontal = false;
	searched = true;
	if (horizontalList.empty() && verticalList.empty()) {
		return;
	}
	const auto best = [](const std::vector<CSkewCandidate>& list) {
		double value = -1;
		for (const CSkewCandidate& c : list) {
			value = std::max(value, c.Quality.Value());
		}
		return value;
	};
	horizontal = !(best(horizontalList) < best(verticalList));
	std::vector<CSkewCandidate> chosen = horizontal ? horizontalList : verticalList;
	if (chosen.size() > 2) {
		fail(L"more than two skew candidates in a direction", __LINE__);
	}
	// The angle at which a line moves 4 pixels across the page, at most 0.2 degree, counts as level.
	const double d = horizontal ? pageWidth : pageHeight;
	const double snap = std::min(0.2, (4 / d) * 57.29577951308232);
	int snapped = 0;
	for (CSkewCandidate& c : chosen) {
		if (std::fabs(c.Angle) < snap) {
			c.Angle = 0;
			snapped++;
		}
	}
	if (snapped > 1) {
		fail(L"two candidates of one direction both level", __LINE__);
	}
	if (chosen.size() == 1) {
		mainSkew = chosen[0].Angle;
	} else {
		const CSkewCandidate& a = chosen[0];
		const CSkewCandidate& b = chosen[1];
		const double qa = a.Quality.Value();
		const double qb = b.Quality.Value();
		const int v = std::min(3, std::max(1, roundAway(0.3 * std::max(a.Inliers, b.Inliers))));
		if (std::max(qa, qb) < 1.3 * std::min(qa, qb) && std::min(a.Inliers, b.Inliers) >= v) {
			mainSkew = (a.Angle + b.Angle) / 2;
		} else {
			mainSkew = CQuality::Compare(a.Quality, b.Quality) > 0 ? a.Angle : b.Angle;
		}
		if (std::fabs(mainSkew) < snap) {
			mainSkew = 0;
		}
		if (CQuality::Compare(a.Quality, b.Quality) < 0) {
			std::swap(chosen[0], chosen[1]);
		}
	}
	for (const CSkewCandidate& c : chosen) {
		skews.push_back(c.Angle);
	}
}

bool CSkewAngleFinder::IsWorkingImageLargeEnough(const IImage* image)
{
	const ZObj::CSize size = sizeOf(image);
	const int r = resolutionOf(image);
	const bool longEnough =
		size.cx >= CalculateMinimalLength(r, size.cx) || size.cy >= CalculateMinimalLength(r, size.cy);
	return longEnough && size.cx >= SmallestSide && size.cy >= SmallestSide;
}

bool CSkewAngleFinder::CreateWorkingImages(const IImage* page)
{
	if (!IsWorkingImageLargeEnough(page)) {
		return false;
	}
	for (int step = 1;;) {
		const int g = PrepareWorkingImage(page, step);
		if (!IsWorkingImageLargeEnough(workingImage) || !CropToContent() || !IsWorkingImageLargeEnough(workingImage)) {
			return false;
		}
		meanValue = CalculateMeanValue();
		if (g < 2) {
			break;
		}
		step *= 2;
		if (meanValue <= DensityLimit) {
			break;
		}
	}
	if (meanValue > DensityLimit) {
		return false;
	}
	if (workingImage.IsNull() || !rotatedWorkingImage.IsNull()) {
		fail(L"working images prepared twice", __LINE__);
	}
	const CImageColor black = CImageColor::Black();
	rotatedWorkingImage = memoryCopy(RotateImage(workingImage, ZObj::rational(90, 1), &black, nullptr));
	workingResolution = resolutionOf(workingImage);
	return true;
}

int CSkewAngleFinder::PrepareWorkingImage(const IImage* page, int step)
{
	const int r = resolutionOf(page);
	const int g = r == 0 ? 1 : std::max(1, (r + 48 * step) / (TargetResolution * step));
	CPtr<IImage> image(const_cast<IImage*>(page));
	if (image->GetColorType() == CT_RGB) {
		image = ConvertImageToGray(image, nullptr);
	}
	if (g >= 2) {
		if (image->GetColorType() == CT_Gray) {
			CPtr<CZoomOutImpl> zoom(new CZoomOutImpl(image, g));
			image = CachedGrayImage(zoom->GetReducedInfo(), zoom);
		} else {
			CPtr<CZoomOutRle> zoom(new CZoomOutRle(image, g));
			image = CachedRLEImage(zoom->GetReducedInfo(), zoom);
		}
	}
	if (image->GetColorType() == CT_Gray) {
		image = RobertsFilterImage(image);
	} else {
		image = CBWImageHelper(image).CreateTransitionsImage(false);
	}
	CPtr<IImage> copy = memoryCopy(image);
	if (copy->GetColorType() == CT_Gray) {
		StretchGrayLevels(copy);
	}
	workingImage = copy;
	return g;
}

void CSkewAngleFinder::StretchGrayLevels(IImage* image)
{
	if (image->GetColorType() != CT_Gray) {
		fail(L"gray levels of an image that is not gray", __LINE__);
	}
	const ZObj::CSize size = sizeOf(image);
	const CPtr<IGrayImageWriter> writer = image->GetImageWriter<IGrayImageWriter>();
	int t = 0;
	for (int y = 0; y < size.cy; y++) {
		const CGrayColor* row = writer->GetLine(y);
		t = std::max<int>(t, *std::max_element(row, row + size.cx));
		writer->ReleaseLine(y);
	}
	if (t == 0 || t == 255) {
		return;
	}
	unsigned char table[256];
	for (int p = 0; p < 256; p++) {
		table[p] = static_cast<unsigned char>(std::min(255, (255 * p + t / 2) / t));
	}
	for (int y = 0; y < size.cy; y++) {
		CGrayColor* row = writer->GetLine(y);
		for (int x = 0; x < size.cx; x++) {
			row[x] = table[row[x]];
		}
		writer->ReleaseLine(y);
	}
}

void CSkewAngleFinder::SplitIntoIntervals(int length, int step, std::vector<TRowInterval>& intervals)
{
	intervals.clear();
	const int n = std::max(1, length / step);
	const int c = length / step < 2 ? 0 : (length - step * n) / 2;
	for (int i = 0; i < n; i++) {
		const int start = i == 0 ? 0 : c + i * step;
		const int end = i == n - 1 ? length : c + (i + 1) * step;
		if (end > length || start >= end) {
			fail(L"empty or overlong interval", __LINE__);
		}
		intervals.push_back(TRowInterval{static_cast<ZObj::int16>(start), static_cast<ZObj::int16>(end)});
	}
}

namespace {

// The blocks of about 30 x 30 pixels whose mean is above the content threshold, as one rectangle;
// addRow (y, columns, sums) adds one row's values per column interval.
template <class TAddRow> CRect findContentRect(const ZObj::CSize& size, TAddRow addRow)
{
	std::vector<TRowInterval> columns;
	std::vector<TRowInterval> rows;
	CSkewAngleFinder::SplitIntoIntervals(size.cx, BlockSize, columns);
	CSkewAngleFinder::SplitIntoIntervals(size.cy, BlockSize, rows);
	CRect content(size.cx, size.cy, 0, 0);
	std::vector<ZObj::int64> sums(columns.size());
	for (const TRowInterval& band : rows) {
		std::fill(sums.begin(), sums.end(), 0);
		for (int y = band.Start; y < band.End; y++) {
			addRow(y, columns, sums);
		}
		for (std::size_t i = 0; i < columns.size(); i++) {
			const ZObj::int64 area =
				static_cast<ZObj::int64>(columns[i].End - columns[i].Start) * (band.End - band.Start);
			if (static_cast<double>(sums[i]) / static_cast<double>(area) > BlockThreshold) {
				content.left = std::min<int>(content.left, columns[i].Start);
				content.right = std::max<int>(content.right, columns[i].End);
				content.top = std::min<int>(content.top, band.Start);
				content.bottom = std::max<int>(content.bottom, band.End);
			}
		}
	}
	return content;
}

} // namespace

CRect CSkewAngleFinder::FindGrayContentRect(const IImage* image)
{
	const CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	return findContentRect(sizeOf(image),
						   [&](int y, const std::vector<TRowInterval>& columns, std::vector<ZObj::int64>& sums) {
							   const CGrayColor* row = reader->GetLine(y);
							   for (std::size_t i = 0; i < columns.size(); i++) {
								   ZObj::int64 sum = 0;
								   for (int x = columns[i].Start; x < columns[i].End; x++) {
									   sum += row[x];
								   }
								   sums[i] += sum;
							   }
							   reader->ReleaseLine(y);
						   });
}

CRect CSkewAngleFinder::FindBitonalContentRect(const IImage* image)
{
	const CPtr<IRLEImageReader> reader = image->GetImageReader<IRLEImageReader>();
	return findContentRect(sizeOf(image),
						   [&](int y, const std::vector<TRowInterval>& columns, std::vector<ZObj::int64>& sums) {
							   for (const CRleStroke* run = reader->GetLine(y); !IsRleTerminator(*run); run++) {
								   for (std::size_t i = 0; i < columns.size(); i++) {
									   const int s = std::max<int>(run->Start, columns[i].Start);
									   const int e = std::min<int>(run->End, columns[i].End);
									   if (s < e) {
										   sums[i] += 255 * (e - s);
									   }
								   }
							   }
							   reader->ReleaseLine(y);
						   });
}

bool CSkewAngleFinder::CropToContent()
{
	if (workingImage.IsNull() || !rotatedWorkingImage.IsNull()) {
		fail(L"working images prepared twice", __LINE__);
	}
	const ZObj::CSize size = sizeOf(workingImage);
	CRect content;
	if (workingImage->GetColorType() == CT_Gray) {
		content = FindGrayContentRect(workingImage);
	} else if (workingImage->GetColorType() == CT_BW) {
		content = FindBitonalContentRect(workingImage);
	} else {
		fail(L"working image neither gray nor bitonal", __LINE__);
	}
	if (content == CRect(0, 0, size.cx, size.cy)) {
		return true;
	}
	if (content.left >= content.right || content.top >= content.bottom) {
		return false;
	}
	workingImage = memoryCopy(workingImage, content);
	return true;
}

double CSkewAngleFinder::CalculateMeanValue() const
{
	const ZObj::CSize size = sizeOf(workingImage);
	ZObj::int64 sum = 0;
	if (workingImage->GetColorType() == CT_Gray) {
		const CPtr<IGrayImageReader> reader = workingImage->GetImageReader<IGrayImageReader>();
		for (int y = 0; y < size.cy; y++) {
			const CGrayColor* row = reader->GetLine(y);
			for (int x = 0; x < size.cx; x++) {
				sum += row[x];
			}
			reader->ReleaseLine(y);
		}
	} else if (workingImage->GetColorType() == CT_BW) {
		const CPtr<IRLEImageReader> reader = workingImage->GetImageReader<IRLEImageReader>();
		for (int y = 0; y < size.cy; y++) {
			for (const CRleStroke* run = reader->GetLine(y); !IsRleTerminator(*run); run++) {
				sum += 255 * (run->End - run->Start);
			}
			reader->ReleaseLine(y);
		}
	} else {
		fail(L"working image of another colour type", __LINE__);
	}
	return static_cast<double>(sum) / (static_cast<double>(size.cx) * size.cy);
}

void CSkewAngleFinder::FindDirectionSkews(const IImage* image, std::vector<CSkewCandidate>& candidates)
{
	if (image == nullptr) {
		fail(L"no image to measure", __LINE__);
	}
	candidates.clear();
	std::vector<std::unique_ptr<CHorzStripesProfiles>> owned;
	BuildStripesProfiles(image, owned);
	std::vector<CHorzStripesProfiles*> sets;
	for (const std::unique_ptr<CHorzStripesProfiles>& set : owned) {
		sets.push_back(set.get());
	}
	const ZObj::CSize size = sizeOf(image);
	const int period = workingResolution == 0 ? 20 : std::max(20, roundAway(0.2 * workingResolution));
	CBandSkewAnalyzer analyzer(sets, size.cx, size.cy, meanValue, period);
	std::vector<CBand> bands;
	BuildBands(image, bands);
	AnalyzeBands(analyzer, bands, candidates, size.cx);
}

void CSkewAngleFinder::BuildStripesProfiles(const IImage* image,
											std::vector<std::unique_ptr<CHorzStripesProfiles>>& sets)
{
	// Profiles every 5 degrees or less over the searched range, steepest upward slope first.
	const double maxAngle = CBandSkewAnalyzer::GetMaxAngle();
	const int n = static_cast<int>(std::ceil(maxAngle / 5));
	sets.clear();
	for (int k = -n; k <= n; k++) {
		sets.emplace_back(new CHorzStripesProfiles);
		sets.back()->Build(image, maxAngle * k / n);
	}
}

void CSkewAngleFinder::BuildBands(const IImage* image, std::vector<CBand>& bands) const
{
	bands.clear();
	const int h = sizeOf(image).cy;
	const int length = CalculateMinimalLength(resolutionOf(image), h);
	const int n = (h + length / 2) / length;
	if (n <= 1) {
		CBand band;
		band.Rows.push_back(TRowInterval{0, static_cast<ZObj::int16>(h)});
		bands.push_back(band);
		return;
	}
	const double s = static_cast<double>(h - length) / (2 * n - 2);
	for (int o = 0; o < 2 * n - 1; o++) {
		const int start = roundAway(o * s);
		CBand band;
		band.Rows.push_back(
			TRowInterval{static_cast<ZObj::int16>(start), static_cast<ZObj::int16>(std::min(start + length, h))});
		if (!bands.empty() &&
			(band.Rows[0].Start <= bands.back().Rows[0].Start || band.Rows[0].End < bands.back().Rows[0].End)) {
			fail(L"bands out of order", __LINE__);
		}
		bands.push_back(band);
	}
}

namespace {

int bandLength(const CSkewAngleFinder::CBand& band)
{
	int length = 0;
	for (const TRowInterval& rows : band.Rows) {
		length += rows.End - rows.Start;
	}
	return length;
}

} // namespace

void CSkewAngleFinder::AnalyzeBands(CBandSkewAnalyzer& analyzer, std::vector<CBand>& bands,
									std::vector<CSkewCandidate>& out, int width) const
{
	out.clear();
	if (bands.empty()) {
		return;
	}
	const double maxAngle = CBandSkewAnalyzer::GetMaxAngle();
	bool any = false;
	for (CBand& band : bands) {
		band.Analysed = analyzer.Analyze(band.Rows, band.Skew, -maxAngle, maxAngle);
		any = any || band.Analysed;
	}
	if (!any) {
		return;
	}
	const int count = static_cast<int>(bands.size());
	const int split = FindSplitBand(bands);
	const int t = roundAway(0.2 * width);
	const int b = bandLength(bands[0]);
	if (split < 0) {
		const CSkewCandidate c = EstimateSkew(bands, 0, count, b);
		if (c.Support >= t) {
			out.push_back(c);
		}
	} else {
		if (split < 1 || split >= count) {
			fail(L"split outside the bands", __LINE__);
		}
		const CSkewCandidate c1 = EstimateSkew(bands, 0, split, b);
		const CSkewCandidate c2 = EstimateSkew(bands, split, count, b);
		for (const CSkewCandidate& c : {c1, c2}) {
			if (c.Support >= t / 2) {
				out.push_back(c);
			}
		}
	}
	if (out.size() > 1) {
		double highest = 0;
		for (const CSkewCandidate& c : out) {
			highest = std::max(highest, c.Quality.Value());
		}
		const double qmax = CQuality(highest).Value();
		if (!(qmax > 0)) {
			fail(L"no candidate of positive quality", __LINE__);
		}
		out.erase(std::remove_if(out.begin(), out.end(),
								 [qmax](const CSkewCandidate& c) { return c.Quality.Value() <= 0.25 * qmax; }),
				  out.end());
	}
	out.erase(std::remove_if(out.begin(), out.end(),
							 [](const CSkewCandidate& c) { return c.Quality.Value() < MinimumQuality; }),
			  out.end());
}

int CSkewAngleFinder::FindSplitBand(std::vector<CBand>& bands)
{
	std::vector<int> analysed;
	for (std::size_t i = 0; i < bands.size(); i++) {
		bands[i].Outlier = false;
		if (bands[i].Analysed) {
			analysed.push_back(static_cast<int>(i));
		}
	}
	const int k = static_cast<int>(analysed.size());
	if (k <= 1) {
		return -1;
	}
	const int count = static_cast<int>(bands.size());
	const int b = bandLength(bands[0]);
	int best = -1;
	double bestCost = 0;
	for (int i = 1; i <= k - 1; i++) {
		const int j = analysed[static_cast<std::size_t>(i)];
		const CSkewCandidate left = EstimateSkew(bands, 0, j, b);
		const CSkewCandidate right = EstimateSkew(bands, j, count, b);
		if (std::fabs(left.Angle - right.Angle) < SplitAngle) {
			continue;
		}
		const double cost = left.Variance + right.Variance;
		if (best < 0 || cost < bestCost) {
			best = j;
			bestCost = cost;
		}
	}
	return best;
}

CSkewAngleFinder::CSkewCandidate CSkewAngleFinder::EstimateSkew(std::vector<CBand>& bands, int first, int end,
																int length)
{
	for (int i = first; i < end; i++) {
		bands[static_cast<std::size_t>(i)].Outlier = false;
	}
	const CWeightedMean all = CalculateWeightedMean(bands, first, end);
	if (all.Count < 1) {
		fail(L"a band range without an analysed band", __LINE__);
	}
	const double limit = std::max(3 * all.Variance, OutlierSpread);
	for (int i = first; i < end; i++) {
		CBand& band = bands[static_cast<std::size_t>(i)];
		const double d = band.Skew.Angle - all.Mean;
		if (band.Analysed && d * d > limit) {
			band.Outlier = true;
		}
	}
	const CWeightedMean in = CalculateWeightedMean(bands, first, end);
	CSkewCandidate candidate;
	candidate.Inliers = in.Count;
	candidate.Angle = in.Mean;
	candidate.Variance = in.Variance;
	candidate.BandQuality = in.Quality;
	candidate.Support = CalculateSupportLength(bands, first, end);
	candidate.Quality =
		CalculateCandidateQuality(in.Variance, in.Quality, candidate.Support, in.Count, all.Count, length);
	return candidate;
}

CSkewAngleFinder::CWeightedMean CSkewAngleFinder::CalculateWeightedMean(const std::vector<CBand>& bands, int first,
																		int end)
{
	CWeightedMean result;
	double sumWA = 0, sumW = 0, sumB = 0;
	for (int i = first; i < end; i++) {
		const CBand& band = bands[static_cast<std::size_t>(i)];
		if (!band.Analysed || band.Outlier) {
			continue;
		}
		const int b = bandLength(band);
		if (b < 1) {
			fail(L"a band without rows", __LINE__);
		}
		const double w = band.Skew.Quality.Value() * b;
		result.Count++;
		sumWA += w * band.Skew.Angle;
		sumW += w;
		sumB += b;
	}
	if (result.Count == 0) {
		return result;
	}
	if (!(sumW > 0) || !(sumB > 0)) {
		fail(L"band weights that are not positive", __LINE__);
	}
	result.Mean = sumWA / sumW;
	result.Quality = CQuality(sumW / sumB);
	double spread = 0;
	for (int i = first; i < end; i++) {
		const CBand& band = bands[static_cast<std::size_t>(i)];
		if (band.Analysed && !band.Outlier) {
			const double d = band.Skew.Angle - result.Mean;
			spread += band.Skew.Quality.Value() * bandLength(band) * d * d;
		}
	}
	result.Variance = spread / sumW;
	return result;
}

int CSkewAngleFinder::CalculateSupportLength(const std::vector<CBand>& bands, int first, int end)
{
	std::vector<TRowInterval> intervals;
	for (int i = first; i < end; i++) {
		const CBand& band = bands[static_cast<std::size_t>(i)];
		if (band.Analysed && !band.Outlier) {
			intervals.insert(intervals.end(), band.Rows.begin(), band.Rows.end());
		}
	}
	std::sort(intervals.begin(), intervals.end(),
			  [](const TRowInterval& a, const TRowInterval& b) { return a.Start < b.Start; });
	int total = 0;
	std::size_t i = 0;
	while (i < intervals.size()) {
		TRowInterval merged = intervals[i++];
		while (i < intervals.size() && intervals[i].Start <= merged.End) {
			if (intervals[i].Start < merged.Start || intervals[i].End < merged.End) {
				fail(L"band intervals out of order", __LINE__);
			}
			merged.End = intervals[i++].End;
		}
		total += merged.End - merged.Start;
	}
	return total;
}

CQuality CSkewAngleFinder::CalculateCandidateQuality(double variance, const CQuality& bandQuality, int support,
													 int inliers, int analysed, int length)
{
	if (inliers < std::max(1, static_cast<int>(std::floor(0.4 * analysed)))) {
		return CQuality(0, 1);
	}
	const CQuality spread(1 / (1 + 3 * variance / 0.64));
	const double t = static_cast<double>(support) / length;
	const CQuality supported(0.7 + 0.3 * t / (1 + t));
	return spread * supported * bandQuality;
}

} // namespace Image
