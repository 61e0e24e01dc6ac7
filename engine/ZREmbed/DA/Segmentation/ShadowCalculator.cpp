#include "ShadowCalculator.h"

#include <ZREmbed/DA/Core/DAParameters.h>

#include <ZObj/Exceptions.h>

#include <algorithm>
#include <cstdlib>

namespace DAEmbed_PAVO4 {

using ZObj::int64;
using ZObj::rational;

namespace {

// Side margins and peak zones from here on are nonsense.
const int MaxShare = 40;
// "No position" of the gap search.
const int32_t NoPosition = INT32_MIN;

int32_t floorOf(const rational& share, int64 value)
{
	const int64 p = share.Numerator() * value;
	const int64 d = share.Denominator();
	return static_cast<int32_t>(p >= 0 ? p / d : -((-p + d - 1) / d));
}

rational absolute(const rational& value)
{
	return value < rational(0) ? -value : value;
}

} // namespace

CShadowCalculatorParams::CShadowCalculatorParams(bool secondBorderSearch)
	: PeakLevel(4, 5), BorderLevel(8, 10), SideMargin(1, 5), PeakZone(1, 3), LightLevel(1, 20), ContentLevel(1, 20),
	  MaxLightLines(ScaleByResolution(1, 3)), MinGap(ScaleByResolution(1, 4)), ValleyGap(ScaleByResolution(1, 2)),
	  SecondBorderSearch(secondBorderSearch), BorderDepth(0, 1)
{}

CShadowCalculator::CShadowCalculator(const CHugeRLEImage* pageImage, const CShadowCalculatorParams* parameters)
	: ContentStart(0), ContentEnd(0), params(parameters), image(pageImage), Black(0, pageImage->Height()),
	  AvgRun(0, pageImage->Height()), lineCount(pageImage->Height()), lineLength(pageImage->Width()), x0(0), x1(0),
	  borderLevel(0), peakLevel(0), lightLevel(0), contentLevel(0), depth(0), zone(0), startLimit(0), endLimit(0)
{}

CShadowCalculator::~CShadowCalculator() {}

void CShadowCalculator::Run(CImageObject* target)
{
	Calculate();
	target->MergeSortedChildren(&margins);
}

void CShadowCalculator::Calculate()
{
	ZOBJ_ASSERT(params->SideMargin < rational(MaxShare) && params->PeakZone < rational(MaxShare));
	DeriveLevels();
	BuildProfiles();
	const int32_t s = FindBorderStart();
	const int32_t e = FindBorderEnd();
	CollectLeadingPeaks(s);
	CollectTrailingPeaks(e);
	ContentStart = std::max(s, FindContentStart());
	ContentEnd = std::min(e, FindContentEnd());
	const int32_t edgeZone = ScaleByResolution(1, 5);
	if (ContentStart < edgeZone) {
		AdjustStartBySolidLines();
	}
	if (lineCount - edgeZone < ContentEnd) {
		AdjustEndBySolidLines();
	}
	EmitMargins(ContentStart, ContentEnd);
}

void CShadowCalculator::DeriveLevels()
{
	const int64 W = lineLength;
	const int64 N = lineCount;
	x0 = floorOf(params->SideMargin, W);
	x1 = static_cast<int32_t>(W - x0);
	// The band's share of a line.
	const rational band = rational(1) - rational(2) * params->SideMargin;
	borderLevel = floorOf(params->BorderLevel * band, W);
	peakLevel = floorOf(params->PeakLevel * band, W);
	lightLevel = floorOf(params->LightLevel * band, W);
	contentLevel = floorOf(params->ContentLevel * band, W);
	depth = std::max(static_cast<int32_t>(W / 50), floorOf(absolute(params->BorderDepth), W));
	zone = floorOf(params->PeakZone, N);
	startLimit = floorOf(params->PeakZone * band, N);
	endLimit = floorOf(rational(1) - params->PeakZone, N);
}

void CShadowCalculator::BuildProfiles()
{
	ZOBJ_ASSERT(x0 < x1);
	Black.Clear();
	AvgRun.Clear();
	for (int32_t i = 0; i < lineCount; i++) {
		int runs = 0;
		int pixels = 0;
		PAVO4::RleLinesCountInColumns(image->Line(i), 1, x0, x1, runs, pixels);
		Black.Counter(i) = pixels;
		AvgRun.Counter(i) = runs == 0 ? 0 : pixels / runs;
	}
}

int32_t CShadowCalculator::FindBorderStart() const
{
	for (int32_t i = 0; i < depth; i++) {
		if (Black.At(i) > borderLevel) {
			int32_t f = i;
			while (Black.At(f) > borderLevel) {
				f++;
			}
			const int32_t from = f + 1;
			for (int32_t j = from; j < from + depth; j++) {
				if (Black.At(j) < borderLevel / 3) {
					return j;
				}
			}
			return from;
		}
	}
	if (params->SecondBorderSearch) {
		int32_t highest = 0;
		for (int32_t i = 0; i < depth; i++) {
			highest = std::max(highest, Black.At(i));
			if (highest > 0 && Black.At(i) == 0) {
				return highest > borderLevel / 3 ? i : 0;
			}
		}
	}
	return 0;
}

int32_t CShadowCalculator::FindBorderEnd() const
{
	const int32_t last = lineCount;
	for (int32_t i = last; i > last - depth; i--) {
		if (Black.At(i) > borderLevel) {
			int32_t f = i;
			while (Black.At(f) > borderLevel) {
				f--;
			}
			const int32_t from = f - 1;
			for (int32_t j = from; j > from - depth; j--) {
				if (Black.At(j) < borderLevel / 3) {
					return j;
				}
			}
			return from;
		}
	}
	if (params->SecondBorderSearch) {
		int32_t highest = 0;
		for (int32_t i = last; i > last - depth; i--) {
			highest = std::max(highest, Black.At(i));
			if (highest > 0 && Black.At(i) == 0) {
				return highest > borderLevel / 3 ? i : last;
			}
		}
	}
	return last;
}

void CShadowCalculator::CollectLeadingPeaks(int32_t s)
{
	leadingPeaks.DeleteAll();
	const int32_t extent = std::min(std::max(2 * s, zone / 3), zone);
	for (int32_t i = 0; i < extent; i++) {
		if (Black.At(i) > peakLevel && Black.At(i) > Black.At(i - 1)) {
			while (i < extent && Black.At(i + 1) == Black.At(i)) {
				i++;
			}
			if (Black.At(i) > Black.At(i + 1)) {
				leadingPeaks.InsertAt(0, i);
			}
		}
	}
}

void CShadowCalculator::CollectTrailingPeaks(int32_t e)
{
	trailingPeaks.DeleteAll();
	const int32_t extent = std::min(std::max(lineCount - e, zone / 3), zone);
	const int32_t stop = lineCount - extent;
	for (int32_t i = lineCount - 1; i >= stop; i--) {
		if (Black.At(i) > peakLevel && Black.At(i) > Black.At(i + 1)) {
			while (i > stop && Black.At(i - 1) == Black.At(i)) {
				i--;
			}
			if (Black.At(i) > Black.At(i - 1)) {
				trailingPeaks.InsertAt(0, i);
			}
		}
	}
}

int32_t CShadowCalculator::FindContentStart()
{
	int32_t first = 0;
	for (int32_t i = 0; i < lineCount; i++) {
		if (Black.At(i) > contentLevel) {
			first = i;
			break;
		}
	}
	for (int32_t p : leadingPeaks) {
		int32_t light = 0;
		for (int32_t i = first; i < p; i++) {
			light += Black.At(i) < lightLevel ? 1 : 0;
		}
		if (light <= params->MaxLightLines) {
			const int32_t r = GapAfterPeak(p, startLimit);
			if (r != NoPosition) {
				return r;
			}
		}
	}
	return 0;
}

int32_t CShadowCalculator::FindContentEnd()
{
	int32_t last = lineCount;
	for (int32_t i = lineCount; i >= 0; i--) {
		if (Black.At(i) > contentLevel) {
			last = i;
			break;
		}
	}
	for (int32_t p : trailingPeaks) {
		int32_t light = 0;
		for (int32_t i = p; i < last; i++) {
			light += Black.At(i) < lightLevel ? 1 : 0;
		}
		if (light <= params->MaxLightLines) {
			const int32_t r = GapAfterPeak(p, endLimit);
			if (r != NoPosition) {
				return r;
			}
		}
	}
	return lineCount;
}

int32_t CShadowCalculator::GapAfterPeak(int32_t p, int32_t limit) const
{
	if (p == limit) {
		return NoPosition;
	}
	const int32_t step = p < limit ? 1 : -1;
	int32_t a = p;
	while (a != limit && Black.At(a) > lightLevel) {
		a += step;
	}
	if (a == limit) {
		return NoPosition;
	}
	int32_t n = 0;
	for (int32_t i = a; i != limit && Black.At(i) < lightLevel; i += step) {
		n++;
	}
	if (n < params->MinGap) {
		return NoPosition;
	}
	if (n < params->ValleyGap) {
		return a + step * std::min(3 * params->MinGap, n / 2);
	}
	return ValleyInGap(a, n, step);
}

int32_t CShadowCalculator::ValleyInGap(int32_t a, int32_t n, int32_t step) const
{
	const int32_t far = a + n * step;
	const int32_t average = Black.SumInRange(std::min(a, far), std::max(a, far)) / n;
	for (int32_t k = 0; k != n * step - 1; k += step) {
		const int32_t f = a + k;
		if (Black.At(f) > average) {
			continue;
		}
		const bool outside = f < Black.First() || f > Black.Last();
		if (outside || Black.At(f) < Black.At(f + 1) || Black.At(f) == 0) {
			return f;
		}
	}
	return a - 1 + n * step;
}

bool CShadowCalculator::IsSolid(int32_t line) const
{
	return AvgRun.At(line) > ScaleByResolution(1, 4);
}

void CShadowCalculator::AdjustStartBySolidLines()
{
	int32_t start = ContentStart;
	int32_t solid = -1;
	for (int32_t i = ContentStart; i >= 0; i--) {
		if (IsSolid(i)) {
			solid = i;
			break;
		}
	}
	if (solid >= 0) {
		ContentStart = solid;
		if (solid < 1) {
			return;
		}
		start = solid;
	} else if (ContentStart == 0) {
		return;
	}
	int32_t j = 0;
	while (j < start && IsSolid(j)) {
		j++;
	}
	if (j >= start) {
		return;
	}
	int32_t open = 0;
	for (int32_t i = j; i < start; i++) {
		open += IsSolid(i) ? 0 : 1;
	}
	if (start - j < 5 * open) {
		ContentStart = j;
	}
}

void CShadowCalculator::AdjustEndBySolidLines()
{
	const int32_t last = AvgRun.Last();
	for (int32_t i = ContentEnd; i <= last; i++) {
		if (IsSolid(i)) {
			ContentEnd = i;
			break;
		}
	}
	if (ContentEnd >= last) {
		return;
	}
	int32_t i = last;
	while (i > ContentEnd && IsSolid(i)) {
		i--;
	}
	if (i <= ContentEnd) {
		return;
	}
	int32_t open = 0;
	for (int32_t k = ContentEnd; k < i; k++) {
		open += IsSolid(k) ? 0 : 1;
	}
	if (i - ContentEnd < 5 * open) {
		ContentEnd = i;
	}
}

void CHorizontalShadowCalculator::EmitMargins(int32_t start, int32_t end)
{
	if (start != 0) {
		margins.AddChildLast(new CImageObject(ZObj::CRect(0, 0, lineLength, start)));
	}
	if (end != lineCount) {
		margins.AddChildLast(new CImageObject(ZObj::CRect(0, end, lineLength, lineCount)));
	}
}

void CVerticalShadowCalculator::EmitMargins(int32_t start, int32_t end)
{
	if (start != 0) {
		margins.AddChildLast(new CImageObject(ZObj::CRect(0, 0, start, lineLength)));
	}
	if (end != lineCount) {
		margins.AddChildLast(new CImageObject(ZObj::CRect(end, 0, lineCount, lineLength)));
	}
}

} // namespace DAEmbed_PAVO4
