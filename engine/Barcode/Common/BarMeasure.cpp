// Resampling of run-length images and measurements of bar patterns.

#include "BarMeasure.h"

#include <algorithm>
#include <vector>

namespace Barcodes_PAVO4 {

namespace {

[[noreturn]] void resampleError(const wchar_t* what)
{
	ZObj::GenerateInternalError(0, what, L"Barcode/Common/RleImage", __FILE__, __LINE__, 0);
}

inline bool isEnd(TRunWord word)
{
	return word == RleLineEnd;
}

std::vector<int32> distribution(int big, int small)
{
	std::vector<int32> table(static_cast<std::size_t>(small) + 1);
	BuildDistributionTable(big, small, table.data());
	return table;
}

// Writes the columns whose flag is set as runs, mapping through `map` when given.
void writeBlackColumns(const std::vector<unsigned char>& black, int count, const int32* map, CRleImageWriter& writer)
{
	for (int x = 0; x < count;) {
		if (!black[x]) {
			x++;
			continue;
		}
		int e = x;
		while (e < count && black[e]) {
			e++;
		}
		if (map != nullptr) {
			writer.AddRun(map[x], map[e]);
		} else {
			writer.AddRun(x, e);
		}
		x = e;
	}
	writer.EndLine();
}

} // namespace

void BuildDistributionTable(int big, int small, int32* table)
{
	const int whole = big / small;
	const int rest = big % small;
	int error = small / 2;
	table[0] = 0;
	for (int i = 1; i <= small; i++) {
		int part = whole;
		error += rest;
		if (error >= small) {
			error -= small;
			part++;
		}
		table[i] = table[i - 1] + part;
	}
}

CRLEImageHolder CRLEImageData::Resize(const CRLEImageHolder& holder, int newWidth, int newHeight)
{
	if (newWidth < 1 || newHeight < 1) {
		resampleError(L"target size below 1");
	}
	const CRLEImageData& image = *holder;
	const int width = image.Width;
	const int height = image.LineCount;
	if (newWidth == width && newHeight == height) {
		return holder;
	}
	if (newWidth > RleMaxSize || newHeight > RleMaxSize) {
		resampleError(L"target size too large");
	}
	// 2. Tables.
	const std::vector<int32> lines = distribution(std::max(height, newHeight), std::min(height, newHeight));
	const std::vector<int32> columns = distribution(std::max(width, newWidth), std::min(width, newWidth));
	std::vector<int32> low;
	std::vector<int32> high;
	const int kLo = height / newHeight;
	const int kHi = (height + newHeight - 1) / newHeight;
	if (newWidth < width) {
		low.resize(static_cast<std::size_t>(newWidth));
		high.resize(static_cast<std::size_t>(newWidth));
		for (int u = 0; u < newWidth; u++) {
			const int span = columns[u + 1] - columns[u];
			if (newHeight < height) {
				low[u] = (span * kLo + 1) / 2;
				high[u] = (span * kHi + 1) / 2;
			} else {
				low[u] = (span + 1) / 2;
			}
		}
	}
	// 3. The result at its worst-case size: a line never has more runs than half its width plus one.
	const int64 repeat = (newHeight + height - 1) / height;
	const int64 capacity = std::max<int64>(repeat * image.GetLineDataEnd(),
										   static_cast<int64>(newHeight) * (std::min(width, newWidth) / 2 + 2));
	CRleImageWriter writer(newWidth, newHeight, static_cast<int>(capacity));
	std::vector<int32> coverage(static_cast<std::size_t>(width) + 1);
	std::vector<unsigned char> black(static_cast<std::size_t>(std::max(width, newWidth)) + 1);
	auto addCoverage = [&](const TRunWord*& line, int count) {
		std::fill(coverage.begin(), coverage.end(), 0);
		for (int i = 0; i < count; i++) {
			for (; !isEnd(*line); line++) {
				coverage[RunStart(*line)]++;
				coverage[RunEnd(*line)]--;
			}
			line++;
		}
		int sum = 0;
		for (int x = 0; x <= width; x++) {
			sum += coverage[x];
			coverage[x] = sum;
		}
	};
	auto shrinkColumns = [&](int lowOrHigh) {
		for (int u = 0; u < newWidth; u++) {
			int sum = 0;
			for (int x = columns[u]; x < columns[u + 1]; x++) {
				sum += coverage[x];
			}
			black[u] = sum >= (lowOrHigh == 0 ? low[u] : high[u]) && sum > 0;
		}
	};
	const TRunWord* source = image.Runs();
	if (newHeight < height) {
		// 4. Every target line covers g source lines.
		for (int j = 0; j < newHeight; j++) {
			const int g = lines[j + 1] - lines[j];
			addCoverage(source, g);
			if (newWidth < width) {
				shrinkColumns(g == kLo ? 0 : 1);
				writeBlackColumns(black, newWidth, nullptr, writer);
			} else {
				for (int x = 0; x < width; x++) {
					black[x] = coverage[x] >= (g + 1) / 2 && coverage[x] > 0;
				}
				writeBlackColumns(black, width, newWidth > width ? columns.data() : nullptr, writer);
			}
		}
	} else {
		// 5. Every source line is written D[i + 1] - D[i] times.
		std::vector<TRunWord> produced(static_cast<std::size_t>(std::max(width, newWidth)) + 2);
		for (int i = 0; i < height; i++) {
			TRunWord* end = produced.data();
			if (newWidth < width) {
				addCoverage(source, 1);
				shrinkColumns(0);
				CRleImageWriter lineWriter(newWidth, 1, newWidth / 2 + 2);
				writeBlackColumns(black, newWidth, nullptr, lineWriter);
				CRLEImageHolder single = lineWriter.Finish();
				end = CopyRleLines(single->Runs(), produced.data(), 1);
			} else if (newWidth == width) {
				end = CopyRleLines(source, produced.data(), 1);
				source = SkipRleLines(source, image.Runs() + image.RunWords, 1);
			} else {
				end = MapRleCoordinates(source, produced.data(), columns.data(), 1);
				source = SkipRleLines(source, image.Runs() + image.RunWords, 1);
			}
			const int times = newHeight > height ? lines[i + 1] - lines[i] : 1;
			for (int k = 0; k < times; k++) {
				writer.Cursor() = std::copy(produced.data(), end, writer.Cursor());
			}
		}
	}
	return writer.Finish();
}

void CRLEImageData::ScaleWidth(CRLEImageHolder& holder, int newWidth)
{
	if (newWidth < 1) {
		resampleError(L"target width below 1");
	}
	if (newWidth > RleMaxSize) {
		resampleError(L"target width too large");
	}
	CRLEImageData* image = Detach(holder);
	const int width = image->Width;
	std::vector<int32> map(static_cast<std::size_t>(width) + 1);
	for (int x = 0; x <= width; x++) {
		map[x] = static_cast<int32>((static_cast<int64>(x) * newWidth + width / 2) / width);
	}
	const TRunWord* src = image->Runs();
	TRunWord* dst = image->Runs();
	for (int line = 0; line < image->LineCount; line++) {
		TRunWord* lineStart = dst;
		for (; !isEnd(*src); src++) {
			const int start = map[RunStart(*src)];
			const int end = map[RunEnd(*src)];
			if (start >= end) {
				continue;
			}
			if (dst > lineStart && start <= RunEnd(dst[-1])) {
				dst[-1] = MakeRun(RunStart(dst[-1]), std::max(end, RunEnd(dst[-1])));
			} else {
				*dst++ = MakeRun(start, end);
			}
		}
		*dst++ = *src++;
	}
	image->Width = newWidth;
}

void CRLEImageData::ScaleHeight(CRLEImageHolder& holder, int newHeight)
{
	if (newHeight < 1) {
		resampleError(L"target height below 1");
	}
	const int height = holder->LineCount;
	if (newHeight == height) {
		return;
	}
	if (newHeight > height) {
		if (newHeight > RleMaxSize) {
			resampleError(L"target height too large");
		}
		const CRLEImageData& image = *holder;
		const std::vector<int32> table = distribution(newHeight, height);
		const int64 capacity = static_cast<int64>((newHeight + height - 1) / height) * image.RunWords;
		CRleImageWriter writer(image.Width, newHeight, static_cast<int>(capacity));
		const TRunWord* line = image.Runs();
		for (int i = 0; i < height; i++) {
			for (int k = table[i]; k < table[i + 1]; k++) {
				writer.Cursor() = CopyRleLines(line, writer.Cursor(), 1);
			}
			line = SkipRleLines(line, image.Runs() + image.RunWords, 1);
		}
		holder = writer.Finish();
		return;
	}
	CRLEImageData* image = Detach(holder);
	const std::vector<int32> table = distribution(height, newHeight);
	std::vector<TRunWord> a(static_cast<std::size_t>(image->Width) + 2);
	std::vector<TRunWord> b(static_cast<std::size_t>(image->Width) + 2);
	const TRunWord* src = image->Runs();
	TRunWord* dst = image->Runs();
	for (int j = 0; j < newHeight; j++) {
		a[0] = RleLineEnd;
		for (int i = table[j]; i < table[j + 1]; i++) {
			const TRunWord* x = a.data();
			OrRleLines(x, src, b.data());
			a.swap(b);
		}
		// The union of the band is never longer than the band itself, so the rewrite stays behind `src`.
		dst = CopyRleLines(a.data(), dst, 1);
	}
	image->LineCount = newHeight;
}

ZObj::rational EstimateSlope(const CRLEImageData& image, const CRect& rect, int tolerance)
{
	int64 sum = 0;
	int64 count = 0;
	const int top = std::max(rect.top, 0);
	const int bottom = std::min(rect.bottom, image.LineCount);
	if (top + 1 >= bottom) {
		return ZObj::rational(0, 1);
	}
	const TRunWord* previous = image.Line(top);
	for (int i = top + 1; i < bottom; i++) {
		const TRunWord* current = SkipRleLines(previous, image.Runs() + image.RunWords, 1);
		for (const TRunWord* r = previous; !isEnd(*r); r++) {
			if (RunEnd(*r) <= rect.left || RunStart(*r) > rect.right) {
				continue;
			}
			const TRunWord* s = current;
			while (!isEnd(*s) && RunEnd(*s) < RunStart(*r)) {
				s++;
			}
			if (isEnd(*s) || RunStart(*s) > RunEnd(*r)) {
				continue;
			}
			const int d1 = RunStart(*r) - RunStart(*s);
			if (d1 >= -tolerance && d1 <= tolerance) {
				sum += d1;
				count++;
			}
			const TRunWord* last = s;
			while (!isEnd(last[1]) && RunStart(last[1]) <= RunEnd(*r)) {
				last++;
			}
			const int d2 = RunEnd(*r) - RunEnd(*last);
			if (d2 >= -tolerance && d2 <= tolerance) {
				sum += d2;
				count++;
			}
		}
		previous = current;
	}
	if (count == 0) {
		return ZObj::rational(0, 1);
	}
	int64 numerator = sum;
	int64 denominator = count;
	ZObj::rational::reduce(numerator, denominator);
	return ZObj::rational(numerator, denominator);
}

void GetRatioRange(const ZObj::CArray<ZObj::rational>& list, ZObj::rational& smallest, ZObj::rational& largest)
{
	if (list.IsEmpty()) {
		smallest = ZObj::rational(-1, 1);
		largest = ZObj::rational(-1, 1);
		return;
	}
	smallest = list[0];
	largest = list[0];
	for (int i = 1; i < list.Size(); i++) {
		if (list[i] < smallest) {
			smallest = list[i];
		}
		if (list[i] > largest) {
			largest = list[i];
		}
	}
}

int FindBarsInProfile(const CHistogram& profile, ZObj::CArray<int32>& centres, int a, int b, int t,
					  ZObj::CArray<int32>& widths, int maxEntries, bool adaptive)
{
	centres.DeleteAll();
	widths.DeleteAll();
	int e = t;
	int p = a;
	bool splitPending = false;
	int splitLast = 0;
	for (;;) {
		// 1-2. The space up to the next bar.
		const int h = profile.FindFirstAbove(p, b, e);
		widths.Add(h - p);
		centres.Add((p + h) / 2);
		// 3. The end of the bar.
		int q = profile.FindFirstBelow(h, b, e);
		if (q > b) {
			return b + 1;
		}
		if (centres.Size() >= maxEntries) {
			return maxEntries;
		}
		// 4. A bar that dips below three quarters of its peak becomes two bars.
		if (adaptive && !splitPending) {
			const int m = profile.Get(profile.FindMaximum(h, q));
			const int r = 3 * m / 4;
			if (r > e) {
				const int f = profile.FindFirstAbove(h, q, r);
				const int l = profile.FindLastAbove(h, q, r);
				const int u = profile.FindFirstBelow(f, l, r);
				if (u <= l) {
					q = u;
					e = r;
					splitPending = true;
					splitLast = l;
				}
			}
		}
		// 5. The split ends at the last strong point of the original bar.
		if (splitPending && q >= splitLast) {
			q = profile.FindFirstBelow(h, b, t);
			e = t;
			splitPending = false;
		}
		// 6. The bar.
		widths.Add(q - h);
		centres.Add((h + q) / 2);
		p = q;
	}
}

bool MeasureElementWidths(const CRLEImageData& image, const CRect& band, const ZObj::CArray<int32>& shifts,
						  ZObj::CArray<int32>& widths, const ZObj::CArray<int32>& boundaries, ZObj::rational& factor)
{
	const int n = boundaries.Size();
	if (n < 3) {
		return false;
	}
	const int elements = n - 2;
	std::vector<int64> length(static_cast<std::size_t>(elements), 0);
	std::vector<int64> count(static_cast<std::size_t>(elements), 0);
	std::vector<int> P(static_cast<std::size_t>(n));
	const int top = std::max(band.top, 0);
	const int bottom = std::min(band.bottom, image.LineCount);
	const TRunWord* line = top < bottom ? image.Line(top) : nullptr;
	// 1. Every line of the band.
	for (int i = top; i < bottom; i++) {
		const int shiftIndex = i - band.top;
		const int s = shiftIndex < shifts.Size() ? shifts[shiftIndex] : 0;
		for (int k = 0; k < n; k++) {
			P[k] = std::max(0, boundaries[k] + s);
		}
		const TRunWord* bar = line;
		while (!isEnd(*bar) && RunStart(*bar) < P[0]) {
			bar++;
		}
		const TRunWord* gap = line;
		while (!isEnd(*gap) && RunEnd(*gap) <= P[1]) {
			gap++;
		}
		for (int k = 0; k < n - 2; k += 2) {
			if (!isEnd(*bar) && RunEnd(*bar) <= P[k + 2]) {
				count[k]++;
				while (!isEnd(*bar) && RunEnd(*bar) <= P[k + 2]) {
					length[k] += RunEnd(*bar) - std::max(RunStart(*bar), P[k]);
					bar++;
				}
			}
			if (k + 1 < n - 2 && !isEnd(*gap)) {
				if (!isEnd(gap[1]) && RunStart(gap[1]) <= P[k + 3]) {
					count[k + 1]++;
					while (!isEnd(gap[1]) && RunStart(gap[1]) <= P[k + 3]) {
						length[k + 1] += RunStart(gap[1]) - std::max(RunEnd(*gap), P[k + 1]);
						gap++;
					}
				}
			}
		}
		line = SkipRleLines(line, image.Runs() + image.RunWords, 1);
	}
	// 2. The scale factor.
	ZObj::rational mn;
	ZObj::rational mx;
	for (int k = 0; k < elements; k++) {
		ZObj::rational average = count[k] == 0 ? ZObj::rational(0, 1) : ZObj::rational(length[k], count[k]);
		if (k == 0 || average < mn) {
			mn = average;
		}
		if (k == 0 || average > mx) {
			mx = average;
		}
	}
	if (mn.Numerator() <= 0) {
		return false;
	}
	if (mx > mn * ZObj::rational(50)) {
		return false;
	}
	ZObj::rational f(1, 1);
	while (mn * f < ZObj::rational(50)) {
		f *= ZObj::rational(2);
	}
	while (mx * f > ZObj::rational(5000)) {
		f /= ZObj::rational(2);
	}
	// 3. The widths.
	widths.SetSize(elements);
	for (int k = 0; k < elements; k++) {
		widths[k] = RoundHalfUp(length[k] * f.Numerator(), static_cast<int64>(f.Denominator()) * count[k]);
	}
	factor = f;
	return true;
}

} // namespace Barcodes_PAVO4
