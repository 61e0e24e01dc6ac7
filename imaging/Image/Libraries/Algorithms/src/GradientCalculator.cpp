// Per-pixel gradients, the Sobel magnitude image and the gradient threshold.

#include "../GradientCalculator.h"

#include <Image/Libraries/ImageIO/ImageIOMessages.h>
#include <Image/Services/Core/src/MemoryImage.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Image {

namespace {

const char* const ByPixelSource = "Image/Libraries/Algorithms/src/GradientByPixelCalculator";
const char* const SobelSource = "Image/Libraries/Algorithms/src/GradientCalculator";
const char* const HelperSource = "Image/Libraries/Algorithms/src/GradientHelper";
const double TwoPi = 6.283185307179586;
// Rows at least this wide take the branch-free inner loop.
const int VectorRowWidth = 32;
// Pixels per count of the histogram's population floor.
const int PopulationPixels = 87500;

// Inner columns have both neighbours: no clamping, no branches and no aliasing, so the loop vectorises.
void sobelInnerColumns(const CGrayColor* __restrict__ a, const CGrayColor* __restrict__ r,
					   const CGrayColor* __restrict__ b, CGrayColor* __restrict__ output, int width)
{
	for (int x = 1; x < width - 1; x++) {
		const int gx = (a[x + 1] + 2 * r[x + 1] + b[x + 1]) - (a[x - 1] + 2 * r[x - 1] + b[x - 1]);
		const int gy = (a[x - 1] + 2 * a[x] + a[x + 1]) - (b[x - 1] + 2 * b[x] + b[x + 1]);
		output[x] = static_cast<CGrayColor>((std::abs(gx) + std::abs(gy)) >> 3);
	}
}

// Counts values into a histogram through four partial ones: runs of equal values (flat paper) would
// otherwise make every increment wait for the previous one.
void countValues(const CGrayColor* values, int count, int* histogram)
{
	int partial[4][256] = {};
	int x = 0;
	for (; x + 4 <= count; x += 4) {
		partial[0][values[x]]++;
		partial[1][values[x + 1]]++;
		partial[2][values[x + 2]]++;
		partial[3][values[x + 3]]++;
	}
	for (; x < count; x++) {
		partial[0][values[x]]++;
	}
	for (int i = 0; i < 256; i++) {
		histogram[i] += partial[0][i] + partial[1][i] + partial[2][i] + partial[3][i];
	}
}

void checkGray(const IImage* image, const char* source, int line)
{
	if (image == nullptr || image->GetColorType() != CT_Gray) {
		ZObj::GenerateInternalError(0, L"gray image expected", L"", source, line, 0);
	}
}

} // namespace

CGradientByPixelCalculator::CGradientByPixelCalculator(IImage* image_)
	: image(image_), width(0), height(0), currentRow(-1), above(nullptr), row(nullptr), below(nullptr)
{
	if (image_ == nullptr) {
		ZObj::GenerateInternalError(0, L"null image", L"", ByPixelSource, __LINE__, 0);
	}
	reader = image_->GetImageReader<IGrayImageReader>();
	const ZObj::CPtr<IImageInfo> info = image_->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
}

CGradientByPixelCalculator::~CGradientByPixelCalculator()
{
	ReleaseRows();
}

void CGradientByPixelCalculator::ReleaseRows()
{
	if (currentRow < 0) {
		return;
	}
	reader->ReleaseLine(currentRow);
	if (currentRow > 0) {
		reader->ReleaseLine(currentRow - 1);
	}
	if (currentRow < height - 1) {
		reader->ReleaseLine(currentRow + 1);
	}
	currentRow = -1;
}

void CGradientByPixelCalculator::MoveToRow(int y)
{
	if (y == currentRow) {
		return;
	}
	ReleaseRows();
	row = reader->GetLine(y);
	above = y > 0 ? reader->GetLine(y - 1) : row;
	below = y < height - 1 ? reader->GetLine(y + 1) : row;
	currentRow = y;
}

