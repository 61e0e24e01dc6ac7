#include "BlobColorsFinder.h"

#include <Image/Libraries/ImageStructs/RleLine.h>

#include <ZObj/Exceptions.h>

#include <algorithm>

namespace Image {

using ZObj::CPtr;

namespace {

const char* const Source = "Image/Services/Core/src/BlobColorsFinder";
// A class needs this many pixels in its peak bin for a colour.
const int MinimumPeak = 12;

// The runs of `a` inside `b`; both closed by the terminator. Returns the total length written.
int intersectRuns(const CRleStroke* a, const CRleStroke* b, std::vector<CRleStroke>& out)
{
	out.clear();
	int total = 0;
	while (!IsRleTerminator(*a) && !IsRleTerminator(*b)) {
		const int s = std::max<int>(a->Start, b->Start);
		const int e = std::min<int>(a->End, b->End);
		if (s < e) {
			out.push_back(MakeRleStroke(s, e));
			total += e - s;
		}
		if (a->End < b->End) {
			a++;
		} else {
			b++;
		}
	}
	out.push_back(RleTerminator());
	return total;
}

void complementRuns(const CRleStroke* runs, int width, std::vector<CRleStroke>& out)
{
	out.clear();
	int x = 0;
	for (; !IsRleTerminator(*runs); runs++) {
		if (runs->Start > x) {
			out.push_back(MakeRleStroke(x, std::min<int>(runs->Start, width)));
		}
		x = std::max<int>(x, runs->End);
	}
	if (x < width) {
		out.push_back(MakeRleStroke(x, width));
	}
	out.push_back(RleTerminator());
}

void countLevels(const std::vector<CRleStroke>& runs, const CGrayColor* row, int (&histogram)[64])
{
	for (const CRleStroke& run : runs) {
		if (IsRleTerminator(run)) {
			break;
		}
		for (int x = run.Start; x < run.End; x++) {
			histogram[row[x] / 4]++;
		}
	}
}

} // namespace

CBlobColorsFinder::CBlobColorsFinder(const IImage* grayImage, const IImage* bitonalImage,
									 const ZObj::CArray<CPtr<IRegion>>& regions)
	: gray(const_cast<IImage*>(grayImage)), bitonal(const_cast<IImage*>(bitonalImage)), width(0), height(0)
{
	if (grayImage != nullptr && grayImage->GetColorType() != CT_Gray) {
		ZObj::GenerateInternalError(0, L"blob colours need a gray page", L"", Source, __LINE__, 0);
	}
	if (bitonalImage == nullptr || bitonalImage->GetColorType() != CT_BW) {
		ZObj::GenerateInternalError(0, L"blob colours need a bitonal page", L"", Source, __LINE__, 0);
	}
	const CPtr<IImageInfo> info = bitonal->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	for (int i = 0; i < regions.Size(); i++) {
		CBlobStatistics record;
		record.Region = regions[i];
		statistics.push_back(record);
	}
	blackRuns.reserve(static_cast<std::size_t>((width + 3) / 2));
	whiteRuns.reserve(static_cast<std::size_t>((width + 3) / 2));
}

void CBlobColorsFinder::sweep()
{
	// Regions enter at their top row and leave at their bottom.
	std::vector<std::pair<int, std::size_t>> starts;
	for (std::size_t i = 0; i < statistics.size(); i++) {
		const ZObj::CRect box = statistics[i].Region->GetBoundingRect();
		if (box.left < box.right && box.top < box.bottom && box.bottom > 0 && box.top < height) {
			starts.emplace_back(std::max(box.top, 0), i);
		}
	}
	std::stable_sort(starts.begin(), starts.end());
	std::vector<std::size_t> active;
	std::size_t next = 0;
	const CPtr<IRLEImageReader> runs = bitonal->GetImageReader<IRLEImageReader>();
	const CPtr<IGrayImageReader> levels = gray.IsNull() ? nullptr : gray->GetImageReader<IGrayImageReader>();
	std::vector<CRleStroke> paper;
	for (int y = 0; y < height; y++) {
		active.erase(std::remove_if(active.begin(), active.end(),
									[&](std::size_t i) { return statistics[i].Region->GetBoundingRect().bottom <= y; }),
					 active.end());
		while (next < starts.size() && starts[next].first <= y) {
			active.push_back(starts[next++].second);
		}
		if (active.empty()) {
			continue;
		}
		const CRleStroke* ink = runs->GetLine(y);
		const CGrayColor* row = levels.IsNull() ? nullptr : levels->GetLine(y);
		complementRuns(ink, width, paper);
		for (const std::size_t i : active) {
			CBlobStatistics& record = statistics[i];
			const CRleStroke* regionRuns = record.Region->GetRLELine(y);
			record.Black += intersectRuns(regionRuns, ink, blackRuns);
			record.White += intersectRuns(regionRuns, paper.data(), whiteRuns);
			if (row != nullptr) {
				countLevels(blackRuns, row, record.BlackHistogram);
				countLevels(whiteRuns, row, record.WhiteHistogram);
			}
		}
		if (row != nullptr) {
			levels->ReleaseLine(y);
		}
		runs->ReleaseLine(y);
	}
}

CImageColor CBlobColorsFinder::GrayColor(int darkness)
{
	const int level = 255 - darkness;
	CImageColor color = CImageColor::FromRGB(level, level, level);
	color.Gray = static_cast<unsigned char>(darkness);
	color.IsLight = darkness < 127 ? 1 : 0;
	return color;
}

CImageColor CBlobColorsFinder::Undetermined()
{
	CImageColor color = CImageColor::White();
	color.Packed = 0xFFFFFFFF;
	return color;
}

CImageColor CBlobColorsFinder::DominantColor(const int (&histogram)[64])
{
	const int peak = static_cast<int>(std::max_element(histogram, histogram + 64) - histogram);
	const int m = histogram[peak];
	if (m < MinimumPeak) {
		return Undetermined();
	}
	const int t = 9 * m / 10;
	for (int i = 0; i < 64; i++) {
		if ((i <= peak - 2 || i >= peak + 2) && histogram[i] > t) {
			return Undetermined();
		}
	}
	return GrayColor(255 * peak / 64);
}

void CBlobColorsFinder::FindColors(ZObj::CArray<CImageColor>& colors)
{
	colors.DeleteAll();
	if (statistics.empty()) {
		return;
	}
	if (gray.IsNull()) {
		FindColorsByMask(colors);
	} else {
		FindColorsByGrayImage(colors);
	}
}

void CBlobColorsFinder::FindColorsByMask(ZObj::CArray<CImageColor>& colors)
{
	sweep();
	for (const CBlobStatistics& record : statistics) {
		colors.Add(record.White > record.Black ? GrayColor(0) : GrayColor(255));
	}
}

void CBlobColorsFinder::FindColorsByGrayImage(ZObj::CArray<CImageColor>& colors)
{
	sweep();
	for (const CBlobStatistics& record : statistics) {
		colors.Add(DominantColor(record.White > record.Black ? record.WhiteHistogram : record.BlackHistogram));
	}
}

} // namespace Image
