#include "TextBackgroundColorFinder.h"

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace Image_PAVO4 {

namespace {

const int GreyBins = 256;
const int LowResolutionBins = 4096;
const int HighResolutionBins = 32768;

// 5-bit colour value to byte, as the colour reports have always given it.
const unsigned char FiveBitColors[32] = {0,	  8,   16,	25,	 33,  41,  50,	58,	 64,  73,  81,
										 89,  98,  106, 114, 122, 131, 139, 147, 155, 164, 172,
										 180, 189, 197, 205, 214, 222, 230, 239, 247, 255};

int colourInt(double value)
{
	if (value <= INT_MIN) {
		return INT_MIN;
	}
	if (value >= INT_MAX) {
		return INT_MAX;
	}
	return static_cast<int>(value);
}

} // namespace

CColorRegion CColorRegion::Rectangle(const ZObj::CRect& rect)
{
	CColorRegion region;
	region.clip = rect;
	region.bounds = rect;
	if (rect.IsEmpty()) {
		region.bounds.SetRectEmpty();
	}
	return region;
}

CColorRegion CColorRegion::Polygon(const TPavoPoint* points, int count, const ZObj::CRect& clip)
{
	ZOBJ_ASSERT(points != nullptr && count >= 1 && count <= 4);
	CColorRegion region;
	region.cornerCount = count;
	std::copy(points, points + count, region.corners);
	region.clip = clip;
	long long minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
	for (int i = 1; i < count; i++) {
		minX = std::min<long long>(minX, points[i].X);
		maxX = std::max<long long>(maxX, points[i].X);
		minY = std::min<long long>(minY, points[i].Y);
		maxY = std::max<long long>(maxY, points[i].Y);
	}
	const ZObj::CRect box(static_cast<int>(std::max<long long>(minX, INT_MIN + 1)),
						  static_cast<int>(std::max<long long>(minY, INT_MIN + 1)),
						  static_cast<int>(std::min<long long>(maxX + 1, INT_MAX)),
						  static_cast<int>(std::min<long long>(maxY + 1, INT_MAX)));
	region.bounds.IntersectRect(box, clip);
	return region;
}

void CColorRegion::GetRuns(int y, ZObj::CArray<ZObj::CPoint>& runs) const
{
	runs.DeleteAll();
	if (y < bounds.top || y >= bounds.bottom) {
		return;
	}
	if (cornerCount == 0) {
		runs.Add(ZObj::CPoint(bounds.left, bounds.right));
		return;
	}
	// Crossings of the row's centre line with the outline; pixels whose centres lie between a pair belong.
	const double centre = y + 0.5;
	double crossings[4];
	int found = 0;
	for (int i = 0; i < cornerCount; i++) {
		const TPavoPoint& a = corners[i];
		const TPavoPoint& b = corners[(i + 1) % cornerCount];
		if ((a.Y <= centre && centre < b.Y) || (b.Y <= centre && centre < a.Y)) {
			crossings[found++] =
				a.X + (centre - a.Y) * (static_cast<double>(b.X) - a.X) / (static_cast<double>(b.Y) - a.Y);
		}
	}
	// At most four: an insertion sort.
	for (int i = 1; i < found; i++) {
		for (int j = i; j > 0 && crossings[j] < crossings[j - 1]; j--) {
			std::swap(crossings[j], crossings[j - 1]);
		}
	}
	for (int i = 0; i + 1 < found; i += 2) {
		const int start = std::max(bounds.left, colourInt(std::ceil(crossings[i] - 0.5)));
		const int end = std::min(bounds.right, colourInt(std::ceil(crossings[i + 1] - 0.5)));
		if (start < end) {
			runs.Add(ZObj::CPoint(start, end));
		}
	}
}

bool CColorRegion::operator==(const CColorRegion& other) const
{
	if (cornerCount != other.cornerCount || !(clip == other.clip) || !(bounds == other.bounds)) {
		return false;
	}
	for (int i = 0; i < cornerCount; i++) {
		if (corners[i].X != other.corners[i].X || corners[i].Y != other.corners[i].Y) {
			return false;
		}
	}
	return true;
}

CTextBackgroundColorFinder::CTextBackgroundColorFinder(const CZeltImage* image, const PAVO4::CRleImage* mask,
													   const ZObj::CArray<CColorAreaDescription>& areas)
	: image(image), mask(mask), areas(areas)
{
	ZOBJ_ASSERT(image != nullptr && mask != nullptr && !areas.IsEmpty());
	ZOBJ_ASSERT(image->BitsPerPixel == 8 || image->BitsPerPixel == 24);
	ZOBJ_ASSERT(image->ImageWidth > 0 && image->ImageHeight > 0 && image->Image != nullptr);
	ZOBJ_ASSERT(static_cast<long long>(image->ImageByteWidth) * 8 >=
				static_cast<long long>(image->ImageWidth) * image->BitsPerPixel);
	pixelKind = image->BitsPerPixel < 24 ? 1 : 3;
	records.SetSize(areas.Size());
	indexMap.SetSize(areas.Size());
	for (int i = 0; i < areas.Size(); i++) {
		ZOBJ_ASSERT((areas[i].Flags & (CAF_InvertedText | CAF_SwapByCount)) != (CAF_InvertedText | CAF_SwapByCount));
		records[i].Description = i;
		records[i].Bounds = areas[i].Region.Bounds();
		records[i].Flags = areas[i].Flags;
		// Equal descriptions read one record.
		indexMap[i] = i;
		for (int j = 0; j < i; j++) {
			if (areas[j].Flags == areas[i].Flags && areas[j].Region == areas[i].Region) {
				indexMap[i] = indexMap[j];
				break;
			}
		}
	}
	// The sweep meets the areas by their tops.
	order.SetSize(areas.Size());
	for (int i = 0; i < order.Size(); i++) {
		order[i] = i;
	}
	std::stable_sort(order.begin(), order.end(),
					 [this](int a, int b) { return records[a].Bounds.top < records[b].Bounds.top; });
}

int CTextBackgroundColorFinder::bins(const CAreaColors& record) const
{
	if (pixelKind == 1) {
		return GreyBins;
	}
	return (record.Flags & CAF_HighResolutionColor) != 0 ? HighResolutionBins : LowResolutionBins;
}

void CTextBackgroundColorFinder::begin(CAreaColors& record)
{
	const int count = bins(record);
	record.TextHistogram.SetSize(count);
	record.BackgroundHistogram.SetSize(count);
	std::fill(record.TextHistogram.begin(), record.TextHistogram.end(), 0u);
	std::fill(record.BackgroundHistogram.begin(), record.BackgroundHistogram.end(), 0u);
}

void CTextBackgroundColorFinder::finish(CAreaColors& record)
{
	// The first of the fullest bins; -1 for an empty histogram.
	auto fullest = [](const ZObj::CArray<uint32_t>& histogram, unsigned long long& total) {
		int best = -1;
		uint32_t bestCount = 0;
		total = 0;
		for (int b = 0; b < histogram.Size(); b++) {
			total += histogram[b];
			if (histogram[b] > bestCount) {
				bestCount = histogram[b];
				best = b;
			}
		}
		return best;
	};
	unsigned long long textTotal = 0;
	unsigned long long backgroundTotal = 0;
	record.TextBin = fullest(record.TextHistogram, textTotal);
	record.BackgroundBin = fullest(record.BackgroundHistogram, backgroundTotal);
	if ((record.Flags & CAF_SwapByCount) != 0 && textTotal > backgroundTotal) {
		std::swap(record.TextBin, record.BackgroundBin);
	}
	record.TextHistogram.FreeBuffer();
	record.BackgroundHistogram.FreeBuffer();
}

void CTextBackgroundColorFinder::countRow(CAreaColors& record, int y, const unsigned char* row,
										  const unsigned char* black, ZObj::CArray<ZObj::CPoint>& runs)
{
	areas[record.Description].Region.GetRuns(y, runs);
	const bool inverted = (record.Flags & CAF_InvertedText) != 0;
	uint32_t* roles[2] = {record.BackgroundHistogram.GetPtr(), record.TextHistogram.GetPtr()};
	if (inverted) {
		std::swap(roles[0], roles[1]);
	}
	const bool high = (record.Flags & CAF_HighResolutionColor) != 0;
	const int width = image->ImageWidth;
	for (const ZObj::CPoint& run : runs) {
		const int start = std::max(0, run.x);
		const int end = std::min(width, run.y);
		for (int x = start; x < end; x++) {
			int bin;
			if (pixelKind == 1) {
				bin = row[x];
			} else {
				const unsigned char* pixel = row + 3 * x;
				bin = high ? (pixel[0] >> 3) << 10 | (pixel[1] >> 3) << 5 | pixel[2] >> 3
						   : (pixel[0] >> 4) << 8 | (pixel[1] >> 4) << 4 | pixel[2] >> 4;
			}
			roles[black[x]][bin]++;
		}
	}
}

void CTextBackgroundColorFinder::FindTextAndBackgroundColors()
{
	ZOBJ_ASSERT(!records.IsEmpty());
	const int width = image->ImageWidth;
	const int height = image->ImageHeight;
	// A null mask handle is an image without black pixels.
	ZOBJ_ASSERT(mask->IsNull() || mask->Height() == height);
	const PAVO4::TRleRun* maskRow = mask->IsNull() ? nullptr : mask->Rows();
	ZObj::CArray<unsigned char> black;
	black.SetSize(width);
	ZObj::CArray<ZObj::CPoint> runs;
	// Records covering the current row, sorted by their bottoms.
	ZObj::CArray<int> active;
	int next = 0;
	for (int y = 0; y < height; y++) {
		// Areas starting here (or above the image) join the sweep.
		while (next < order.Size() && records[order[next]].Bounds.top <= y) {
			CAreaColors& record = records[order[next++]];
			if (record.Bounds.bottom <= y || record.Bounds.IsEmpty()) {
				continue;
			}
			begin(record);
			const int* place =
				std::upper_bound(active.begin(), active.end(), record.Bounds.bottom,
								 [this](int bottom, int index) { return bottom < records[index].Bounds.bottom; });
			active.InsertAt(static_cast<int>(place - active.begin()), order[next - 1]);
		}
		// The mask's black columns of this row.
		std::fill(black.begin(), black.end(), static_cast<unsigned char>(0));
		if (maskRow != nullptr) {
			for (; !PAVO4::IsRleTerminator(*maskRow); maskRow++) {
				const int start = std::max(0, static_cast<int>(maskRow->Start));
				const int end = std::min(width, static_cast<int>(maskRow->End));
				for (int x = start; x < end; x++) {
					black[x] = 1;
				}
			}
			maskRow++;
		}
		const unsigned char* row =
			static_cast<const unsigned char*>(image->Image) + static_cast<std::ptrdiff_t>(y) * image->ImageByteWidth;
		for (int index : active) {
			countRow(records[index], y, row, black.GetPtr(), runs);
		}
		// Areas ending here leave it.
		int done = 0;
		while (done < active.Size() && records[active[done]].Bounds.bottom <= y + 1) {
			finish(records[active[done++]]);
		}
		active.DeleteAt(0, done);
	}
	for (int index : active) {
		finish(records[index]);
	}
}

int CTextBackgroundColorFinder::colorOf(const CAreaColors& record, int bin) const
{
	if (bin < 0) {
		return -1;
	}
	if (pixelKind == 1) {
		const int level = 255 - bin;
		return level << 16 | level << 8 | level;
	}
	if ((record.Flags & CAF_HighResolutionColor) != 0) {
		return FiveBitColors[bin >> 10 & 31] << 16 | FiveBitColors[bin >> 5 & 31] << 8 | FiveBitColors[bin & 31];
	}
	return (bin >> 8 & 15) * 17 << 16 | (bin >> 4 & 15) * 17 << 8 | (bin & 15) * 17;
}

int CTextBackgroundColorFinder::GetTextColor(int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < indexMap.Size());
	const CAreaColors& record = records[indexMap[index]];
	return colorOf(record, record.TextBin);
}

int CTextBackgroundColorFinder::GetBackgroundColor(int index) const
{
	ZOBJ_ASSERT(index >= 0 && index < indexMap.Size());
	const CAreaColors& record = records[indexMap[index]];
	return colorOf(record, record.BackgroundBin);
}

} // namespace Image_PAVO4