void CGradientByPixelCalculator::differences(int x, int y, int& dx, int& dy)
{
	MoveToRow(y);
	dx = row[std::min(x + 1, width - 1)] - row[std::max(x - 1, 0)];
	dy = below[x] - above[x];
}

double CGradientByPixelCalculator::GetMagnitude(int x, int y)
{
	int dx = 0;
	int dy = 0;
	differences(x, y, dx, dy);
	return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

CPixelGradient CGradientByPixelCalculator::GetGradient(int x, int y)
{
	int dx = 0;
	int dy = 0;
	differences(x, y, dx, dy);
	CPixelGradient result;
	result.Magnitude = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
	double direction = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
	if (direction < 0) {
		direction += TwoPi;
	}
	result.Direction = static_cast<float>(direction);
	return result;
}

CGradientCalculator::CGradientCalculator(IImage* image_, const ZObj::CRect& rect_)
	: image(image_), width(0), height(0), rect(rect_), useVectorRows(false)
{
	checkGray(image_, SobelSource, __LINE__);
	const ZObj::CPtr<IImageInfo> info = image_->GetImageInfo();
	width = info->GetWidth();
	height = info->GetHeight();
	useVectorRows = width >= VectorRowWidth;
	if (rect.IsNull()) {
		const int left = std::max(1, width / 10);
		const int top = std::max(1, height / 10);
		rect.SetRect(left, top, width - left, height - top);
	}
}

void CGradientCalculator::CalculateRow(const CGrayColor* a, const CGrayColor* r, const CGrayColor* b,
									   CGrayColor* output) const
{
	const auto at = [this](const CGrayColor* line, int x) -> int { return line[std::min(std::max(x, 0), width - 1)]; };
	const auto clamped = [&](int x) {
		const int gx =
			(at(a, x + 1) + 2 * at(r, x + 1) + at(b, x + 1)) - (at(a, x - 1) + 2 * at(r, x - 1) + at(b, x - 1));
		const int gy = (at(a, x - 1) + 2 * at(a, x) + at(a, x + 1)) - (at(b, x - 1) + 2 * at(b, x) + at(b, x + 1));
		output[x] = static_cast<CGrayColor>((std::abs(gx) + std::abs(gy)) >> 3);
	};
	if (!useVectorRows) {
		for (int x = 0; x < width; x++) {
			clamped(x);
		}
		return;
	}
	clamped(0);
	sobelInnerColumns(a, r, b, output, width);
	clamped(width - 1);
}

void CGradientCalculator::AddRowToHistograms(const CGrayColor* output, int* inside, int* outside) const
{
	const int left = std::min(std::max(rect.left, 0), width);
	const int right = std::min(std::max(rect.right, left), width);
	countValues(output, left, outside);
	countValues(output + left, right - left, inside);
	countValues(output + right, width - right, outside);
}

ZObj::CPtr<IImage> CGradientCalculator::Calculate(int* inside, int* outside, bool skipSizeCheck)
{
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	if (!skipSizeCheck) {
		CheckImageSizeLimit(width <= MaxImageSide && height <= MaxImageSide);
	}
	ZObj::CPtr<IImage> result(new CMemoryGrayImage(info, 16));
	ZObj::CPtr<IGrayImageReader> reader = image->GetImageReader<IGrayImageReader>();
	ZObj::CPtr<IGrayImageWriter> writer = result->GetImageWriter<IGrayImageWriter>();
	std::fill(inside, inside + 256, 0);
	std::fill(outside, outside + 256, 0);
	if (height == 1) {
		const CGrayColor* line = reader->GetLine(0);
		CalculateRow(line, line, line, writer->GetLine(0));
		writer->ReleaseLine(0);
		reader->ReleaseLine(0);
		return result;
	}
	const int t = std::max(1, rect.top);
	const int b = std::min(height - 1, rect.bottom);
	const CGrayColor* previous = nullptr;
	const CGrayColor* current = reader->GetLine(0);
	const CGrayColor* next = reader->GetLine(1);
	for (int y = 0; y < height; y++) {
		const CGrayColor* above = y == 0 ? current : previous;
		const CGrayColor* below = y == height - 1 ? current : next;
		CGrayColor* output = writer->GetLine(y);
		CalculateRow(above, current, below, output);
		if (y > 0) {
			if (y >= t && y < b) {
				AddRowToHistograms(output, inside, outside);
			} else {
				countValues(output, width, outside);
			}
		}
		writer->ReleaseLine(y);
		// Slide the three-row window: the row above this one is needed by no later row.
		if (y > 0) {
			reader->ReleaseLine(y - 1);
		}
		previous = current;
		current = next;
		next = y + 2 < height ? reader->GetLine(y + 2) : nullptr;
	}
	reader->ReleaseLine(height - 1);
	return result;
}

ZObj::CPtr<IImage> CalculateGradientImage(IImage* image, const ZObj::CRect& rect, int* inside, int* outside,
										  bool skipSizeCheck)
{
	checkGray(image, HelperSource, __LINE__);
	const ZObj::CPtr<IImageInfo> info = image->GetImageInfo();
	if (info->GetWidth() < 3 || info->GetHeight() < 3) {
		ZObj::GenerateInternalError(0, L"gradient image below 3 x 3", L"", HelperSource, __LINE__, 0);
	}
	CGradientCalculator calculator(image, rect);
	return calculator.Calculate(inside, outside, skipSizeCheck);
}

ZObj::CPtr<IImage> CalculateGradientImage(IImage* image, bool skipSizeCheck)
{
	checkGray(image, HelperSource, __LINE__);
	int inside[256];
	int outside[256];
	CGradientCalculator calculator(image, ZObj::CRect());
	return calculator.Calculate(inside, outside, skipSizeCheck);
}

void GetGradientHistogramRange(const int* histogram, const ZObj::CSize& size, int& low, int& high)
{
	low = 256;
	for (int i = 0; i < 256; i++) {
		if (histogram[i] != 0) {
			low = i;
			break;
		}
	}
	const int population = static_cast<int>(static_cast<ZObj::int64>(size.cx) * size.cy / PopulationPixels);
	high = -1;
	for (int i = 255; i >= 0; i--) {
		if (histogram[i] > population) {
			high = i;
			break;
		}
	}
}

unsigned char CalculateGradientThreshold(IImage* image, int* histogram, const ZObj::CSize& size, bool raise,
										 bool flattenLowPeak)
{
	checkGray(image, HelperSource, __LINE__);
	int low = 0;
	int high = 0;
	GetGradientHistogramRange(histogram, size, low, high);
	const int span = high - low;
	const int q = low + span / 51;
	if (flattenLowPeak && span >= -50) {
		const int v = histogram[std::min(q + 1, 255)];
		for (int i = std::max(low, 0); i <= std::min(q, 255); i++) {
			if (histogram[i] > 5 * v) {
				histogram[i] = v;
			}
		}
	}
	ZObj::int64 lowSum = 0;
	if (span >= -50) {
		for (int i = std::max(low, 0); i <= std::min(std::max(q, low), 255); i++) {
			lowSum += histogram[i];
		}
	}
	ZObj::int64 total = 0;
	for (int i = 0; i < 256; i++) {
		total += histogram[i];
	}
	if (total == 0) {
		ZObj::GenerateInternalError(0, L"gradient threshold of an empty histogram", L"", HelperSource, __LINE__, 0);
	}
	const int percent = static_cast<int>(lowSum * 100 / total);
	int share = percent <= 20 ? 60 : percent >= 60 ? 30 : static_cast<int>(75.0 - 0.75 * percent);
	if (raise) {
		share += 10;
	}
	const double d = share * (span / 255.0) + low;
	int t = static_cast<int>(d > 0 ? d + 0.5 : d - 0.5);
	t = std::min(t, high);
	return static_cast<unsigned char>(std::min(std::max(t, 1), 255));
}

} // namespace Image
