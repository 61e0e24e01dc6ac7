#include "AreaBounds.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Barcodes_PAVO4 {

namespace {

inline bool isEnd(TRunWord word)
{
	return word == RleLineEnd;
}

// Calls visit(x) for every black pixel of the runs lying wholly inside [left, right].
template <class TVisit> void forInnerPixels(const TRunWord* line, const CRect& rect, TVisit&& visit)
{
	for (; !isEnd(*line); line++) {
		const int start = RunStart(*line);
		const int end = RunEnd(*line);
		if (start < rect.left) {
			continue;
		}
		if (end > rect.right) {
			break;
		}
		for (int x = start; x < end; x++) {
			visit(x);
		}
	}
}

} // namespace

bool SetFlag(bool* flag, bool value)
{
	*flag = value;
	return value;
}

void FindRowExtent(CRect& rect, const CRLEImageData& image, bool stopAtPoorLines)
{
	const int lines = image.LineCount;
	// Black pixels per line, with one extra position that stays 0.
	CHistogram r(0, lines);
	const TRunWord* word = image.Runs();
	for (int y = 0; y < lines; y++) {
		int sum = 0;
		for (; !isEnd(*word); word++) {
			sum += RunEnd(*word) - RunStart(*word);
		}
		word++;
		r.Set(y, sum);
	}
	// Median of five.
	if (r.Max() - r.Min() + 1 > 5) {
		const CHistogram source = r;
		for (int p = r.Min(); p <= r.Max(); p++) {
			int window[5];
			for (int k = -2; k <= 2; k++) {
				const int q = p + k;
				window[k + 2] = q < r.Min() ? source.Get(r.Min()) : (q > r.Max() ? 0 : source.Get(q));
			}
			std::sort(window, window + 5);
			r.Set(p, window[2]);
		}
	}
	// The strong band around the mean line and its level.
	const double m = r.MeanPosition(r.Min(), r.Max());
	const double sd = std::sqrt(r.PositionVariance(r.Min(), r.Max()));
	const int lo = std::max(r.Min(), RoundHalfAway(m - sd));
	const int hi = std::min(r.Max(), RoundHalfAway(m + sd));
	const int level = RoundHalfAway(r.MeanValue(lo, hi)) / 3;
	// The first weak line on both sides of the centre.
	const int c = RoundHalfAway(m);
	for (int y = c; y >= r.Min() + 1; y--) {
		if (r.Get(y) < level) {
			rect.top = y;
			break;
		}
	}
	for (int y = c; y <= r.Max() - 1; y++) {
		if (r.Get(y) < level) {
			rect.bottom = y;
			break;
		}
	}
	// Unless poor lines end the band, its top is the row after the weak one.
	if (!stopAtPoorLines) {
		rect.top++;
	}
}

namespace {

// One line's alignment with the profile's total over the rectangle's columns kept by the caller, so a
// line costs its runs' length and not the width.
bool alignLine(const CRect& rect, const TRunWord* line, CHistogram& profile, int& shift, int previousShift,
			   int64& total)
{
	const int s = previousShift;
	// Scores of the shifts s + 1, s and s - 1: the profile under the line's pixels moved by each.
	int64 a = 0;
	int64 b = 0;
	int64 c = 0;
	for (const TRunWord* run = line; !isEnd(*run); run++) {
		const int start = RunStart(*run);
		const int end = RunEnd(*run);
		if (start < rect.left) {
			continue;
		}
		if (end > rect.right) {
			break;
		}
		const int64 runA = profile.SumRange(start - s - 1, end - s - 2);
		const int64 runB = runA - profile.Get(start - s - 1) + profile.Get(end - s - 1);
		const int64 runC = runB - profile.Get(start - s) + profile.Get(end - s);
		a += runA;
		b += runB;
		c += runC;
	}
	int64 score = b;
	shift = s;
	if (a > b && a > c) {
		shift = s + 1;
		score = a;
	} else if (c > a && c > b) {
		shift = s - 1;
		score = c;
	}
	const bool good = total / 2 < score;
	// The line joins the profile at its chosen shift.
	for (const TRunWord* run = line; !isEnd(*run); run++) {
		const int start = RunStart(*run);
		const int end = RunEnd(*run);
		if (start < rect.left) {
			continue;
		}
		if (end > rect.right) {
			break;
		}
		const int from = std::max(start - shift, profile.Min());
		const int to = std::min(end - 1 - shift, profile.Max());
		profile.AddRange(from, to, 1);
		total += std::max(0, std::min(to, rect.right) - std::max(from, rect.left) + 1);
	}
	return good;
}

} // namespace

