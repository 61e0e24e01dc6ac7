#include "BarcodeUtils2D.h"

#include <ZObj/Exceptions.h>
#include <ZObj/Message.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace Barcodes_PAVO4 {

namespace {

[[noreturn]] void utilsError(const wchar_t* what, int code = 0)
{
	ZOBJ_INTERNAL_ERROR_TEXT(what, code);
}

// Index of the first entry greater than v.
int upperBound(const CGridLineList& lines, int v)
{
	int low = 0, high = lines.Size();
	while (low < high) {
		const int middle = (low + high) / 2;
		if (lines[middle] > v) {
			high = middle;
		} else {
			low = middle + 1;
		}
	}
	return low;
}

double mean(const CGridLineList& lines, int from, int to)
{
	if (to < from) {
		return 0;
	}
	double sum = 0;
	for (int i = from; i <= to; i++) {
		sum += lines[i];
	}
	return sum / (to - from + 1);
}

} // namespace

void Barcode2D::AddMargins(CRLEImageHolder& holder, int top, int bottom, int left, int right)
{
	if (top < 0 || bottom < 0 || left < 0 || right < 0) {
		utilsError(L"negative margin");
	}
	if (holder.IsNull()) {
		utilsError(L"margins for an empty image holder");
	}
	const CRLEImageData& image = *holder;
	const long long width = static_cast<long long>(image.Width) + left + right;
	const long long height = static_cast<long long>(image.LineCount) + top + bottom;
	if (width > RleMaxSize || height > RleMaxSize) {
		utilsError(L"widened image too large");
	}
	const int used = image.GetLineDataEnd();
	CRleImageWriter writer(static_cast<int>(width), static_cast<int>(height), used + top + bottom);
	for (int i = 0; i < top; i++) {
		writer.EndLine();
	}
	writer.Cursor() = CopyRleLinesShifted(image.Runs(), writer.Cursor(), left, image.LineCount);
	for (int i = 0; i < bottom; i++) {
		writer.EndLine();
	}
	CRLEImageHolder widened = writer.Finish();
	if (!widened->IsValid()) {
		utilsError(L"invalid widened image");
	}
	holder = widened;
}

int Barcode2D::SumOfNearestDistances(const CGridLineList& x, int xs, int xe, const CGridLineList& y, int ys, int ye,
									 int shift)
{
	if (xs < 0 || ys < 0 || xe >= x.Size() || ye >= y.Size()) {
		utilsError(L"grid line range outside its array");
	}
	int cost = 0;
	for (int i = xs; i <= xe; i++) {
		const int d = x[i] + shift;
		int k = upperBound(y, d);
		k = k < ys ? ys : (k > ye + 1 ? ye + 1 : k);
		int term = INT_MAX;
		if (k > ys) {
			term = std::abs(d - y[k - 1]);
		}
		if (k <= ye && std::abs(y[k] - d) < term) {
			term = std::abs(y[k] - d);
		}
		if (term == INT_MAX) {
			utilsError(L"no nearest grid line");
		}
		cost += (i == xs || i == xe) ? 2 * term : term;
	}
	return cost;
}

