// Turning, cropping, cleaning and shearing of run-length images.

#include "RleImage.h"

#include <algorithm>
#include <vector>

namespace Barcodes_PAVO4 {

namespace {

[[noreturn]] void transformError(const wchar_t* what)
{
	ZObj::GenerateInternalError(0, what, L"Barcode/Common/RleImage", __FILE__, __LINE__, 0);
}

inline bool isEnd(TRunWord word)
{
	return word == RleLineEnd;
}

// Start word of every line.
std::vector<const TRunWord*> lineStarts(const CRLEImageData& image)
{
	std::vector<const TRunWord*> starts(static_cast<std::size_t>(image.LineCount));
	const TRunWord* word = image.Runs();
	for (int y = 0; y < image.LineCount; y++) {
		starts[y] = word;
		while (!isEnd(*word)) {
			word++;
		}
		word++;
	}
	return starts;
}

// Writes the lines of the image in reverse order, each mirrored when asked.
CRLEImageHolder reversedLines(const CRLEImageData& image, bool mirror)
{
	const std::vector<const TRunWord*> starts = lineStarts(image);
	CRleImageWriter writer(image.Width, image.LineCount, image.RunWords);
	for (int y = image.LineCount - 1; y >= 0; y--) {
		writer.Cursor() = mirror ? MirrorRleLines(starts[y], writer.Cursor(), image.Width, 1)
								 : CopyRleLines(starts[y], writer.Cursor(), 1);
	}
	return writer.Finish();
}

void setWidthChecked(CRLEImageData* image, int width)
{
	if (width > RleMaxSize) {
		transformError(L"run-length image too wide");
	}
	image->Width = std::max(width, 1);
}

} // namespace

CRLEImageHolder CRLEImageData::Transpose(const CRLEImageData& image)
{
	const int width = image.Width;
	const int height = image.LineCount;
	// 1. Vertical runs per column, so the result is allocated once at its exact size.
	std::vector<int32> counts(static_cast<std::size_t>(width));
	CountColumnRuns(image.Runs(), counts.data(), width, height);
	std::vector<int32> cursor(static_cast<std::size_t>(width));
	int total = 0;
	for (int x = 0; x < width; x++) {
		cursor[x] = total;
		total += counts[x] + 1;
	}
	CRLEImageData* result = Create(total);
	result->Width = height;
	result->LineCount = width;
	CRLEImageHolder holder(result);
	TRunWord* out = result->Runs();
	// 2. Every pixel of the difference of two neighbouring lines starts or ends a vertical run.
	std::vector<int32> pendingStart(static_cast<std::size_t>(width), -1);
	std::vector<TRunWord> xorLine(static_cast<std::size_t>(width) + 2);
	const TRunWord white[1] = {RleLineEnd};
	const TRunWord* previous = white;
	const TRunWord* current = image.Runs();
	for (int y = 0; y <= height; y++) {
		const TRunWord* a = previous;
		const TRunWord* b = y < height ? current : white;
		XorRleLines(a, b, xorLine.data());
		for (const TRunWord* w = xorLine.data(); !isEnd(*w); w++) {
			for (int x = RunStart(*w); x < RunEnd(*w); x++) {
				if (pendingStart[x] < 0) {
					pendingStart[x] = y;
				} else {
					out[cursor[x]++] = MakeRun(pendingStart[x], y);
					pendingStart[x] = -1;
				}
			}
		}
		if (y < height) {
			previous = current;
			current = b;
		}
	}
	for (int x = 0; x < width; x++) {
		out[cursor[x]] = RleLineEnd;
	}
	return holder;
}

void CRLEImageData::MirrorHorizontally(CRLEImageHolder& holder)
{
	CRLEImageData* image = Detach(holder);
	MirrorRleLines(image->Runs(), image->Runs(), image->Width, image->LineCount);
}

void CRLEImageData::FlipVertically(CRLEImageHolder& holder)
{
	holder = reversedLines(*holder, false);
}

void CRLEImageData::RotateClockwise(CRLEImageHolder& holder)
{
	holder = Transpose(*holder);
	MirrorHorizontally(holder);
}

void CRLEImageData::RotateCounterClockwise(CRLEImageHolder& holder)
{
	holder = Transpose(*holder);
	FlipVertically(holder);
}

void CRLEImageData::Rotate180InPlace(CRLEImageHolder& holder)
{
	holder = reversedLines(*holder, true);
}

void CRLEImageData::Rotate180(CRLEImageHolder& holder)
{
	holder = reversedLines(*holder, true);
}

CRLEImageHolder CRLEImageData::CopyRect(const CRLEImageData& image, const CRect& rect)
{
	if (rect.left < 0 || rect.left > rect.right || rect.right > image.Width || rect.top < 0 || rect.top > rect.bottom ||
		rect.bottom > image.LineCount) {
		transformError(L"rectangle outside the run-length image");
	}
	if (rect.IsEmpty()) {
		return CRLEImageHolder();
	}
	CRleImageWriter writer(rect.Width(), rect.Height(), image.RunWords);
	writer.Cursor() =
		ClipRleLines(image.Line(rect.top), rect.left, rect.right, writer.Cursor(), -rect.left, rect.Height());
	return writer.Finish();
}

void CRLEImageData::TrimToContent(CRLEImageHolder& holder, int& top, int& left)
{
	const CRLEImageData& image = *holder;
	int bottom = 0;
	int maxRight = 0;
	MeasureRleMargins(image.Runs(), top, bottom, left, maxRight, image.LineCount);
	if (top == image.LineCount) {
		holder.Release();
		return;
	}
	if (top == 0 && bottom == 0 && left == 0 && maxRight == image.Width) {
		return;
	}
	CRLEImageData* target = Detach(holder);
	const TRunWord* from = target->Line(top);
	const int lines = target->LineCount - top - bottom;
	if (left > 0) {
		CopyRleLinesShifted(from, target->Runs(), -left, lines);
	} else {
		CopyRleLines(from, target->Runs(), lines);
	}
	target->LineCount = lines;
	target->Width = maxRight - left;
}

CRLEImageHolder CRLEImageData::Invert(const CRLEImageData& image)
{
	CRleImageWriter writer(image.Width, image.LineCount, image.RunWords + image.LineCount);
	writer.Cursor() = ComplementRleLines(image.Runs(), writer.Cursor(), image.Width, image.LineCount);
	return writer.Finish();
}

CRLEImageHolder CRLEImageData::HalveResolution(const CRLEImageData& image)
{
	if (image.Width > RleMaxSize - 1) {
		transformError(L"run-length image too wide to halve");
	}
	if (image.LineCount < 2) {
		return CRLEImageHolder();
	}
	CRleImageWriter writer((image.Width + 1) / 2, image.LineCount / 2, image.RunWords);
	const TRunWord* a = image.Runs();
	for (int j = 0; j < image.LineCount / 2; j++) {
		const TRunWord* b = SkipRleLines(a, image.Runs() + image.RunWords, 1);
		writer.Cursor() = MergeRleLinePairHalved(a, b, writer.Cursor());
		a = b;
	}
	return writer.Finish();
}

CRLEImageHolder CRLEImageData::DoubleResolution(const CRLEImageData& image)
{
	if (2 * image.Width > RleMaxSize || 2 * image.LineCount > RleMaxSize) {
		transformError(L"run-length image too large to double");
	}
	CRleImageWriter writer(2 * image.Width, 2 * image.LineCount, 2 * image.GetLineDataEnd());
	const TRunWord* line = image.Runs();
	for (int y = 0; y < image.LineCount; y++) {
		TRunWord* doubled = writer.Cursor();
		writer.Cursor() = DoubleRleCoordinates(line, doubled, 1);
		writer.Cursor() = CopyRleLines(doubled, writer.Cursor(), 1);
		line = SkipRleLines(line, image.Runs() + image.RunWords, 1);
	}
	return writer.Finish();
}

void CRLEImageData::ScaleByPowerOfTwo(CRLEImageHolder& holder, int exponent)
{
	for (; exponent < 0 && !holder.IsNull(); exponent++) {
		holder = HalveResolution(*holder);
	}
	for (; exponent > 0; exponent--) {
		holder = DoubleResolution(*holder);
	}
}

void CRLEImageData::Straighten(CRLEImageHolder& holder, int numerator, int denominator, int& origin, int* shifts,
							   int firstLine)
{
	if (firstLine < 0) {
		transformError(L"negative first line");
	}
	CRLEImageData* image = Detach(holder);
	const std::vector<const TRunWord*> starts = lineStarts(*image);
	std::vector<int> h(static_cast<std::size_t>(image->LineCount));
	int minLeft = 0x7FFFFFFF;
	int maxRight = -0x7FFFFFFF;
	for (int i = 0; i < image->LineCount; i++) {
		h[i] = RoundHalfToZero(static_cast<int64>(firstLine + i) * numerator, denominator);
		const TRunWord* line = starts[i];
		if (isEnd(*line)) {
			continue;
		}
		minLeft = std::min(minLeft, RunStart(*line) - h[i]);
		while (!isEnd(line[1])) {
			line++;
		}
		maxRight = std::max(maxRight, RunEnd(*line) - h[i]);
	}
	int width = 1;
	origin = 0;
	if (minLeft < maxRight) {
		origin = minLeft;
		width = maxRight - minLeft;
	}
	if (width > RleMaxSize) {
		transformError(L"straightened run-length image too wide");
	}
	TRunWord* word = image->Runs();
	for (int i = 0; i < image->LineCount; i++) {
		const int shift = -h[i] - origin;
		word = CopyRleLinesShifted(word, word, shift, 1);
		if (shifts != nullptr) {
			shifts[i] = shift;
		}
	}
	image->Width = width;
}

bool CRLEImageData::ShearLines(CRLEImageHolder& holder, int numerator, int denominator, int& offset)
{
	const CRLEImageData& source = *holder;
	const int total = RoundHalfUp(
		static_cast<int64>(numerator < 0 ? -static_cast<int64>(numerator) : numerator) * source.LineCount, denominator);
	if (static_cast<int64>(source.Width) + total >= RleMaxSize + 1) {
		return false;
	}
	if (total == 0) {
		return true;
	}
	const int base = numerator > 0 ? total : 0;
	CRLEImageData* image = Detach(holder);
	TRunWord* word = image->Runs();
	for (int i = 0; i < image->LineCount; i++) {
		word = CopyRleLinesShifted(word, word, base - RoundHalfUp(static_cast<int64>(i) * numerator, denominator), 1);
	}
	image->Width += total;
	offset = base;
	return true;
}

bool CRLEImageData::Shear(CRLEImageHolder& holder, int hNumerator, int hDenominator, int vNumerator, int vDenominator,
						  int& hOffset, int& vOffset)
{
	hOffset = 0;
	vOffset = 0;
	if (hNumerator != 0 && !ShearLines(holder, hNumerator, hDenominator, hOffset)) {
		return false;
	}
	if (vNumerator == 0) {
		return true;
	}
	CRLEImageHolder transposed = Transpose(*holder);
	const bool sheared = ShearLines(transposed, vNumerator, vDenominator, vOffset);
	holder = Transpose(*transposed);
	return sheared;
}

void CRLEImageData::ExtendRuns(CRLEImageHolder& holder, int amount)
{
	CRLEImageData* image = Detach(holder);
	setWidthChecked(image, image->Width + amount);
	ExtendRunEnds(image->Runs(), image->Runs(), amount, image->LineCount);
}

void CRLEImageData::ExtendRunsCapped(CRLEImageHolder& holder, int amount)
{
	CRLEImageData* image = Detach(holder);
	setWidthChecked(image, image->Width + amount);
	ExtendRunEndsCapped(image->Runs(), image->Runs(), amount, image->LineCount);
}

void CRLEImageData::ShortenRuns(CRLEImageHolder& holder, int amount, int& top, int& left)
{
	CRLEImageData* image = Detach(holder);
	ShortenLongRuns(image->Runs(), image->Runs(), amount, image->LineCount);
	int topLines = 0;
	int bottom = 0;
	int maxRight = 0;
	MeasureRleMargins(image->Runs(), topLines, bottom, left, maxRight, image->LineCount);
	top = 0;
	if (left >= maxRight) {
		holder.Release();
		return;
	}
	if (left > 0) {
		CopyRleLinesShifted(image->Runs(), image->Runs(), -left, image->LineCount);
	}
	image->Width = maxRight - left;
}

void CRLEImageData::ShortenRunEndsImage(CRLEImageHolder& holder, int amount)
{
	CRLEImageData* image = Detach(holder);
	ShortenRunEnds(image->Runs(), image->Runs(), amount, image->LineCount);
	int top = 0;
	int bottom = 0;
	int minLeft = 0;
	int maxRight = 0;
	MeasureRleMargins(image->Runs(), top, bottom, minLeft, maxRight, image->LineCount);
	if (minLeft >= maxRight) {
		holder.Release();
		return;
	}
	image->Width = maxRight;
}

CRLEImageHolder CRLEImageData::DilateDown(const CRLEImageData& image, int k)
{
	if (k < 0) {
		transformError(L"negative line count");
	}
	const CRLEImageData* self = &image;
	if (k == 0) {
		return CRLEImageHolder(const_cast<CRLEImageData*>(self));
	}
	const int height = image.LineCount + k;
	if (height > RleMaxSize) {
		transformError(L"dilated run-length image too high");
	}
	const std::vector<const TRunWord*> starts = lineStarts(image);
	// Union of up to k + 1 lines never has more runs than the lines together.
	CRleImageWriter writer(image.Width, height, image.GetLineDataEnd() * (k + 1) + height);
	std::vector<TRunWord> a(static_cast<std::size_t>(image.Width) + 2);
	std::vector<TRunWord> b(static_cast<std::size_t>(image.Width) + 2);
	for (int j = 0; j < height; j++) {
		const int from = std::max(0, j - k);
		const int to = std::min(image.LineCount - 1, j);
		a[0] = RleLineEnd;
		for (int i = from; i <= to; i++) {
			const TRunWord* x = a.data();
			const TRunWord* y = starts[i];
			OrRleLines(x, y, b.data());
			a.swap(b);
		}
		writer.Cursor() = CopyRleLines(a.data(), writer.Cursor(), 1);
	}
	return writer.Finish();
}

CRLEImageHolder CRLEImageData::ErodeDown(const CRLEImageData& image, int k, int& top, int& left)
{
	if (k < 0) {
		transformError(L"negative line count");
	}
	top = 0;
	left = 0;
	if (k == 0) {
		return CRLEImageHolder(const_cast<CRLEImageData*>(&image));
	}
	if (image.LineCount <= k) {
		return CRLEImageHolder();
	}
	const int height = image.LineCount - k;
	const std::vector<const TRunWord*> starts = lineStarts(image);
	CRleImageWriter writer(image.Width, height, image.GetLineDataEnd() + height);
	std::vector<TRunWord> a(static_cast<std::size_t>(image.Width) + 2);
	std::vector<TRunWord> b(static_cast<std::size_t>(image.Width) + 2);
	for (int j = 0; j < height; j++) {
		CopyRleLines(starts[j], a.data(), 1);
		for (int i = j + 1; i <= j + k; i++) {
			const TRunWord* x = a.data();
			const TRunWord* y = starts[i];
			AndRleLines(x, y, b.data());
			a.swap(b);
		}
		writer.Cursor() = CopyRleLines(a.data(), writer.Cursor(), 1);
	}
	CRLEImageHolder result = writer.Finish();
	int topLines = 0;
	int bottom = 0;
	int maxRight = 0;
	MeasureRleMargins(result->Runs(), topLines, bottom, left, maxRight, height);
	if (topLines == height) {
		return CRLEImageHolder();
	}
	if (left > 0) {
		CopyRleLinesShifted(result->Runs(), result->Runs(), -left, height);
	}
	result->Width = maxRight - left;
	return result;
}

void CRLEImageData::RemoveThinRuns(CRLEImageHolder& holder, int length)
{
	if (length < 0) {
		transformError(L"negative run length");
	}
	CRLEImageData* image = Detach(holder);
	KeepRunsLongerThan(image->Runs(), image->Runs(), length, image->LineCount);
}

void CRLEImageData::CloseShortGaps(CRLEImageHolder& holder, int length)
{
	if (length < 0) {
		transformError(L"negative gap length");
	}
	CRLEImageData* image = Detach(holder);
	CloseRleGaps(image->Runs(), image->Runs(), length, image->LineCount);
}

} // namespace Barcodes_PAVO4