bool AlignLineToProfile(const CRect& rect, const TRunWord* line, CHistogram& profile, int& shift, int previousShift)
{
	int64 total = profile.SumRange(rect.left, rect.right);
	return alignLine(rect, line, profile, shift, previousShift, total);
}

void AlignLineShifts(CHistogram& profile, ZObj::CArray<int32>& shifts, CRect& rect, const CRLEImageData& image,
					 bool stopAtPoorLines)
{
	const int top = rect.top;
	const int bottom = rect.bottom;
	if (top >= bottom) {
		return;
	}
	// One shift per line and an index of the lines.
	std::vector<int32> lineShifts(static_cast<std::size_t>(bottom - top), 0);
	std::vector<const TRunWord*> lines(static_cast<std::size_t>(bottom - top));
	const TRunWord* word = image.Line(top);
	for (int y = top; y < bottom; y++) {
		lines[y - top] = word;
		word = SkipRleLines(word, image.Runs() + image.RunWords, 1);
	}
	// The middle line seeds the profile.
	const int mid = (top + bottom) / 2;
	forInnerPixels(lines[mid - top], rect, [&](int x) {
		if (x >= profile.Min() && x <= profile.Max()) {
			profile.Increment(x);
		}
	});
	int64 total = profile.SumRange(rect.left, rect.right);
	// Upwards.
	int newTop = top;
	const int upperQuarter = (3 * top + bottom) / 4;
	for (int y = mid - 1; y >= top; y--) {
		int shift = 0;
		const bool good = alignLine(rect, lines[y - top], profile, shift, lineShifts[y + 1 - top], total);
		lineShifts[y - top] = shift;
		if (stopAtPoorLines && !good && y + 1 < upperQuarter) {
			newTop = y + 1;
			break;
		}
	}
	// Downwards.
	int newBottom = bottom;
	const int lowerQuarter = (3 * bottom + top) / 4;
	for (int y = mid + 1; y < bottom; y++) {
		int shift = 0;
		const bool good = alignLine(rect, lines[y - top], profile, shift, lineShifts[y - 1 - top], total);
		lineShifts[y - top] = shift;
		if (stopAtPoorLines && !good && y - 1 >= lowerQuarter) {
			newBottom = y;
			break;
		}
	}
	// The shifts of the lines kept, which now bound the area.
	for (int y = newTop; y < newBottom; y++) {
		shifts.Add(lineShifts[y - top]);
	}
	rect.top = newTop;
	rect.bottom = newBottom;
}

ZObj::rational MeasureGapWidth(const CRect& rect, const CHistogram& profile, int maxGap, int level, bool trimmed)
{
	std::vector<int> gaps;
	int m = profile.FindFirstBelow(rect.left, rect.right, level);
	while (m < rect.right) {
		const int u = profile.FindFirstAbove(m, rect.right, level);
		if (u > m && u - m < maxGap) {
			gaps.push_back(u - m);
		}
		m = profile.FindFirstBelow(u, rect.right, level);
	}
	std::sort(gaps.begin(), gaps.end());
	const int n = static_cast<int>(gaps.size());
	const int from = trimmed ? n / 3 : 0;
	const int to = trimmed ? 2 * n / 3 : n;
	ZObj::int64 sum = 0;
	for (int i = from; i < to; i++) {
		sum += gaps[i];
	}
	if (to <= from) {
		return ZObj::rational(0, 1);
	}
	return ZObj::rational(sum, to - from);
}