ZObj::rational Barcode2D::EstimateGridSlope(const CRLEImageData& image, const CRect& rect, int bandWidth,
											const ZObj::rational& moduleSize, bool flag)
{
	// Bands at the left and the right edge, clipped to the image's lines.
	const int top = rect.top > 0 ? rect.top : 0;
	const int bottom = rect.bottom < image.LineCount ? rect.bottom : image.LineCount;
	const CRect leftBand(rect.left, top, rect.left + bandWidth < rect.right ? rect.left + bandWidth : rect.right,
						 bottom);
	const CRect rightBand(rect.right - bandWidth > rect.left ? rect.right - bandWidth : rect.left, top, rect.right,
						  bottom);
	if (!(rightBand.left > rect.left && leftBand.right < rect.right)) {
		return ZObj::rational(0, 1);
	}
	// Grid lines of each band.
	CGridLineList a, b;
	FindRowSeparators(flag, image, a, leftBand, true, moduleSize);
	FindRowSeparators(flag, image, b, rightBand, true, moduleSize);
	const int dx = (rightBand.left + rightBand.right) / 2 - (leftBand.left + leftBand.right) / 2;
	if (dx == 0) {
		ZObj::GenerateCheck(ZObj::MsgDivideZero());
	}
	int best = 0;
	if (a.Size() >= 2 && b.Size() >= 2) {
		// The ranges where the two lists overlap.
		int aFrom = 0, bFrom = 0, aTo = a.Size() - 1, bTo = b.Size() - 1;
		if (b[0] < a[0]) {
			bFrom = FindNearestLineIndex(a[0], b);
		} else {
			aFrom = FindNearestLineIndex(b[0], a);
		}
		if (a.Last() < b.Last()) {
			bTo = FindNearestLineIndex(a.Last(), b);
		} else {
			aTo = FindNearestLineIndex(b.Last(), a);
		}
		const double d = mean(b, bFrom, bTo) - mean(a, aFrom, aTo);
		const double pitchA = static_cast<double>(a.Last() - a[0]) / (a.Size() - 1);
		const double pitchB = static_cast<double>(b.Last() - b[0]) / (b.Size() - 1);
		const double p = pitchA > pitchB ? pitchA : pitchB;
		const int low = std::max(static_cast<int>(std::floor(d - p / 2)), static_cast<int>(std::floor(-p / 2)));
		const int high = std::min(static_cast<int>(std::ceil(d + p / 2)), static_cast<int>(std::ceil(p / 2)));
		best = static_cast<int>(std::floor(d));
		int bestCost = INT_MAX;
		// The shift that matches the two lists best, small shifts preferred.
		for (int s = low; s <= high; s++) {
			const int cost = SumOfNearestDistances(a, aFrom, aTo, b, bFrom, bTo, s) + s * s +
							 SumOfNearestDistances(b, bFrom, bTo, a, aFrom, aTo, -s);
			if (cost < bestCost || (cost == bestCost && std::abs(s) < std::abs(best))) {
				bestCost = cost;
				best = s;
			}
		}
	}
	return dx < 0 ? ZObj::rational(-best, -dx) : ZObj::rational(best, dx);
}

void Barcode2D::CountBlackInCell(const CRLEImageData& image, int c0, int c1, CHistogram& histogram)
{
	if (histogram.Min() < 0 || histogram.Max() >= image.LineCount) {
		utilsError(L"histogram outside the image's lines");
	}
	const TRunWord* line = image.Line(histogram.Min());
	for (int y = histogram.Min(); y <= histogram.Max(); y++) {
		histogram.Set(y, CountBlackInColumns(line, 1, c0, c1));
		line = SkipRleLines(line, image.Runs() + image.RunWords, 1);
	}
}

int Barcode2D::FindProfileEdge(const CHistogram& h, bool fromEnd, int threshold)
{
	const int min = h.Min(), max = h.Max();
	if (!fromEnd) {
		int s = max;
		for (int a = min; a < max; a++) {
			if (h.Get(a + 1) - h.Get(a) > 0) {
				s = a;
				break;
			}
		}
		if (s >= max) {
			return h.Get(min) != 0 ? min : -1;
		}
		if (h.Get(s) > threshold) {
			return min;
		}
		for (int p = s; p <= max; p++) {
			if (h.Get(p) > threshold) {
				return p < max ? p : -1;
			}
		}
		return -1;
	}
	int s = min;
	for (int b = max; b > min; b--) {
		if (h.Get(b) - h.Get(b - 1) < 0) {
			s = b;
			break;
		}
	}
	if (s <= min) {
		return h.Get(max) != 0 ? max : -1;
	}
	s = s + 1 < max ? s + 1 : max;
	if (h.Get(s) > threshold) {
		return max;
	}
	for (int p = s; p >= min; p--) {
		if (h.Get(p) > threshold) {
			return p > min ? p : -1;
		}
	}
	return -1;
}

int Barcode2D::GetTypicalRunLength(const CRLEImageData& image)
{
	const int limit = image.Width / 10;
	int count = 0, sum = 0, words = 0;
	image.CountThinRuns(limit, count, sum, words);
	const int average = count > 0 ? sum / count : 0;
	const int typical = limit < average ? limit : average;
	return typical > 2 ? typical : 2;
}

void MirrorRectHorizontally(CRect& rect, int frameWidth)
{
	const int left = rect.left;
	rect.left = frameWidth - rect.right;
	rect.right = frameWidth - left;
}

int FindNearestLineIndex(int v, const CGridLineList& lines)
{
	const int count = lines.Size();
	if (count == 0) {
		return 0;
	}
	const int i = upperBound(lines, v);
	if (i == 0) {
		return 0;
	}
	if (i == count) {
		return count - 1;
	}
	return v - lines[i - 1] > lines[i] - v ? i : i - 1;
}

CRect NormalizeRect(int x0, int y0, int x1, int y1)
{
	return CRect(x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0);
}

} // namespace Barcodes_PAVO4