int FindQuietZone(const CHistogram& profile, const CRect& rect, int margin, int level, int maxRun, bool leftwards)
{
	// The outermost columns that hold bars.
	int i = rect.left;
	const int last = std::min(rect.right - 1, profile.Max());
	for (int x = rect.left; x <= last - 1; x++) {
		if (profile.Get(x) >= 1) {
			i = x;
			break;
		}
	}
	int j = rect.right - 1;
	const int lowest = std::max(profile.Min(), rect.left);
	for (int x = rect.right - 1; x > lowest; x--) {
		if (profile.Get(x) >= 1) {
			j = x;
			break;
		}
	}
	if (j < i) {
		ZObj::GenerateInternalError(0, L"bar columns out of order", L"Barcode/Common/AreaBounds", __FILE__, __LINE__,
									0);
	}
	// Walk out from the middle until a light stretch longer than maxRun.
	const int light = 3 * level / 4;
	int k = (i + j) / 2;
	int n = 0;
	if (leftwards) {
		for (; k > rect.left; k--) {
			if (profile.Get(k - 1) < light) {
				n++;
			} else {
				if (n > maxRun) {
					return std::max(rect.left, k + std::max(0, n - margin));
				}
				n = 0;
			}
		}
		return std::max(rect.left, rect.left - 1 + std::max(0, n - margin));
	}
	for (; k < rect.right; k++) {
		if (profile.Get(k + 1) < light) {
			n++;
		} else {
			if (n > maxRun) {
				return std::min(rect.right, k - std::max(0, n - margin));
			}
			n = 0;
		}
	}
	return std::min(rect.right, rect.right + 1 - std::max(0, n - margin));
}

bool ClipRectToRleImage(const CRLEImageData& image, CRect& rect)
{
	bool unchanged = true;
	if (rect.top < 0) {
		rect.top = 0;
		unchanged = false;
	}
	if (rect.bottom >= image.LineCount) {
		rect.bottom = image.LineCount - 1;
		unchanged = false;
	}
	if (rect.left < 0) {
		rect.left = 0;
		unchanged = false;
	}
	if (rect.right >= image.Width) {
		rect.right = image.Width - 1;
		unchanged = false;
	}
	return unchanged;
}

void FindBarcodeArea(CHistogram& profile, ZObj::CArray<int32>& shifts, CRect& rect, const CRLEImageData& image,
					 bool stopAtPoorLines, int widthScale, int margin, bool trimmedGaps, bool fromWholeImage,
					 bool singlePass)
{
	// A second pass, or one asked to, starts from the whole image.
	if (!singlePass || fromWholeImage) {
		rect = CRect(0, 0, image.Width, image.LineCount);
	}
	// The band of strong lines.
	FindRowExtent(rect, image, stopAtPoorLines);
	if (rect.left >= rect.right || rect.top >= rect.bottom) {
		return;
	}
	// Aligned profile.
	profile.Clear();
	shifts.DeleteAll();
	AlignLineShifts(profile, shifts, rect, image, stopAtPoorLines);
	// Mean profile value over the central half of the width.
	const int mid = (rect.left + rect.right) / 2;
	const int q = (rect.right - rect.left) / 4;
	int level = 2 * profile.SumRange(mid - q, mid + q) / (rect.right - rect.left);
	// The typical gap.
	const int maxGap = widthScale / 8;
	ZObj::rational gap = MeasureGapWidth(rect, profile, maxGap, level, trimmedGaps);
	int maxRun = RoundHalfUp(4 * static_cast<int64>(gap.Numerator()), gap.Denominator());
	// A second pass measures the gaps again at half the longest run.
	if (!singlePass) {
		level = std::max(1, maxRun / 2);
		gap = MeasureGapWidth(rect, profile, maxGap, level, trimmedGaps);
		maxRun = RoundHalfUp(4 * static_cast<int64>(gap.Numerator()), gap.Denominator());
	}
	// The quiet zones.
	const int left = FindQuietZone(profile, rect, margin, level, maxRun, true);
	const int right = FindQuietZone(profile, rect, margin, level, maxRun, false);
	if (std::min(rect.bottom - rect.top, right - left) >= 2) {
		rect.left = left;
		rect.right = right;
	}
}

} // namespace Barcodes_PAVO4
